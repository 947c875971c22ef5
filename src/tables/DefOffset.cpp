/*
 * Reads the DeviceNet node file and the offset file over it, writes the offset file and checks it.
 * loadConfiguration first takes both limits from ParGen, then loadNodes, which sizes each node's
 * per-byte offset and mnemonic lists from its byte counts with every offset "None", then
 * loadOffsets, which fills those lists in place. That order is required, since loadOffsets reads
 * only as many elements and rows as the lists already hold. documentBytes writes the offset file's
 * layout by hand, and check returns the first bad offset, unwritable mnemonic or repeated output
 * offset.
 */
#include "tables/DefOffset.h"

#include "common/DomXml.h"

#include <QHash>

namespace DefOffset {

namespace {

using TableFamily::NumberForm;
using TableFamily::toInteger;

const QLatin1StringView RootName("Define_Offset");
const QLatin1StringView NodeElement("Nodo_DNET");
const QLatin1StringView OffsetAttribute("Offset");
const QLatin1StringView MnemonicAttribute("Mnemonic");

// The same name serves as the element name in the file and as the side's name in messages.
QLatin1StringView sectionName(Side side)
{
    return side == Side::In ? QLatin1StringView("ByteIN") : QLatin1StringView("ByteOUT");
}

// An attribute value that reads back exactly (blanks that attribute normalisation would turn into
// spaces are written as references).
QByteArray attributeText(const QString &text)
{
    // Quotes, tabs and newlines become references so the value survives inside a double-quoted
    // attribute; for example "a\tb" is written as "a&#9;b".
    QString out = DomWriter::escapeText(text);
    out.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    out.replace(QLatin1Char('\t'), QLatin1String("&#9;"));
    out.replace(QLatin1Char('\n'), QLatin1String("&#10;"));
    return out.toUtf8();
}

} // namespace

const QList<TableFamily::Limit> &limits()
{
    // A size beyond the largest data area the gateways have counts as no size at all: the Offset list
    // is built from it.
    static const QList<TableFamily::Limit> list = {
        {QLatin1StringView("PROFINET_NB_IN"), 1439, 0, 65535},
        {QLatin1StringView("PROFINET_NB_OUT"), 1439, 0, 65535},
    };
    return list;
}

QStringList offsetItems(qint32 limit)
{
    // "None" always comes first; limit 3 gives None, 0, 1, 2, and a limit of 0 or below gives only
    // None, which is also why the reserve is clamped at 0.
    QStringList items{QString(None)};
    items.reserve(qMax(limit, 0) + 1);
    for (qint32 i = 0; i < limit; ++i)
        items.append(QString::number(i));
    return items;
}

QList<TSlave_DN> loadNodes(const QByteArray &bytes, Problem *problem)
{
    QList<TSlave_DN> nodes;
    Problem ignored;
    // Without a caller's record, failures go into a local one that is thrown away.
    Problem &p = problem ? *problem : ignored;
    const QDomElement root = rootElement(bytes, ConfigFile::DNet, QLatin1StringView("DNET_Net"), &p);
    if (root.isNull())
        return nodes;
    // Text that is not a number reads as 0, and numbers are clamped to 0..65535; "70000" gives
    // 65535.
    const auto count = [](const QString &text) {
        return quint16(qBound(0, toInteger(text, NumberForm::DecimalOrHex).value_or(0), 65535));
    };
    for (QDomElement row = root.firstChildElement(); !row.isNull(); row = row.nextSiblingElement()) {
        // Counted from 1, for messages only.
        const int number = int(nodes.size()) + 1;
        // A 65th row stops the reading with a problem, and the nodes read so far are kept.
        if (nodes.size() == MaxNodes) {
            p.fail(ConfigFile::DNet, QStringLiteral("DNET_Net holds more than %1 rows").arg(MaxNodes));
            break;
        }
        // A missing attribute is recorded, but the row is still read with empty text, which
        // count() turns into 0.
        for (const char *attribute : {"ID", "NB_IN", "NB_OUT", "Mnemonic"})
            if (!row.hasAttribute(QLatin1String(attribute)))
                p.fail(ConfigFile::DNet, QStringLiteral("row %1 of DNET_Net has no attribute %2")
                                             .arg(number)
                                             .arg(QLatin1String(attribute)));
        TSlave_DN node;
        // The texts are kept as the file has them; the numbers below derive from them.
        node.shown = {row.attribute(QStringLiteral("ID")), row.attribute(QStringLiteral("NB_IN")),
                      row.attribute(QStringLiteral("NB_OUT")), row.attribute(MnemonicAttribute)};
        node.ID = count(node.shown[0]);
        node.ByteIN = count(node.shown[1]);
        node.ByteOUT = count(node.shown[2]);
        // A node with ByteIN 3 gets three "None" offsets and three empty mnemonics; these sizes
        // bound what loadOffsets will read for it.
        for (const Side side : {Side::In, Side::Out}) {
            const int bytes = side == Side::In ? node.ByteIN : node.ByteOUT;
            node.offsets(side) = QStringList(bytes, QString(None));
            node.mnemonics(side) = QStringList(bytes);
        }
        nodes.append(node);
    }
    return nodes;
}

void loadOffsets(const QByteArray &bytes, QList<TSlave_DN> &nodes, Problem *problem)
{
    Problem ignored;
    Problem &p = problem ? *problem : ignored;
    const QDomElement root = rootElement(bytes, ConfigFile::DefOffset, RootName, &p);
    if (root.isNull())
        return;
    int n = 0;
    // The loop stops at whichever runs out first, elements or nodes, so extra elements are skipped
    // without a problem.
    for (QDomElement element = root.firstChildElement(); !element.isNull() && n < nodes.size();
         element = element.nextSiblingElement(), ++n) {
        TSlave_DN &node = nodes[n];
        for (const Side side : {Side::In, Side::Out}) {
            const QDomElement section = element.firstChildElement(sectionName(side));
            // A missing section is recorded, and that side keeps its "None" offsets.
            if (section.isNull()) {
                p.fail(ConfigFile::DefOffset,
                       QStringLiteral("Nodo_DNET %1 has no element %2").arg(n + 1).arg(sectionName(side)));
                continue;
            }
            QStringList &offsets = node.offsets(side);
            QStringList &mnemonics = node.mnemonics(side);
            int byte = 0;
            // Rows past the node's byte count are ignored; if there are fewer rows, the remaining
            // bytes stay "None".
            for (QDomElement row = section.firstChildElement(); !row.isNull() && byte < offsets.size();
                 row = row.nextSiblingElement(), ++byte) {
                for (const QLatin1StringView attribute : {OffsetAttribute, MnemonicAttribute})
                    if (!row.hasAttribute(attribute))
                        p.fail(ConfigFile::DefOffset,
                               QStringLiteral("row %3 of %2 in Nodo_DNET %1 has no attribute %4")
                                   .arg(n + 1)
                                   .arg(sectionName(side))
                                   .arg(byte + 1)
                                   .arg(attribute));
                // A missing Offset keeps "None", while a missing Mnemonic reads as the empty text
                // that attribute() gives by default.
                if (row.hasAttribute(OffsetAttribute))
                    offsets[byte] = row.attribute(OffsetAttribute);
                mnemonics[byte] = row.attribute(MnemonicAttribute);
            }
        }
    }
}

Loaded loadConfiguration(const QString &nodePath, const QString &offsetPath, const QString &parGenFile)
{
    Loaded loaded;
    const TableFamily::Limits resolved = TableFamily::resolveLimits(limits(), parGenFile);
    // Index 0 is ByteIN and index 1 ByteOUT, in the order of limits(); if an entry is absent, that
    // limit's fallback of 1439 is used.
    loaded.limitIn = resolved.value(0, limits()[0].fallback);
    loaded.limitOut = resolved.value(1, limits()[1].fallback);
    // A missing node file records nothing and leaves no nodes, so the offset file then has nothing
    // to fill.
    if (const std::optional<QByteArray> bytes =
            readConfigurationFile(nodePath, ConfigFile::DNet, loaded.problem))
        loaded.nodes = loadNodes(*bytes, &loaded.problem);
    if (const std::optional<QByteArray> bytes =
            readConfigurationFile(offsetPath, ConfigFile::DefOffset, loaded.problem))
        loadOffsets(*bytes, loaded.nodes, &loaded.problem);
    return loaded;
}

QByteArray documentBytes(const QList<TSlave_DN> &nodes)
{
    const QByteArray root = RootName.toString().toUtf8();
    // No nodes gives the self-closing root followed by CRLF.
    if (nodes.isEmpty())
        return '<' + root + "/>\r\n";
    QByteArray out = '<' + root + '>';
    for (const TSlave_DN &node : nodes) {
        out += "<Nodo_DNET>";
        for (const Side side : {Side::In, Side::Out}) {
            const QByteArray section = sectionName(side).toString().toUtf8();
            const QStringList &offsets = node.offsets(side);
            // A side with no bytes still gets its empty element, so reading the file back finds
            // both sections and records no problem.
            if (offsets.isEmpty()) {
                out += '<' + section + "/>";
                continue;
            }
            out += '<' + section + '>';
            for (int byte = 0; byte < offsets.size(); ++byte)
                out += "<row Offset=\"" + attributeText(offsets[byte]) + "\" Mnemonic=\"" +
                       attributeText(node.mnemonics(side).value(byte)) + "\"/>";
            out += "</" + section + '>';
        }
        out += "</Nodo_DNET>";
    }
    return out + "</" + root + ">\r\n";
}

QString offsetOutOfListMessage(Side side, quint16 id, int byte, qint32 limit)
{
    // The upper bound is computed in 64 bits so that limit - 1 cannot overflow; a limit of 1440
    // reads "between 0 and 1439".
    return QStringLiteral("Error in %1! The offset of ID %2 Byte %3 must be None or between 0 and %4")
        .arg(sectionName(side))
        .arg(id)
        .arg(byte)
        .arg(qint64(limit) - 1);
}

std::optional<Failure> check(const QList<TSlave_DN> &nodes, qint32 limitIn, qint32 limitOut,
                             const TextTable &texts)
{
    // First pass, per node and side: In before Out, and offsets before mnemonics; the first
    // failure found is returned.
    for (int n = 0; n < nodes.size(); ++n)
        for (const Side side : {Side::In, Side::Out}) {
            const qint32 limit = side == Side::In ? limitIn : limitOut;
            const QStringList &offsets = nodes[n].offsets(side);
            for (int byte = 0; byte < offsets.size(); ++byte) {
                if (offsets[byte] == None)
                    continue;
                const std::optional<qint32> offset = toInteger(offsets[byte], NumberForm::DecimalOrHex);
                // With limit 1439, "1439" fails and "1438" passes; text that is not a number fails
                // too.
                if (!offset || *offset < 0 || *offset >= limit)
                    return Failure{n, side, byte, offsetOutOfListMessage(side, nodes[n].ID, byte, limit)};
            }
            const QStringList &mnemonics = nodes[n].mnemonics(side);
            // The mnemonic message counts bytes from 1, while the Failure's byte stays counted
            // from 0.
            for (int byte = 0; byte < mnemonics.size(); ++byte)
                if (DomWriter::firstUnwritable(mnemonics[byte]) >= 0)
                    return Failure{n, side, byte,
                                   TableFamily::unwritableCharacterMessage(
                                       texts[side == Side::In ? 570 : 571] + QStringLiteral(" of ID ") +
                                           QString::number(nodes[n].ID),
                                       byte + 1, texts[side == Side::In ? 578 : 581])};
        }

    struct Source {
        int node;
        int byte;
    };
    // Maps each output offset to the first node and byte that use it.
    QHash<qint32, Source> taken;
    for (int n = 0; n < nodes.size(); ++n) {
        const QStringList &offsets = nodes[n].SL_ByteOUT;
        for (int byte = 0; byte < offsets.size(); ++byte) {
            if (offsets[byte] == None)
                continue;
            // The dereference holds because the first pass has already returned on any offset
            // other than "None" that is not a number.
            const qint32 offset = *toInteger(offsets[byte], NumberForm::DecimalOrHex);
            const auto first = taken.constFind(offset);
            if (first == taken.constEnd()) {
                taken.insert(offset, {n, byte});
                continue;
            }
            // For example, two nodes with IDs 5 (byte 2) and 7 (byte 0) that both use offset 10
            // add "(First ID = 5 Byte = 2, Second ID = 7 Byte = 0)".
            const QString message = texts[582] + QLatin1Char('\n') + QStringLiteral("(First ID = ") +
                                    QString::number(nodes[first->node].ID) + QStringLiteral(" Byte = ") +
                                    QString::number(first->byte) + QStringLiteral(", Second ID = ") +
                                    QString::number(nodes[n].ID) + QStringLiteral(" Byte = ") +
                                    QString::number(byte) + QLatin1Char(')');
            // The failure points at the second byte, the one that repeats an offset already taken.
            return Failure{n, Side::Out, byte, message};
        }
    }
    return std::nullopt;
}

} // namespace DefOffset
