/*
 * Describes the SNMP trap tables as a table-family member. readColumns() and writeColumns() lay
 * out the two grids. checkRow() tests each enabled used row, and once both tables pass,
 * checkDescriptions() requires the descriptions of all enabled rows to differ across both tables.
 * Both tables use Community_Name as their key, so the used rows end at the first blank community
 * name. Check_Error_CommName_Desc() and Index_Row_Build() are also public; the second rewrites
 * column 0 from the Enable column.
 */
#include "tables/SnmpTrap.h"

#include "tables/MemberParts.h"
#include "texts/UComon.h"

namespace SnmpTrap {

namespace {

using namespace MemberParts;
using L = QLatin1StringView;

bool asciiLetter(QChar c)
{
    // Plain ASCII ranges, because QChar::isLetter() would also accept accented and other Unicode
    // letters.
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}
bool asciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

QStringList conversionItems()
{
    return {QStringLiteral("None"), QStringLiteral("Float"), QStringLiteral("Float * 10"),
            QStringLiteral("Float * 100")};
}

GridColumn enableColumn(int header)
{
    // A missing Enable attribute loads as ticked, and through resetText, reset() fills empty rows
    // with the ticked text as well.
    GridColumn column = checkBox(header, L("Enable"), 50, WhenMissing::value(QString(GridModel::Ticked)));
    column.resetText = QString(GridModel::Ticked);
    return column;
}

GridColumn conversionColumn(int header)
{
    // Always hidden in this member; a missing attribute loads as None, so files without the column
    // still load.
    GridColumn column =
        list(header, L("Conversion"), conversionItems(), 90, WhenMissing::value(QStringLiteral("None")));
    column.hidden = true;
    return column;
}

// Free text; the window offers the suggestions while typing.
GridColumn communityColumn(int header)
{
    GridColumn column = text(header, L("Community_Name"), 110);
    // These are only suggestions: any text can be typed, and checkRow() applies the character rule
    // to it.
    column.items = communitySuggestions();
    return column;
}

GridColumn positionColumn(int header)
{
    GridColumn column = list(header, L("Position"), {}, 64);
    // Limit 0 is this member's single data area limit; the numbers 0..size-1 are built when the
    // grid is shown.
    column.itemsAtShowing = TableFamily::positionItems(0);
    return column;
}

QList<GridColumn> readColumns()
{
    return {rowNumber(1016, 30),
            enableColumn(1017),
            communityColumn(1018),
            list(1019, L("Type"), {QStringLiteral("Int"), QStringLiteral("String")}, 60),
            checkBox(1020, L("On_Change"), 70, cleared()),
            checkBox(1021, L("On_Command"), 60, cleared()),
            checkBox(1022, L("On_Timer"), 64, cleared()),
            text(1023, L("Time"), 70),
            positionColumn(1024),
            list(1025, L("Bit"), TableFamily::numberItems(8), 60),
            text(1026, L("NumBits"), 96),
            text(1027, L("Description"), 110),
            text(1028, L("IP_Address"), 110),
            conversionColumn(1081),
            text(1029, L("Mnemonic"), 230)};
}

QList<GridColumn> writeColumns()
{
    return {rowNumber(1030, 30),
            enableColumn(1031),
            communityColumn(1032),
            list(1033, L("Type"), {QStringLiteral("Int"), QStringLiteral("String")}, 60),
            positionColumn(1034),
            list(1035, L("Bit"), TableFamily::numberItems(8), 60),
            text(1036, L("NumBits"), 96),
            text(1037, L("Description"), 110),
            conversionColumn(1082),
            text(1038, L("Mnemonic"), 600)};
}

struct Texts {
    // One failure text per check. -1 marks the checks the Write table never makes, Time and IP
    // address.
    int community, type, time, position, bit, bitString, bitsInt, bitsString, description, ip, conversion;
};
constexpr Texts ReadTexts{1076, 1061, 1062, 1063, 1064, 1065, 1066, 1067, 1077, 1068, 1085};
constexpr Texts WriteTexts{1078, 1069, -1, 1070, 1071, 1072, 1073, 1074, 1079, -1, 1086};

std::optional<CheckFailure> checkRow(const CheckInput &input, int r, int table)
{
    const bool read = table == ReadTable;
    const Texts &t = read ? ReadTexts : WriteTexts;
    const int typeCol = ReadCol::Type; // the first columns are alike in both tables
    const int positionCol = read ? ReadCol::Position : WriteCol::Position;
    const int bitCol = read ? ReadCol::Bit : WriteCol::Bit;
    const int numBitsCol = read ? ReadCol::NumBits : WriteCol::NumBits;
    const int descriptionCol = read ? ReadCol::Description : WriteCol::Description;
    const int conversionCol = read ? ReadCol::Conversion : WriteCol::Conversion;
    const RowCells row = input.row(r);
    // Disabled rows are skipped entirely, whatever they hold.
    if (!row.ticked(ReadCol::Enable))
        return std::nullopt;

    if (Check_Error_CommName_Desc(row.text(ReadCol::Community_Name), CommunityName))
        return failAt(r, t.community);
    if (row.text(typeCol).isEmpty())
        return failAt(r, t.type);
    // Any type other than Int, in any case, is treated as String.
    const bool numeric = row.text(typeCol).toUpper() == QLatin1String("INT");
    // Time is checked only when On Timer is ticked, and must be 1..1000000000.
    if (read && row.ticked(ReadCol::On_Timer) && !within(row.number(ReadCol::Time), 1, 1000000000))
        return failAt(r, t.time);
    if (row.text(positionCol).isEmpty())
        return failAt(r, t.position);
    if (row.text(bitCol).isEmpty())
        return failAt(r, t.bit);
    // String rows accept only Bit 0, compared as exact text.
    if (!numeric && row.text(bitCol) != QLatin1String("0"))
        return failAt(r, t.bitString);
    // Int rows take 1..32 bits, String rows 1..16.
    if (numeric && !within(row.number(numBitsCol), 1, 32))
        return failAt(r, t.bitsInt);
    if (!numeric && !within(row.number(numBitsCol), 1, 16))
        return failAt(r, t.bitsString);
    if (Check_Error_CommName_Desc(row.text(descriptionCol), Description))
        return failAt(r, t.description);
    if (read) {
        quint8 b[4] = {};
        if (Decode_IP_Address(row.text(ReadCol::IP_Address), b[0], b[1], b[2], b[3]))
            return failAt(r, t.ip);
    }
    // The conversion is a choice of the SNMP variants that show its column; hidden, it is not asked for.
    const GridColumn &conversion = description().tables[table].columns[conversionCol];
    // The hidden flag is read from this member's own description. conversionColumn() always sets
    // it, so in this member the check never fails.
    if (!conversion.hidden && row.text(conversionCol).isEmpty())
        return failAt(r, t.conversion);
    return std::nullopt;
}

// SL_Check_Desc: the descriptions of the enabled used rows of both tables must all differ.
std::optional<CheckFailure> checkDescriptions(const QList<const GridModel *> &grids,
                                              const TableFamily::Limits &, TableFamily::NumberForm)
{
    // The descriptions are collected first and scanned afterwards. The comparison is exact, so
    // "temp" and "Temp" differ, but two enabled rows with empty descriptions collide.
    QStringList SL_Check_Desc;
    for (int t = 0; t < grids.size() && t < description().tables.size(); ++t) {
        const GridModel &grid = *grids[t];
        const int descriptionCol = t == ReadTable ? ReadCol::Description : WriteCol::Description;
        const int used = TableFamily::usedRows(description().tables[t], grid);
        // Enable is read trimmed and upper-cased, as RowCells::ticked() reads it.
        for (int r = 0; r < used; ++r)
            if (grid.cell(r, ReadCol::Enable).trimmed().toUpper() == GridModel::Ticked)
                SL_Check_Desc.append(grid.cell(r, descriptionCol));
    }
    QSet<QString> seen;
    for (const QString &text : SL_Check_Desc) {
        // NoRow leaves out the row prefix of the message, since the two rows may sit in different
        // tables.
        if (seen.contains(text))
            return CheckFailure{TableFamily::NoRow, 1080, {}};
        seen.insert(text);
    }
    return std::nullopt;
}

} // namespace

QStringList communitySuggestions()
{
    return {QStringLiteral("Public"), QStringLiteral("Private")};
}

bool Check_Error_CommName_Desc(const QString &text, int Check_Type)
{
    // Returns at the first character that breaks the rule. As a description, "temp1" passes, while
    // "Temp1" (capital first letter) and "t-1" fail. As a community name, "Public" passes. Length
    // is not checked here.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool allowed = Check_Type == Description && i == 0
                                 ? c >= QLatin1Char('a') && c <= QLatin1Char('z')
                                 : asciiLetter(c) || asciiDigit(c);
        if (!allowed)
            return true;
    }
    return false;
}

