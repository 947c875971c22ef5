#pragma once

// The configurator's settings file beside the executable: the last configuration, the last gateway
// address, the language and four option flags.

#include <QByteArray>
#include <QString>

struct Settings {
    QString projectName;
    QString lastIpAddress = QStringLiteral("192.168.2.205");
    QString languageName = QStringLiteral("English");
    bool internetEnabled = false;
    bool updateCheckEnabled = false;
    bool jumpFieldTables = false;
    bool doubleClickAutoSize = false;

    bool operator==(const Settings &) const = default;
};

inline const QString SettingsFileName = QStringLiteral("Fabrion.xml");

// A missing, unreadable or malformed file gives the defaults; missing elements give theirs.
Settings readSettings(const QString &path);
Settings parseSettings(const QByteArray &bytes);

QByteArray serializeSettings(const Settings &settings);
bool writeSettings(const QString &path, const Settings &settings, QString *error = nullptr);
