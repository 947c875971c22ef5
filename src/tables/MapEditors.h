#pragma once

// The editors of the family that are not plain grids (the CAN byte maps and the DeviceNet offsets), for
// what works on them without a window: the command-line check of a configuration's files.

#include "tables/ConfigurationFiles.h"
#include "texts/ULanguage.h"

#include <QLatin1StringView>
#include <QList>
#include <QString>

struct MapEditor {
    QLatin1StringView className;
    ConfigFile file;
    // The first thing OK would refuse in the configuration `configDir` (the load message of a file not
    // read completely, or the first failing check, as the message box reads it); empty when OK passes.
    QString (*firstFailure)(const QString &configDir, const TextTable &texts);
};

const QList<MapEditor> &mapEditors();
