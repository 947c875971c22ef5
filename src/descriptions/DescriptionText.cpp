#include "descriptions/DescriptionText.h"

#include "common/DomXml.h"
#include "common/Product.h"

#include <QDir>
#include <QFileInfo>

namespace DescriptionText {

QStringList makerPostalAddress()
{
    return {QStringLiteral("1 Industry Way"), QStringLiteral("Sample Town 00000")};
}

QString makerWebSite()
{
    return Product::MakerHost;
}

QString makerSupportMail()
{
    const QString host = Product::MakerHost;
    return QStringLiteral("support@") + (host.startsWith(QLatin1String("www.")) ? host.mid(4) : host);
}

QString hex(qint64 value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

QByteArray crlfDocument(const QStringList &lines)
{
    QByteArray out;
    for (const QString &line : lines) {
        out += line.toLatin1();
        out += "\r\n";
    }
    return out;
}

std::optional<QList<QList<QDomElement>>> tableRows(const QString &path, const QStringList &sections,
                                                   QString *error)
{
    const DomXml::Loaded loaded = DomXml::loadFile(path);
    const QString shown = QDir::toNativeSeparators(path);
    QList<QList<QDomElement>> rows(sections.size());
    const auto fail = [&](const QString &text) -> std::optional<QList<QList<QDomElement>>> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    switch (loaded.status) {
    case DomXml::Loaded::Status::Missing:
        return rows;
    case DomXml::Loaded::Status::Malformed:
        return fail(QStringLiteral("%1 is not well-formed XML: %2").arg(shown, loaded.error));
    case DomXml::Loaded::Status::Unreadable:
        return fail(QStringLiteral("Cannot read %1: %2").arg(shown, loaded.error));
    case DomXml::Loaded::Status::Ok:
        break;
    }
    const QDomElement root = DomXml::root(loaded.document);
    for (qsizetype i = 0; i < sections.size(); ++i) {
        const QDomElement section = root.firstChildElement(sections[i]);
        if (section.isNull())
            return fail(QStringLiteral("%1 has no %2 section.").arg(shown, sections[i]));
        for (QDomElement row = section.firstChildElement(); !row.isNull(); row = row.nextSiblingElement())
            rows[i] << row;
    }
    return rows;
}

QString withDefaultExtension(const QString &path, QLatin1StringView extension)
{
    if (!QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QLatin1Char('.') + extension;
}

} // namespace DescriptionText
