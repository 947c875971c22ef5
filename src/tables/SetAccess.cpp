/*
 * Defines the Modbus master access table of the table family. columns() lays out the Read and
 * Write grids, checkRow() tests one row against per-table limits and the size of the data area,
 * checkTable() runs it over the used rows, and description() ties both tables to the ModbusAccess
 * file under the root EtherNetIP_to_Modbus. Write has an On Change check box after Poll Time, so
 * every column index is picked from ReadCol or WriteCol for each table. The data area sizes arrive
 * as limits NByteIn and NByteOut, through CheckInput and positionItems().
 */
#include "tables/SetAccess.h"

namespace SetAccess {

namespace {

using Editor = GridColumn::Editor;
using TableFamily::CheckFailure;
using TableFamily::CheckInput;
using TableFamily::within;
using L = QLatin1StringView;

// Used by the Format column here and by the Modbus TCP master table, which appends two more
// entries.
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

// Per-table limits for checkRow(). firstText is the failure text of the Slave ID check, and each
// later check uses the next text in turn.
struct RowRules {
    int slaveMin;
    int pollMin;
    int bitMax;      // NPoint limit of a bit row
    int registerMax; // NPoint limit of a register row
    int firstText;   // Slave ID; the other checks follow in order
};

// Checks one used row; the failing check's text and its suffix.
std::optional<CheckFailure> checkRow(const CheckInput &input, int r, Table table)
{
    const bool read = table == Table::Read;
    // Read allows Slave 1..247, Poll Time ≥ 1, up to 2000 bits or 125 registers, with texts from
    // 277. Write allows Slave 0..247 and a Poll Time of 0, up to 1968 bits or 123 registers, with
    // texts from 286.
    const RowRules rules = read ? RowRules{1, 1, 2000, 125, 277} : RowRules{0, 0, 1968, 123, 286};
    // Size of the data area this table addresses; Position may go up to nbyte - 1.
    const int nbyte = input.limits.value(read ? NByteIn : NByteOut);
    const int slaveCol = read ? ReadCol::Slave_ID : WriteCol::Slave_ID;
    const int typeCol = read ? ReadCol::Type : WriteCol::Type;
    const int addressCol = read ? ReadCol::Address : WriteCol::Address;
    const int npointCol = read ? ReadCol::NPoint : WriteCol::NPoint;
    const int pollCol = read ? ReadCol::PollTime : WriteCol::PollTime;
    const int errorCol = read ? ReadCol::MaxError : WriteCol::MaxError;
    const int positionCol = read ? ReadCol::Position : WriteCol::Position;
    const int bitCol = read ? ReadCol::Bit : WriteCol::Bit;
    const TableFamily::RowCells row = input.row(r);
    const auto fail = [r](int text, QString suffix = {}) { return CheckFailure{r, text, std::move(suffix)}; };

    if (!within(row.number(slaveCol), rules.slaveMin, 247))
        return fail(rules.firstText);
    const QString type = row.text(typeCol);
    if (type.isEmpty())
        return fail(rules.firstText + 1);
    const QString kind = type.trimmed().toUpper();
    // Type is compared trimmed and upper-cased. Input Status counts as bits only when reading,
    // because the Write list offers only Coil Status and Holding Register.
    const bool bitRow =
        kind == QLatin1String("COIL STATUS") || (read && kind == QLatin1String("INPUT STATUS"));
    if (!within(row.number(addressCol), 0, 65535))
        return fail(rules.firstText + 2);
    const qint64 npoint = row.number(npointCol);
    const int npointMax = bitRow ? rules.bitMax : rules.registerMax;
    // The suffix gives the limit for this row's kind, for example 125 for a Read register row.
    if (!within(npoint, 1, npointMax))
        return fail(rules.firstText + 3, QString::number(npointMax));
    if (!within(row.number(pollCol), rules.pollMin, 100000000))
        return fail(rules.firstText + 4);
    if (!within(row.number(errorCol), 0, 100000000))
        return fail(rules.firstText + 5);
    const qint64 position = row.number(positionCol);
    // With a 1024-byte area the suffix reads 1023.
    if (!within(position, 0, nbyte - 1))
        return fail(rules.firstText + 6, QString::number(nbyte - 1));
    // Register rows may leave Start Bit blank; only bit rows need it.
    if (bitRow && row.text(bitCol).isEmpty())
        return fail(rules.firstText + 7);
    // A blank or unparsable Start Bit counts as 0 here.
    const qint64 startBit = row.number(bitCol, 0);
    // Registers take two bytes each; bits are packed from Start Bit of the Position byte upward.
    const qint64 lastByte = bitRow ? position + (npoint + startBit - 1) / 8 : position + 2 * npoint - 1;
    if (lastByte >= nbyte)
        return fail(rules.firstText + 8);
    return std::nullopt;
}

TableFamily::TableCheck checkTable(Table table)
{
    // Only rows 0..usedRows-1 are checked, and the first failing row ends the check.
    return [table](const CheckInput &input) -> std::optional<CheckFailure> {
        for (int r = 0; r < input.usedRows; ++r)
            if (std::optional<CheckFailure> failure = checkRow(input, r, table))
                return failure;
        return std::nullopt;
    };
}

} // namespace

QList<GridColumn> columns(Table table)
{
    const bool read = table == Table::Read;
    // The headers of the first six columns follow t in order; the later ones are picked per table.
    const int t = read ? 255 : 265;
    const QStringList types =
        read ? QStringList{QStringLiteral("Coil Status"), QStringLiteral("Input Status"),
                           QStringLiteral("Holding Register"), QStringLiteral("Input Register")}
             : QStringList{QStringLiteral("Coil Status"), QStringLiteral("Holding Register")};
    // The value a swap column gets when a file lacks its attribute.
    const WhenMissing cleared = WhenMissing::value(QString(GridModel::Cleared));

    const auto text = [](int header, int width, L attribute) {
        return GridColumn{
            .editor = Editor::Text, .headerText = header, .width = width, .attribute = attribute};
    };
    // With older set, a missing attribute loads as cleared; otherwise it stops the load.
    const auto checkBox = [&cleared](int header, int width, L attribute, bool older = false) {
        return GridColumn{.editor = Editor::CheckBox,
                          .headerText = header,
                          .width = width,
                          .attribute = attribute,
                          .missing = older ? cleared : WhenMissing::error()};
    };

    QList<GridColumn> list = {
        {.editor = Editor::RowNumber, .headerText = t, .width = 34},
        text(t + 1, 56, L("Slave_ID")),
        {.editor = Editor::List, .headerText = t + 2, .width = 118, .items = types, .attribute = L("Type")},
        text(t + 3, 60, L("Address")),
        text(t + 4, 56, L("NPoint")),
        text(t + 5, 70, L("PollTime")),
    };
    // On Change goes in at index 6, which moves every later Write column one place on, as WriteCol
    // expects.
    if (!read)
        list.append(checkBox(271, 72, L("OnChange")));
    list.append(text(read ? 261 : 272, 70, L("MaxError")));
    // Its choices are built when the grid is shown, from the data area size in the current limits.
    list.append({.editor = Editor::List,
                 .headerText = read ? 262 : 273,
                 .width = 64,
                 .attribute = L("Position"),
                 .itemsAtShowing = TableFamily::positionItems(read ? NByteIn : NByteOut)});
    list.append({.editor = Editor::List,
                 .headerText = read ? 263 : 274,
                 .width = 64,
                 .items = TableFamily::numberItems(8),
                 .attribute = L("Bit")});
    // Files written before the two swap columns existed lack them.
    list.append(checkBox(read ? 812 : 813, 52, L("Swap"), true));
    list.append(checkBox(read ? 951 : 952, 76, L("Swap_Word"), true));
    // The SNMP variants' format: hidden here, neither loaded nor saved.
    list.append({.editor = Editor::List,
                 .headerText = read ? 907 : 908,
                 .width = 100,
                 .hidden = true,
                 .items = formatItems()});
    list.append(text(read ? 264 : 275, read ? 166 : 94, L("Mnemonic")));
    return list;
}

const TableFamily::Member &description()
{
    // NumberForm::Decimal makes cells such as 0x10 fail as numbers, because toInteger() takes the
    // 0x and $ prefixes only in the DecimalOrHex form.
    static const TableFamily::Member member{
        .className = L("TFSetAccess"),
        .objectName = L("FSetAccess"),
        .file = ConfigFile::ModbusAccess,
        .root = L("EtherNetIP_to_Modbus"),
        .texts = {.caption = 247,
                  .subtitle = 248,
                  .ok = 249,
                  .cancel = 250,
                  .deleteRow = 251,
                  .insertRow = 252,
                  .errorRow = 276,
                  .deleteQuestion = 295},
        .clientWidth = 927,
        .clientHeight = 337,
        .tabs = true,
        .numbers = TableFamily::NumberForm::Decimal,
        .limits = {{{}, DataAreaBytes}, {{}, DataAreaBytes}},
        .tables = {{.section = L("Modbus_Read"),
                    .rows = Rows,
                    .tabText = 253,
                    .tabName = L("TS_Modbus_Read"),
                    .gridName = L("ACG_Modbus_Read"),
                    .columns = columns(Table::Read),
                    .check = checkTable(Table::Read)},
                   {.section = L("Modbus_Write"),
                    .rows = Rows,
                    .tabText = 254,
                    .tabName = L("TS_Modbus_Write"),
                    .gridName = L("ACG_Modbus_Write"),
                    .columns = columns(Table::Write),
                    .check = checkTable(Table::Write)}},
    };
    return member;
}

} // namespace SetAccess
