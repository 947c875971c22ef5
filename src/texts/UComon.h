#pragma once

// The shell's shared state for the whole run, and the seams every window reaches the world through.
// Core functions never read this object: the windows and the command-line tool pass what they need.

#include "platform/Seams.h"
#include "texts/ULanguage.h"

#include <QString>
#include <QStringList>

struct Comon {
    // Sets AppDir and the three working folders beside it (no trailing separator).
    void setAppDir(const QString &appDir);

    QString AppDir;
    QString MasterDir;
    QString ProjectsDir;
    QString LanguageDir;

    QString ProjectName;
    QString ProjectDir; // empty while no configuration is active
    QString ParGenFile;
    QString SnmpTrapFile;

    QString LastIpAddress = QStringLiteral("192.168.2.205");
    QString LanguageName = QStringLiteral("English");
    bool InternetEnabled = false;
    bool UpdateCheckEnabled = false;
    bool JumpFieldTables = false;
    bool DoubleClickAutoSize = false;

    QString MainTitle;
    QString SoftwareCode;
    QString ProductDescription;

    TextTable texts;
    QStringList RowClipboard;

    // File paths of the editors of other variants; this variant never assigns them.
    QString ModbusAccessFile;
    QString MBusNetworkFile;

    bool configurationActive() const { return !ProjectDir.isEmpty(); }
};

struct AppContext {
    Comon &state;
    Messages &messages;
    Launcher &launcher;
    UrlOpener &urls;
    Clock &clock;
    VersionService &versions;
    Echo &echo;
};
