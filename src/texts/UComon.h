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
    // What was installed with the program where that is not AppDir itself (see common/AppFolder.h): the
    // shipped language files, offered beside LANGUAGE/, and the folder of the updater stand-in.
    QString ShippedLanguageDir;
    QString ShippedUpdaterDir;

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

    // File paths of the editors of other variants, set with ParGenFile by the main window's Set_Files
    // (tables/ConfigurationFiles.h names them); empty while no configuration is active.
    QString ModbusAccessFile;
    QString CanRecFramesFile;
    QString CanSendFramesFile;
    QString CanRecInfoFile;
    QString CanSenInfoFile;
    QString DNetFile;
    QString DefOffsetFile;
    QString J1939RecFile;
    QString J1939TraFile;
    QString NmeaRecFile;
    QString NmeaTraFile;
    QString SdoServerFile;
    QString SdoClientFile;
    QString PdoAccessFile;
    QString ModbusTcpMasterFile;
    QString DmxDefValFile;
    QString MBusNetworkFile;

    bool configurationActive() const { return !ProjectDir.isEmpty(); }
};

// Dotted address text to four bytes. True when the text is not a valid address: empty (the bytes are
// left as they are), or a part that is missing, not a decimal integer or outside 0 to 255 (that byte
// becomes 0). "192.168.1" gives 192, 168, 0, 1 and true.
bool Decode_IP_Address(const QString &text, quint8 &b1, quint8 &b2, quint8 &b3, quint8 &b4);

// The names of the serial ports present on this machine (ttyS0, ttyUSB0, COM3 ...), in natural order.
// Ports that another program holds open are listed too; no port is opened.
QStringList List_Serial_Ports();

struct AppContext {
    Comon &state;
    Messages &messages;
    Launcher &launcher;
    UrlOpener &urls;
    Clock &clock;
    VersionService &versions;
    Echo &echo;
};
