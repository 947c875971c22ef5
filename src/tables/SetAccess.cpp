#include "tables/SetAccess.h"

#include "common/DomXml.h"

namespace SetAccess {

namespace {

using Editor = GridColumn::Editor;

struct Attribute {
    int column;
    QLatin1StringView name;
    bool optional; // files written before the column existed lack it
};

const QLatin1StringView RootName("EtherNetIP_to_Modbus");
const QLatin1StringView ReadSection("Modbus_Read");
const QLatin1StringView WriteSection("Modbus_Write");
const QLatin1StringView RowName("row");

// In file order.
const QList<Attribute> &attributes(Table table)
{
    static const QList<Attribute> read = {
        {ReadCol::Slave_ID, QLatin1StringView("Slave_ID"), false},
        {ReadCol::Type, QLatin1StringView("Type"), false},
        {ReadCol::Address, QLatin1StringView("Address"), false},
        {ReadCol::NPoint, QLatin1StringView("NPoint"), false},
        {ReadCol::PollTime, QLatin1StringView("PollTime"), false},
        {ReadCol::MaxError, QLatin1StringView("MaxError"), false},
        {ReadCol::Position, QLatin1StringView("Position"), false},
        {ReadCol::Bit, QLatin1StringView("Bit"), false},
        {ReadCol::Swap, QLatin1StringView("Swap"), true},
        {ReadCol::Swap_Word, QLatin1StringView("Swap_Word"), true},
        {ReadCol::Mnemonic, QLatin1StringView("Mnemonic"), false},
    };
    static const QList<Attribute> write = {
        {WriteCol::Slave_ID, QLatin1StringView("Slave_ID"), false},
        {WriteCol::Type, QLatin1StringView("Type"), false},
        {WriteCol::Address, QLatin1StringView("Address"), false},
        {WriteCol::NPoint, QLatin1StringView("NPoint"), false},
        {WriteCol::PollTime, QLatin1StringView("PollTime"), false},
        {WriteCol::OnChange, QLatin1StringView("OnChange"), false},
        {WriteCol::MaxError, QLatin1StringView("MaxError"), false},
        {WriteCol::Position, QLatin1StringView("Position"), false},
        {WriteCol::Bit, QLatin1StringView("Bit"), false},
        {WriteCol::Swap, QLatin1StringView("Swap"), true},
        {WriteCol::Swap_Word, QLatin1StringView("Swap_Word"), true},
        {WriteCol::Mnemonic, QLatin1StringView("Mnemonic"), false},
    };
    return table == Table::Read ? read : write;
}

QStringList formatItems()
{
    return {QStringLiteral("Byte"),
            QStringLiteral("Int 1 byte"),
            QStringLiteral("Int 2 bytes"),
            QStringLiteral("Int 4 bytes"),
            QStringLiteral("Octet String"),
            QStringLiteral("Float to Int 1 byte"),
            QStringLiteral("Float to Int 2 bytes"),
            QStringLiteral("Float to Int 4 bytes")};
}

void writeSection(QByteArray &out, QLatin1StringView name, const GridModel &grid, Table table)
{
    const int used = usedRows(grid);
    if (used == 0) {
        out += '<' + QByteArray(name.data(), name.size()) + "/>";
        return;
    }
    out += '<' + QByteArray(name.data(), name.size()) + '>';
    for (int r = 0; r < used; ++r) {
        QString row = QStringLiteral("<row");
        for (const Attribute &attribute : attributes(table))
            row += QLatin1Char(' ') + attribute.name + QLatin1String("=\"") +
                   DomWriter::escapeAttribute(grid.cell(r, attribute.column)) + QLatin1Char('"');
        row += QLatin1String("/>");
        out += row.toUtf8();
    }
    out += "</" + QByteArray(name.data(), name.size()) + '>';
}

bool loadSection(const QDomElement &root, QLatin1StringView name, GridModel &grid, Table table,
                 QString *error)
{
    const QDomElement section = root.firstChildElement(name);
    if (section.isNull()) {
        if (error)
            *error = QStringLiteral("The element %1 is missing.").arg(name);
        return false;
    }
    int row = 0;
    for (QDomElement entry = section.firstChildElement(); !entry.isNull();
         entry = entry.nextSiblingElement(), ++row) {
        // The grid has a fixed number of rows; a longer hand-made list is cut there.
        if (row >= grid.rowCount())
            break;
        for (const Attribute &attribute : attributes(table)) {
            if (entry.hasAttribute(attribute.name)) {
                grid.setCell(row, attribute.column, entry.attribute(attribute.name));
            } else if (attribute.optional) {
                grid.setCell(row, attribute.column, QString(GridModel::Cleared));
            } else {
                if (error)
                    *error = QStringLiteral("Row %1 of %2 has no attribute %3.")
                                 .arg(row + 1)
                                 .arg(name, attribute.name);
                return false;
            }
        }
    }
    return true;
}

struct RowRules {
    int slaveMin;
    int pollMin;
    int bitMax;      // NPoint limit of a bit row
    int registerMax; // NPoint limit of a register row
    int firstText;   // Slave ID; the other checks follow in order
};

// Checks one used row; 0 when it passes, else the failing check's text and its suffix.
int checkRow(const GridModel &grid, int r, Table table, int nbyte, QString &suffix)
{
    const bool read = table == Table::Read;
    const RowRules rules = read ? RowRules{1, 1, 2000, 125, 277} : RowRules{0, 0, 1968, 123, 286};
    const int slaveCol = read ? ReadCol::Slave_ID : WriteCol::Slave_ID;
    const int typeCol = read ? ReadCol::Type : WriteCol::Type;
    const int addressCol = read ? ReadCol::Address : WriteCol::Address;
    const int npointCol = read ? ReadCol::NPoint : WriteCol::NPoint;
    const int pollCol = read ? ReadCol::PollTime : WriteCol::PollTime;
    const int errorCol = read ? ReadCol::MaxError : WriteCol::MaxError;
    const int positionCol = read ? ReadCol::Position : WriteCol::Position;
    const int bitCol = read ? ReadCol::Bit : WriteCol::Bit;

    const auto number = [&](int column) { return cellNumber(grid.cell(r, column)); };
    const auto within = [](qint64 value, qint64 min, qint64 max) { return value >= min && value <= max; };

    if (!within(number(slaveCol), rules.slaveMin, 247))
        return rules.firstText;
    const QString type = grid.cell(r, typeCol);
    if (type.isEmpty())
        return rules.firstText + 1;
    const QString kind = type.trimmed().toUpper();
    const bool bitRow =
        kind == QLatin1String("COIL STATUS") || (read && kind == QLatin1String("INPUT STATUS"));
    if (!within(number(addressCol), 0, 65535))
        return rules.firstText + 2;
    const qint64 npoint = number(npointCol);
    const int npointMax = bitRow ? rules.bitMax : rules.registerMax;
    if (!within(npoint, 1, npointMax)) {
        suffix = QString::number(npointMax);
        return rules.firstText + 3;
    }
    if (!within(number(pollCol), rules.pollMin, 100000000))
        return rules.firstText + 4;
    if (!within(number(errorCol), 0, 100000000))
        return rules.firstText + 5;
    const qint64 position = number(positionCol);
    if (!within(position, 0, nbyte - 1)) {
        suffix = QString::number(nbyte - 1);
        return rules.firstText + 6;
    }
    if (bitRow && grid.cell(r, bitCol).isEmpty())
        return rules.firstText + 7;
    const qint64 startBit = cellNumber(grid.cell(r, bitCol), 0);
    // Registers take two bytes each; bits are packed from Start Bit of the Position byte upward.
    const qint64 lastByte = bitRow ? position + (npoint + startBit - 1) / 8 : position + 2 * npoint - 1;
    if (lastByte >= nbyte)
        return rules.firstText + 8;
    return 0;
}

} // namespace

QList<GridColumn> columns(Table table)
{
    const bool read = table == Table::Read;
    const int t = read ? 255 : 265;
    const QStringList types =
        read ? QStringList{QStringLiteral("Coil Status"), QStringLiteral("Input Status"),
                           QStringLiteral("Holding Register"), QStringLiteral("Input Register")}
             : QStringList{QStringLiteral("Coil Status"), QStringLiteral("Holding Register")};
    QStringList bits;
    for (int b = 0; b < 8; ++b)
        bits.append(QString::number(b));

    QList<GridColumn> list = {
        {Editor::RowNumber, t, 34, false, {}},    {Editor::Text, t + 1, 56, false, {}},
        {Editor::List, t + 2, 118, false, types}, {Editor::Text, t + 3, 60, false, {}},
        {Editor::Text, t + 4, 56, false, {}},     {Editor::Text, t + 5, 70, false, {}},
    };
    if (!read)
        list.append({Editor::CheckBox, 271, 72, false, {}});
    list.append({Editor::Text, read ? 261 : 272, 70, false, {}});
    list.append({Editor::List, read ? 262 : 273, 64, false, positionItems(DataAreaBytes)});
    list.append({Editor::List, read ? 263 : 274, 64, false, bits});
    list.append({Editor::CheckBox, read ? 812 : 813, 52, false, {}});
    list.append({Editor::CheckBox, read ? 951 : 952, 76, false, {}});
    list.append({Editor::List, read ? 907 : 908, 100, true, formatItems()});
    list.append({Editor::Text, read ? 264 : 275, read ? 166 : 94, false, {}});
    return list;
}

QStringList positionItems(int bytes)
{
    QStringList items;
    items.reserve(qMax(bytes, 0));
    for (int i = 0; i < bytes; ++i)
        items.append(QString::number(i));
    return items;
}

int usedRows(const GridModel &grid)
{
    int r = 0;
    while (r < grid.rowCount() && !grid.cell(r, 1).trimmed().isEmpty())
        ++r;
    return r;
}

qint64 cellNumber(const QString &text, qint64 fallback)
{
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == QLatin1Char('+') || text[0] == QLatin1Char('-'))) {
        negative = text[0] == QLatin1Char('-');
        i = 1;
    }
    if (i == text.size())
        return fallback;
    qint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return fallback;
        magnitude = magnitude * 10 + (c - u'0');
        if (magnitude > (qint64(1) << 31))
            return fallback; // beyond 32 bits is no integer either
    }
    const qint64 value = negative ? -magnitude : magnitude;
    return value > std::numeric_limits<qint32>::max() ? fallback : value;
}

