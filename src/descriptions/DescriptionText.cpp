/*
 * Helpers the text description generators share: maker details, fixed-width upper-case
 * hexadecimal, CR LF documents, and table rows loaded through the editors' own loader, which
 * refuse an incompletely read file.
 */
#include "descriptions/DescriptionText.h"

#include "common/Product.h"
#include "tables/MemberCells.h"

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
    // The width pads but never truncates: hex(0x1A, 4) gives "001A" and hex(0x12345, 4) gives
    // "12345".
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

std::optional<QList<QList<QStringList>>> memberRows(const TableFamily::Member &member, const QString &path,
                                                    QString *error)
{
    // Nothing a generator reads depends on the limits a showing takes from ParGen.xml: the fallbacks do.
    MemberCells cells = loadMemberCells(member, path);
    // An incomplete load yields no rows at all, so a generator never works from part of a table.
    if (cells.outcome.incomplete()) {
        if (error)
            *error = QStringLiteral("%1 cannot be read completely: %2. Nothing was written.")
                         .arg(QDir::toNativeSeparators(path), cells.outcome.reason);
        return std::nullopt;
    }
    return std::move(cells.tables);
}

QString withDefaultExtension(const QString &path, QLatin1StringView extension)
{
    // Only an empty suffix gets one added: with extension "eds", "out" becomes "out.eds" while
    // "out.txt" stays as it is.
    if (!QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QLatin1Char('.') + extension;
}

} // namespace DescriptionText
