/*
 * Reads and writes the settings XML. parseSettings and readSettings share fromLoaded, which starts
 * from the Settings defaults and overrides each field found in the file. serializeSettings writes
 * every field under a Conf_Settings root, and writeSettings hands those bytes to the atomic file
 * writer. The element names on both sides must match for a saved file to read back equal.
 */
#include "shell/Settings.h"

#include "common/AtomicFile.h"
#include "common/DomXml.h"

namespace {

std::optional<QString> leafText(const QDomElement &root, const QString &group, const QString &leaf)
{
    if (root.isNull())
        return std::nullopt;
    return DomXml::childText(root.firstChildElement(group), leaf);
}

bool flag(const QDomElement &root, const QString &leaf)
{
    // A flag is true only for the exact text "1"; "0", "true" and a missing group or leaf all read
    // as false.
    return leafText(root, QStringLiteral("lastinternet"), leaf) == QStringLiteral("1");
}

QString flagText(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

Settings fromLoaded(const DomXml::Loaded &loaded)
{
    Settings settings;
    // A file that failed to load yields every default, never a partial read.
    if (!loaded.ok())
        return settings;
    const QDomElement root = DomXml::root(loaded.document);
    settings.projectName =
        leafText(root, QStringLiteral("lastproj"), QStringLiteral("projectname")).value_or(QString());
    settings.lastIpAddress = leafText(root, QStringLiteral("lastipadd"), QStringLiteral("ipaddress"))
                                 .value_or(settings.lastIpAddress);
    settings.languageName = leafText(root, QStringLiteral("lastlang"), QStringLiteral("language"))
                                .value_or(settings.languageName);
    settings.internetEnabled = flag(root, QStringLiteral("enable_internet"));
    settings.updateCheckEnabled = flag(root, QStringLiteral("enable_update"));
    settings.jumpFieldTables = flag(root, QStringLiteral("enable_jump_field_tables"));
    settings.doubleClickAutoSize = flag(root, QStringLiteral("Double_Click_Auto_Size"));
    return settings;
}

} // namespace

Settings parseSettings(const QByteArray &bytes)
{
    return fromLoaded(DomXml::parse(bytes));
}

Settings readSettings(const QString &path)
{
    return fromLoaded(DomXml::loadFile(path));
}

QByteArray serializeSettings(const Settings &settings)
{
    DomWriter xml;
    // Each begin must be matched by an end: four groups sit inside the root, each closed before
    // the next opens.
    xml.begin(QStringLiteral("Conf_Settings"));
    xml.begin(QStringLiteral("lastproj"));
    xml.leaf(QStringLiteral("projectname"), settings.projectName);
    xml.end();
    xml.begin(QStringLiteral("lastipadd"));
    xml.leaf(QStringLiteral("ipaddress"), settings.lastIpAddress);
    xml.end();
    xml.begin(QStringLiteral("lastlang"));
    xml.leaf(QStringLiteral("language"), settings.languageName);
    xml.end();
    xml.begin(QStringLiteral("lastinternet"));
    xml.leaf(QStringLiteral("enable_internet"), flagText(settings.internetEnabled));
    xml.leaf(QStringLiteral("enable_update"), flagText(settings.updateCheckEnabled));
    xml.leaf(QStringLiteral("enable_jump_field_tables"), flagText(settings.jumpFieldTables));
    xml.leaf(QStringLiteral("Double_Click_Auto_Size"), flagText(settings.doubleClickAutoSize));
    xml.end();
    xml.end();
    return xml.bytes();
}

bool writeSettings(const QString &path, const Settings &settings, QString *error)
{
    // Serializes first, so the writer receives the complete document at once.
    return writeFileAtomically(path, serializeSettings(settings), error);
}