CheckResult check(const GridModel &read, const GridModel &write, int nbyteIn, int nbyteOut,
                  const TextTable &texts)
{
    for (const Table table : {Table::Read, Table::Write}) {
        const GridModel &grid = table == Table::Read ? read : write;
        const int nbyte = table == Table::Read ? nbyteIn : nbyteOut;
        const int used = usedRows(grid);
        for (int r = 0; r < used; ++r) {
            QString suffix;
            if (const int failed = checkRow(grid, r, table, nbyte, suffix))
                return {false, table, r + 1, texts[276] + QString::number(r + 1) + texts[failed] + suffix};
        }
    }
    return {};
}

QByteArray documentBytes(const GridModel &read, const GridModel &write)
{
    QByteArray out = "<" + QByteArray(RootName.data(), RootName.size()) + '>';
    writeSection(out, ReadSection, read, Table::Read);
    writeSection(out, WriteSection, write, Table::Write);
    out += "</" + QByteArray(RootName.data(), RootName.size()) + ">\r\n";
    return out;
}

bool load(const QByteArray &bytes, GridModel &read, GridModel &write, QString *error)
{
    const DomXml::Loaded loaded = DomXml::parse(bytes);
    if (!loaded.ok()) {
        if (error)
            *error = loaded.error.isEmpty() ? QStringLiteral("The file is not XML.") : loaded.error;
        return false;
    }
    const QDomElement root = DomXml::root(loaded.document);
    if (root.isNull()) {
        if (error)
            *error = QStringLiteral("The file has no root element.");
        return false;
    }
    return loadSection(root, ReadSection, read, Table::Read, error) &&
           loadSection(root, WriteSection, write, Table::Write, error);
}

} // namespace SetAccess