void Index_Row_Build(GridModel &grid)
{
    int next = 0;
    // Enable is compared upper-cased but untrimmed here. For rows ticked, unticked, ticked, column
    // 0 becomes 1, blank, 2.
    for (int r = 0; r < grid.rowCount(); ++r)
        grid.setCell(r, 0,
                     grid.cell(r, ReadCol::Enable).toUpper() == GridModel::Ticked ? QString::number(++next)
                                                                                  : QString());
}

const TableFamily::Member &description()
{
    // afterTables runs checkDescriptions only after both tables' own checks have passed.
    static const TableFamily::Member member{
        .className = L("TFSNMP_Trap_Access"),
        .objectName = L("FSNMP_Trap_Access"),
        .file = ConfigFile::SnmpTrap,
        .root = L("SNMP_Trap"),
        .texts = {.caption = 1000,
                  .subtitle = 1001,
                  .ok = 1002,
                  .cancel = 1003,
                  .deleteRow = 1004,
                  .insertRow = 1005,
                  .errorRow = 1060,
                  .deleteQuestion = 1075},
        .clientWidth = 1256,
        .clientHeight = 337,
        .tabs = true,
        .numbers = TableFamily::NumberForm::Decimal,
        .limits = {{{}, DataAreaBytes}},
        .tables = {{.section = L("SNMP_Trap_Read"),
                    .rows = Rows,
                    .keyColumn = ReadCol::Community_Name,
                    .tabText = 1008,
                    .tabName = L("TS_SNMP_Read"),
                    .gridName = L("ACG_SNMP_Read"),
                    .columns = readColumns(),
                    .check = eachRow(
                        [](const CheckInput &input, int r) { return checkRow(input, r, ReadTable); })},
                   {.section = L("SNMP_Trap_Write"),
                    .rows = Rows,
                    .keyColumn = WriteCol::Community_Name,
                    .tabText = 1009,
                    .tabName = L("TS_SNMP_Write"),
                    .gridName = L("ACG_SNMP_Write"),
                    .columns = writeColumns(),
                    .check = eachRow(
                        [](const CheckInput &input, int r) { return checkRow(input, r, WriteTable); })}},
        .afterTables = checkDescriptions,
    };
    return member;
}

} // namespace SnmpTrap
