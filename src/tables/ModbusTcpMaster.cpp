/*
 * Describes the Modbus TCP master access table as a table-family member by reusing the Modbus
 * master table from SetAccess. tcpColumns() takes SetAccess::columns(), puts IP address and port
 * after the row number, and moves the headers into this member's own text range. check() tests
 * those two cells and then hands the row to SetAccess::checkPollRow(). description() builds the
 * member once, in a function-local static, so the column lists and checks are made on the first
 * call and shared after that.
 */
#include "tables/ModbusTcpMaster.h"

#include "tables/MemberParts.h"
#include "tables/SetAccess.h"
#include "texts/UComon.h"

namespace ModbusTcpMaster {

namespace {

using namespace MemberParts;
using L = QLatin1StringView;
using SetAccess::Table;

// The Modbus master columns with the address and port in front, this member's own headers, and a Format
// SNMP list that also offers the 8-byte formats.
QList<GridColumn> tcpColumns(Table table)
{
    const bool read = table == Table::Read;
    // Base of this table's header range: the row number gets h, IP address h + 1 and port h + 2,
    // and the Modbus columns follow from h + 3 on.
    const int h = read ? 662 : 674;
    QList<GridColumn> list = SetAccess::columns(table);
    // These inserts must come before any index that adds ColumnsInFront: from here on every
    // SetAccess column sits two places further on.
    list.insert(1, text(h + 1, L("IP_Address"), 110));
    list.insert(2, text(h + 2, L("Port"), 50));
    // Headers from this member's range, in column order: the Modbus columns up to Start Bit, then
    // Mnemonic; the swap and format columns keep the texts they have in the Modbus master table.
    const int read8 = read ? SetAccess::ReadCol::Bit : SetAccess::WriteCol::Bit;
    list[0].headerText = h;
    // For Read (h = 662), Slave_ID at index 3 gets 665 and Start Bit (ReadCol::Bit = 8, index 10)
    // gets 672. For Write the loop also covers On Change and ends at index 11 with 685.
    for (int c = SetAccess::ReadCol::Slave_ID; c <= read8; ++c)
        list[c + ColumnsInFront].headerText = h + 2 + c;
    const int swapWord =
        (read ? SetAccess::ReadCol::Swap_Word : SetAccess::WriteCol::Swap_Word) + ColumnsInFront;
    // Swap, one column before Swap_Word, is not touched and keeps its Modbus master header.
    list[swapWord].headerText = read ? 953 : 954;
    const int format = (read ? SetAccess::ReadCol::Format : SetAccess::WriteCol::Format) + ColumnsInFront;
    // The eight SetAccess formats plus two eight-byte entries.
    list[format].items = SetAccess::formatItems() +
                         QStringList{QStringLiteral("Int 8 bytes"), QStringLiteral("Float to Int 8 bytes")};
    // Mnemonic is last in both lists: 673 for Read, 686 for Write.
    list.last().headerText = read ? h + 11 : h + 12;
    return list;
}

TableFamily::TableCheck check(Table table)
{
    const bool read = table == Table::Read;
    // Failure texts: t for the IP address, t + 1 for the port, and t + 2 onward for the checks
    // made by checkPollRow(). For Read these are 688, 689 and 690 on.
    const int t = read ? 688 : 699;
    // Slave ID 1..247 in both tables here; Poll Time may be 0 only when writing.
    const SetAccess::PollRules rules{.firstColumn = Col::Slave_ID,
                                     .slaveMin = 1,
                                     .pollMin = read ? 1 : 0,
                                     .bitMax = read ? 2000 : 1968,
                                     .registerMax = read ? 125 : 123,
                                     .firstText = t + 2};
    return eachRow([table, t, rules](const CheckInput &input, int r) -> std::optional<CheckFailure> {
        const RowCells row = input.row(r);
        quint8 b[4] = {};
        // A true result from Decode_IP_Address counts as a bad address; the decoded bytes are not
        // used further.
        if (Decode_IP_Address(row.text(Col::IP_Address), b[0], b[1], b[2], b[3]))
            return failAt(r, t);
        if (!within(row.number(Col::Port), 0, 65535))
            return failAt(r, t + 1);
        // The rest of the row, from Slave_ID (column 3 here) on, goes through the shared Modbus
        // master row check.
        return SetAccess::checkPollRow(input, r, table, rules);
    });
}

} // namespace

const TableFamily::Member &description()
{
    // keyColumn Slave_ID makes the used rows end at the first row whose Slave ID is blank, so both
    // saving and checking stop there.
    static const TableFamily::Member member{
        .className = L("TFModbus_TCP_Master_Set_Access"),
        .objectName = L("FModbus_TCP_Master_Set_Access"),
        .file = ConfigFile::ModbusTcpMaster,
        .root = L("PROFINET_Master_to_Modbus_TCP_Master"),
        .texts = {.caption = 654,
                  .subtitle = 655,
                  .ok = 656,
                  .cancel = 657,
                  .deleteRow = 658,
                  .insertRow = 659,
                  .errorRow = 687,
                  .deleteQuestion = 710},
        .clientWidth = 980,
        .clientHeight = 337,
        .tabs = true,
        .limits = {{{}, DataAreaBytes}, {{}, DataAreaBytes}},
        .tables = {{.section = L("Modbus_Read"),
                    .rows = Rows,
                    .keyColumn = Col::Slave_ID,
                    .tabText = 660,
                    .tabName = L("TS_Modbus_Read"),
                    .gridName = L("ACG_Modbus_Read"),
                    .columns = tcpColumns(Table::Read),
                    .check = check(Table::Read)},
                   {.section = L("Modbus_Write"),
                    .rows = Rows,
                    .keyColumn = Col::Slave_ID,
                    .tabText = 661,
                    .tabName = L("TS_Modbus_Write"),
                    .gridName = L("ACG_Modbus_Write"),
                    .columns = tcpColumns(Table::Write),
                    .check = check(Table::Write)}},
    };
    return member;
}

} // namespace ModbusTcpMaster
