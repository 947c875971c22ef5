#pragma once

// What the editors that are not plain grids (byte maps, offsets) found wrong in the files they read:
// the first thing that kept a file from being read completely, worded as the family's load message has it.

#include "tables/ConfigurationFiles.h"

#include <QByteArray>
#include <QDomElement>
#include <QLatin1StringView>
#include <QString>

#include <optional>

struct FileProblem {
    bool incomplete = false;
    QString fileName; // in the configuration folder
    QString reason;

    // Records the first problem only: it is the one that stopped the reading.
    void fail(ConfigFile file, const QString &why);
};

// The bytes of the file at `path`, which keeps `file`; nullopt when there is none (an empty path, no
// file), or when it cannot be read, which `problem` then records.
std::optional<QByteArray> readConfigurationFile(const QString &path, ConfigFile file, FileProblem &problem);

// The root element of a file's bytes (the first top-level node), or a null element with the problem
// recorded. A problem may be null.
QDomElement rootElement(const QByteArray &bytes, ConfigFile file, QLatin1StringView rootName,
                        FileProblem *problem);
