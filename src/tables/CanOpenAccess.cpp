/*
 * Describes the three CANopen access editors, SDO server, SDO client and PDO, as
 * TableFamily::Member values, each with a read and a write table on tabs. For each kind a column
 * builder lays out the grid from a base text index, and a check builder returns a per-row check
 * that tries the fields in column order and reports the first failure as a text offset from its
 * own base. The address columns of a row are held to the data-area limit of that table, which each
 * member lists in its limits.
 */
#include "tables/CanOpenAccess.h"

#include "tables/MemberParts.h"

namespace CanOpenAccess {

namespace {

using namespace MemberParts;
using L = QLatin1StringView;

// Passed to every dataArea entry below as its fallback size.
constexpr qint32 DataAreaFallback = 1440;

// A number that must be 1, 2 or 4 (the bytes of an SDO object).
bool isObjectSize(qint64 n)
{
    return n == 1 || n == 2 || n == 4;
}

// How many address bytes an SDO row uses: as many as N Byte says.
int addressBytes(qint64 nbyte)
{
    // Any other size counts as one byte; both checks reject sizes other than 1, 2 and 4 through
    // isObjectSize before calling this.
    return nbyte == 4 ? 4 : nbyte == 2 ? 2 : 1;
}

// --- SDO server ---------------------------------------------------------------------------------------

QList<GridColumn> sdoServerColumns(int header)
{
    // Headers run from header to header + 8, one per column in order.
    return {rowNumber(header),
            text(header + 1, L("Index"), 70),
            text(header + 2, L("SubIndex"), 70),
            text(header + 3, L("NByte"), 60),
            text(header + 4, L("Address_B1"), 76),
            text(header + 5, L("Address_B2"), 76),
            text(header + 6, L("Address_B3"), 76),
            text(header + 7, L("Address_B4"), 76),
            text(header + 8, L("Mnemonic"), 220)};
}

TableFamily::TableCheck sdoServerCheck(int table)
{
    // Read texts 529.., Write 537..; the Write table's "outside" text is 538.
    const int t = table == ReadTable ? 529 : 537;
    return eachRow([table, t](const CheckInput &input, int r) -> std::optional<CheckFailure> {
        using namespace SdoServerCol;
        const RowCells row = input.row(r);
        const qint64 index = row.number(Index);
        // E.g. 0x1FFF fails with t, while 0x7010 passes this test and then fails the next one with
        // t + 1.
        if (!within(index, 0x2000, 0x7FFF))
            return failAt(r, t);
        // Objects the gateway keeps for itself.
        if (within(index, 0x7000, 0x701D) || within(index, 0x7050, 0x706D))
            return failAt(r, t + 1);
        if (!within(row.number(SubIndex), 0, 0xFF))
            return failAt(r, t + 2);
        const qint64 nbyte = row.number(NByte);
        // NByte must be a valid object size before the address columns are counted from it.
        if (!isObjectSize(nbyte))
            return failAt(r, t + 3);
        // Checks the first addressBytes(nbyte) columns from Address_B1 against this table's limit,
        // e.g. NByte 2 checks Address_B1 and Address_B2, with t + 4 as their text base.
        return checkAddressBytes(row, Address_B1, addressBytes(nbyte), input.limits.value(table), t + 4);
    });
}

// --- SDO client ---------------------------------------------------------------------------------------

QList<GridColumn> sdoClientColumns(int table)
{
    const bool read = table == ReadTable;
    // Read headers start at 459 and write headers at 470; the write table has an extra On_Change
    // column after Poll_Time, which shifts its address and Mnemonic headers by one.
    const int h = read ? 459 : 470;
    QList<GridColumn> columns = {rowNumber(h),
                                 text(h + 1, L("Device_ID"), 70),
                                 text(h + 2, L("Index"), 70),
                                 text(h + 3, L("SubIndex"), 70),
                                 text(h + 4, L("NByte"), 60),
                                 text(h + 5, L("Poll_Time"), 70)};
    if (!read)
        columns.append(checkBox(h + 6, L("On_Change"), 72));
    const int a = read ? h + 6 : h + 7;
    // E.g. the read table's addresses take headers 465 .. 468 and its Mnemonic 469, while the
    // write table's take 477 .. 480 and 481.
    for (int k = 0; k < 4; ++k)
        columns.append(text(a + k,
                            QLatin1StringView(k == 0   ? "Address_B1"
                                              : k == 1 ? "Address_B2"
                                              : k == 2 ? "Address_B3"
                                                       : "Address_B4"),
                            76));
    columns.append(text(a + 4, L("Mnemonic"), 200));
    return columns;
}

TableFamily::TableCheck sdoClientCheck(int table)
{
    const bool read = table == ReadTable;
    const int t = read ? 483 : 492;
    return eachRow([table, read, t](const CheckInput &input, int r) -> std::optional<CheckFailure> {
        // Both tables are read through SdoClientReadCol up to Poll_Time, which relies on their
        // first columns being laid out alike; only the address start differs.
        const RowCells row = input.row(r);
        if (!within(row.number(SdoClientReadCol::Device_ID), 1, 127))
            return failAt(r, t);
        if (!within(row.number(SdoClientReadCol::Index), 0x1000, 0xFFFF))
            return failAt(r, t + 1);
        if (!within(row.number(SdoClientReadCol::SubIndex), 0, 0xFF))
            return failAt(r, t + 2);
        const qint64 nbyte = row.number(SdoClientReadCol::NByte);
        if (!isObjectSize(nbyte))
            return failAt(r, t + 3);
        // Reads need a Poll_Time of at least 1, while writes may use 0.
        if (!within(row.number(SdoClientReadCol::Poll_Time), read ? 1 : 0, 100000000))
            return failAt(r, t + 4);
        return checkAddressBytes(row, read ? SdoClientReadCol::Address_B1 : SdoClientWriteCol::Address_B1,
                                 addressBytes(nbyte), input.limits.value(table), t + 5);
    });
}

// --- PDO ----------------------------------------------------------------------------------------------

QList<GridColumn> pdoColumns(int table)
{
    const bool receive = table == ReadTable;
    // Receive headers start at 400 and transmit headers at 413; transmit has the extra On_Change
    // column, so its Mnemonic is h + 13 against h + 12 for receive.
    const int h = receive ? 400 : 413;
    static const char *const addresses[] = {"Address_B1", "Address_B2", "Address_B3", "Address_B4",
                                            "Address_B5", "Address_B6", "Address_B7", "Address_B8"};
    QList<GridColumn> columns = {rowNumber(h), text(h + 1, L("COB-ID"), 70), text(h + 2, L("Dimension"), 70)};
    for (int k = 0; k < 8; ++k)
        columns.append(text(h + 3 + k, QLatin1StringView(addresses[k]), 56));
    if (receive) {
        columns.append(text(h + 11, L("TimeOut"), 70));
    } else {
        columns.append(text(h + 11, L("Send_Time"), 70));
        columns.append(checkBox(h + 12, L("On_Change"), 72));
    }
    columns.append(text(receive ? h + 12 : h + 13, L("Mnemonic"), 200));
    return columns;
}

TableFamily::TableCheck pdoCheck(int table)
{
    const int t = table == ReadTable ? 428 : 439;
    return eachRow([table, t](const CheckInput &input, int r) -> std::optional<CheckFailure> {
        const RowCells row = input.row(r);
        // A PDO COB-ID is held to the 11-bit range 0 .. 0x7FF.
        if (!within(row.number(PdoCol::COB_ID), 0, 0x7FF))
            return failAt(r, t);
        const qint64 dimension = row.number(PdoCol::Dimension);
        if (!within(dimension, 1, 8))
            return failAt(r, t + 1);
        // Dimension decides how many of the eight address columns are checked, e.g. 3 checks
        // Address_B1 .. Address_B3, with t + 2 as their text base.
        if (std::optional<CheckFailure> failure =
                checkAddressBytes(row, PdoCol::Address_B1, int(dimension), input.limits.value(table), t + 2))
            return failure;
        // Send_Time sits in the same column as TimeOut, so this one test serves both tables; a
        // value outside 0 .. 100000000 fails with t + 10.
        if (!within(row.number(PdoCol::TimeOut), 0, 100000000))
            return failAt(r, t + 10);
        return std::nullopt;
    });
}

} // namespace

const TableFamily::Member &sdoServer()
{
    // Each check looks its limit up with input.limits.value(table), so the order of the limits
    // entries decides which data area each table is held to; the client and PDO members list them
    // the other way round.
    static const TableFamily::Member member{
        .className = L("TFSet_SDO_Server_Access"),
        .objectName = L("FSet_SDO_Server_Access"),
        .file = ConfigFile::SdoServer,
        .root = L("EtherNetIP_to_SDO_CANopen"),
        .texts = {.caption = 502,
                  .subtitle = 503,
                  .ok = 504,
                  .cancel = 505,
                  .deleteRow = 506,
                  .insertRow = 507,
                  .errorRow = 528,
                  .deleteQuestion = 545},
        .clientWidth = 780,
        .clientHeight = 400,
        .tabs = true,
        .limits = {dataArea("PROFINET_NB_IN", DataAreaFallback),
                   dataArea("PROFINET_NB_OUT", DataAreaFallback)},
        .tables = {{.section = L("SDO_Read"),
                    .rows = 500,
                    .tabText = 508,
                    .tabName = L("TS_SDO_Read"),
                    .gridName = L("ACG_SDO_Read"),
                    .columns = sdoServerColumns(510),
                    .check = sdoServerCheck(ReadTable)},
                   {.section = L("SDO_Write"),
                    .rows = 500,
                    .tabText = 509,
                    .tabName = L("TS_SDO_Write"),
                    .gridName = L("ACG_SDO_Write"),
                    .columns = sdoServerColumns(519),
                    .check = sdoServerCheck(WriteTable)}},
    };
    return member;
}

const TableFamily::Member &sdoClient()
{
    // Client tables hold 256 rows each, against 500 for the server tables and 30 for the PDO
    // tables.
    static const TableFamily::Member member{
        .className = L("TFSet_SDO_Client_Access"),
        .objectName = L("FSet_SDO_Client_Access"),
        .file = ConfigFile::SdoClient,
        .root = L("EtherNetIP_to_SDO_CANopen"),
        .texts = {.caption = 451,
                  .subtitle = 452,
                  .ok = 453,
                  .cancel = 454,
                  .deleteRow = 455,
                  .insertRow = 456,
                  .errorRow = 482,
                  .deleteQuestion = 501},
        .clientWidth = 900,
        .clientHeight = 400,
        .tabs = true,
        .limits = {dataArea("PROFINET_NB_OUT", DataAreaFallback),
                   dataArea("PROFINET_NB_IN", DataAreaFallback)},
        .tables = {{.section = L("SDO_Read"),
                    .rows = 256,
                    .tabText = 457,
                    .tabName = L("TS_SDO_Read"),
                    .gridName = L("ACG_SDO_Read"),
                    .columns = sdoClientColumns(ReadTable),
                    .check = sdoClientCheck(ReadTable)},
                   {.section = L("SDO_Write"),
                    .rows = 256,
                    .tabText = 458,
                    .tabName = L("TS_SDO_Write"),
                    .gridName = L("ACG_SDO_Write"),
                    .columns = sdoClientColumns(WriteTable),
                    .check = sdoClientCheck(WriteTable)}},
    };
    return member;
}

const TableFamily::Member &pdo()
{
    // All three members share the same root element; their files differ in the section names of
    // their tables.
    static const TableFamily::Member member{
        .className = L("TFSet_PDO_Access"),
        .objectName = L("FSet_PDO_Access"),
        .file = ConfigFile::PdoAccess,
        .root = L("EtherNetIP_to_SDO_CANopen"),
        .texts = {.caption = 392,
                  .subtitle = 393,
                  .ok = 394,
                  .cancel = 395,
                  .deleteRow = 396,
                  .insertRow = 397,
                  .errorRow = 427,
                  .deleteQuestion = 450},
        .clientWidth = 1000,
        .clientHeight = 400,
        .tabs = true,
        .limits = {dataArea("PROFINET_NB_OUT", DataAreaFallback),
                   dataArea("PROFINET_NB_IN", DataAreaFallback)},
        .tables = {{.section = L("Receive_PDO"),
                    .rows = 30,
                    .tabText = 398,
                    .tabName = L("TS_Receive_PDO"),
                    .gridName = L("ACG_Receive_PDO"),
                    .columns = pdoColumns(ReadTable),
                    .check = pdoCheck(ReadTable)},
                   {.section = L("Transmit_PDO"),
                    .rows = 30,
                    .tabText = 399,
                    .tabName = L("TS_Transmit_PDO"),
                    .gridName = L("ACG_Transmit_PDO"),
                    .columns = pdoColumns(WriteTable),
                    .check = pdoCheck(WriteTable)}},
    };
    return member;
}

} // namespace CanOpenAccess
