/*
 * Describes the four J1939 and NMEA 2000 frame tables: their columns, their captions and their
 * checks. The receive check and the transmit check are each written once. Each is driven by a
 * rules constant per protocol, holding the column indices, limits and text indices. frameMember
 * turns a caption base, a column list and a check into a one-table Member. Each public accessor
 * builds its Member on the first call and returns the same static object afterwards.
 */
#include "tables/J1939Nmea.h"

#include "tables/MemberParts.h"

namespace J1939Nmea {

namespace {

using namespace MemberParts;
using L = QLatin1StringView;

// Hand-made and older files may lack any column: a check box reads as cleared, anything else as empty.
GridColumn number(int header, L attribute, int width = 76)
{
    // A numeric column is a text cell. A row element without the attribute gives an empty cell,
    // not a failed load.
    return text(header, attribute, width, emptyCell());
}
GridColumn flag(int header, L attribute, int width = 90)
{
    // A row element without the flag's attribute reads as "N".
    return checkBox(header, attribute, width, cleared());
}
GridColumn dataPage(int header)
{
    // The data page is a list of "0" and "1". An empty cell means nothing was chosen, which the
    // checks refuse.
    return list(header, L("DP"), {QStringLiteral("0"), QStringLiteral("1")}, 70, emptyCell());
}

// The receive side: what differs between J1939 and NMEA 2000.
struct ReceiveRules {
    bool j1939;
    // A value of -1 skips the data-page check entirely.
    int dataPageCol; // -1: none
    // fpCol is -1 for J1939, so checkReceive never takes the Fast Packet branch there.
    int pgnCol, saCol, tpCol, fpCol, startCol, countCol;
    qint64 pgnMax;
    int dataPage, pgn, sa; // texts
    int tpStart, tpSpan;   // Transport Protocol
    int fpStart, fpSpan;   // Fast Packet (NMEA)
    int bothGiven, start, count, span, total;
};

// J1939 has a data-page column and no Fast Packet column, so its fp texts are -1 and never used.
// PGNs go up to 0xFFFF.
constexpr ReceiveRules J1939Receive{true,
                                    ReceiveJ1939Col::DP,
                                    ReceiveJ1939Col::PGN,
                                    ReceiveJ1939Col::SA,
                                    ReceiveJ1939Col::TP,
                                    -1,
                                    ReceiveJ1939Col::TP_Start,
                                    ReceiveJ1939Col::TP_NByte,
                                    0xFFFF,
                                    599,
                                    600,
                                    601,
                                    602,
                                    603,
                                    -1,
                                    -1,
                                    633,
                                    634,
                                    635,
                                    636,
                                    604};
// NMEA 2000 has no data-page column, so its dataPage text is -1. PGNs go up to 0x1FFFF, and FP is
// column 4.
constexpr ReceiveRules NmeaReceive{false,
                                   -1,
                                   ReceiveNmeaCol::PGN,
                                   ReceiveNmeaCol::SA,
                                   ReceiveNmeaCol::TP,
                                   ReceiveNmeaCol::FP,
                                   ReceiveNmeaCol::TP_Start,
                                   ReceiveNmeaCol::TP_NByte,
                                   0x1FFFF,
                                   -1,
                                   213,
                                   214,
                                   215,
                                   216,
                                   217,
                                   218,
                                   637,
                                   638,
                                   639,
                                   640,
                                   219};

// A part of a multi-frame message: Start Byte within 0 .. last and Start + N° Byte at most last.
std::optional<CheckFailure> checkPart(const RowCells &row, const ReceiveRules &rules, qint64 last,
                                      int startText, int spanText, qint64 &bytes)
{
    // Multi-frame parts count from byte 0, unlike single frames. With last 1785, start 1780 and
    // count 5 pass (1785), while count 6 fails on spanText (1786). `bytes` is set only when both
    // tests pass.
    const qint64 start = row.number(rules.startCol);
    const qint64 count = row.number(rules.countCol);
    if (!within(start, 0, last))
        return failAt(row.row(), startText);
    if (count < 0 || start + count > last)
        return failAt(row.row(), spanText);
    bytes = count;
    return std::nullopt;
}

TableFamily::TableCheck checkReceive(const ReceiveRules &rules)
{
    // The lambda keeps a reference to `rules`. It stays valid because the rules are
    // namespace-scope constants.
    return [&rules](const CheckInput &input) -> std::optional<CheckFailure> {
        qint64 total = 0;
        // Only the used rows are checked, in order. The first failing test returns with that row.
        for (int r = 0; r < input.usedRows; ++r) {
            const RowCells row = input.row(r);
            if (rules.dataPageCol >= 0 && row.text(rules.dataPageCol).isEmpty())
                return failAt(r, rules.dataPage);
            if (!within(row.number(rules.pgnCol), 0, rules.pgnMax))
                return failAt(r, rules.pgn);
            // Both protocols limit the source address to 0 .. 239.
            if (!within(row.number(rules.saCol), 0, 239))
                return failAt(r, rules.sa);
            qint64 bytes = 0;
            std::optional<CheckFailure> failure;
            // TP is tested before FP, so a row with both ticked is checked as Transport Protocol.
            if (row.ticked(rules.tpCol)) {
                failure = checkPart(row, rules, 1785, rules.tpStart, rules.tpSpan, bytes);
            } else if (rules.fpCol >= 0 && row.ticked(rules.fpCol)) {
                failure = checkPart(row, rules, 223, rules.fpStart, rules.fpSpan, bytes);
            } else {
                // A single frame: all of its 8 bytes, or N° Byte of them from Start Byte (counted from 1).
                const bool noStart = row.blank(rules.startCol);
                const bool noCount = row.blank(rules.countCol);
                // With both cells blank, the whole 8-byte frame counts towards the total.
                if (noStart && noCount) {
                    bytes = 8;
                } else if (noStart || noCount) {
                    return failAt(r, rules.bothGiven);
                } else {
                    const qint64 start = row.number(rules.startCol);
                    const qint64 count = row.number(rules.countCol);
                    if (!within(start, 1, 8))
                        return failAt(r, rules.start);
                    if (!within(count, 1, 8))
                        return failAt(r, rules.count);
                    // Start 3 with count 5 passes (3 + 5 = 8). Count 6 fails (9).
                    if (start + count > 8)
                        return failAt(r, rules.span);
                    bytes = count;
                }
            }
            // A part failure already carries its row, so it is returned as it is.
            if (failure)
                return failure;
            // The running total covers every row so far. For example, a TP row of 500 bytes and
            // two full single frames reach 516, which fails at the third row. The failure is
            // reported without a row, with 512 as its suffix.
            total += bytes;
            if (total > MaxDataBytes)
                return CheckFailure{TableFamily::NoRow, rules.total, QString::number(MaxDataBytes)};
        }
        return std::nullopt;
    };
}

struct TransmitRules {
    int dataPageCol; // -1: none
    int pgnCol, saCol, countCol, timerFlagCol, timerCol;
    qint64 saMax, countMin;
    // A text of -1 marks a check the protocol never makes.
    int priority, dataPage, pgn, sa, count, total, timer; // texts
};

// J1939 transmits accept source addresses up to 255, and need at least 1 byte per row.
constexpr TransmitRules J1939Transmit{TransmitJ1939Col::DP,
                                      TransmitJ1939Col::PGN,
                                      TransmitJ1939Col::SA,
                                      TransmitJ1939Col::TP_NByte,
                                      TransmitJ1939Col::On_Timer,
                                      TransmitJ1939Col::SendTimer,
                                      255,
                                      1,
                                      623,
                                      624,
                                      625,
                                      626,
                                      627,
                                      628,
                                      630};
// NMEA transmits accept source addresses up to 239, and allow 0 bytes. There is no data-page
// column.
constexpr TransmitRules NmeaTransmit{-1,
                                     TransmitNmeaCol::PGN,
                                     TransmitNmeaCol::SA,
                                     TransmitNmeaCol::TP_NByte,
                                     TransmitNmeaCol::On_Timer,
                                     TransmitNmeaCol::SendTimer,
                                     239,
                                     0,
                                     238,
                                     -1,
                                     239,
                                     240,
                                     241,
                                     243,
                                     245};

TableFamily::TableCheck checkTransmit(const TransmitRules &rules)
{
    return [&rules](const CheckInput &input) -> std::optional<CheckFailure> {
        qint64 total = 0;
        // The 512 suffix is built once and shared by the count and total failures.
        const QString max = QString::number(MaxDataBytes);
        for (int r = 0; r < input.usedRows; ++r) {
            const RowCells row = input.row(r);
            // Priority is column 1 in both transmit layouts, so the J1939 constant also reads the
            // NMEA column.
            if (!within(row.number(TransmitJ1939Col::Priority), 0, 7))
                return failAt(r, rules.priority);
            if (rules.dataPageCol >= 0 && row.text(rules.dataPageCol).isEmpty())
                return failAt(r, rules.dataPage);
            // Both protocols accept PGNs up to 0x1FFFF here, unlike the receive check.
            if (!within(row.number(rules.pgnCol), 0, 0x1FFFF))
                return failAt(r, rules.pgn);
            if (!within(row.number(rules.saCol), 0, rules.saMax))
                return failAt(r, rules.sa);
            const qint64 count = row.number(rules.countCol);
            if (!within(count, rules.countMin, MaxDataBytes))
                return failAt(r, rules.count, max);
            // The total is tested right after each row's count and before its timer. A row that
            // pushes the total past 512 therefore fails on the total, even if its timer is also
            // wrong.
            total += count;
            if (total > MaxDataBytes)
                return CheckFailure{TableFamily::NoRow, rules.total, max};
            // The send timer is checked only when On Timer is ticked. It must then lie within 1 ..
            // 65535.
            if (row.ticked(rules.timerFlagCol) && !within(row.number(rules.timerCol), 1, 65535))
                return failAt(r, rules.timer);
        }
        return std::nullopt;
    };
}

// The six window texts are consecutive, from caption to caption + 5. The error-row and
// delete-question texts are passed separately. Every member has one table of Rows rows in the grid
// "sga", keyed on `keyColumn`.
TableFamily::Member frameMember(L className, L objectName, ConfigFile file, L root, int caption, int errorRow,
                                int deleteQuestion, int width, int keyColumn, QList<GridColumn> columns,
                                TableFamily::TableCheck check)
{
    return {.className = className,
            .objectName = objectName,
            .file = file,
            .root = root,
            .texts = {.caption = caption,
                      .subtitle = caption + 1,
                      .ok = caption + 2,
                      .cancel = caption + 3,
                      .deleteRow = caption + 4,
                      .insertRow = caption + 5,
                      .errorRow = errorRow,
                      .deleteQuestion = deleteQuestion},
            .clientWidth = width,
            .clientHeight = 400,
            .tables = {{.rows = Rows,
                        .keyColumn = keyColumn,
                        .gridName = L("sga"),
                        .columns = std::move(columns),
                        .check = std::move(check)}}};
}

} // namespace

// The column list follows ReceiveJ1939Col: model column 0 is the row number, then DP = 1 through
// Mnemonic = 8.
const TableFamily::Member &receiveJ1939()
{
    static const TableFamily::Member member =
        frameMember(L("TFReceiveJ1939"), L("FReceiveJ1939"), ConfigFile::J1939Rec, L("Receive_J1939"), 583,
                    598, 605, 860, ReceiveJ1939Col::PGN,
                    {rowNumber(589), dataPage(590), number(591, L("PGN")), number(592, L("SA"), 110),
                     flag(593, L("TP"), 130), number(594, L("TP_Start")), number(595, L("TP_NByte")),
                     flag(596, L("Delete")), text(597, L("Mnemonic"), 150, emptyCell())},
                    checkReceive(J1939Receive));
    return member;
}

// The columns follow ReceiveNmeaCol, with FP between TP and TP_Start as column 4.
const TableFamily::Member &receiveNmea()
{
    static const TableFamily::Member member = frameMember(
        L("TFReceiveNMEA"), L("FReceiveNMEA"), ConfigFile::NmeaRec, L("Receive_NMEA_2000"), 197, 212, 220,
        880, ReceiveNmeaCol::PGN,
        {rowNumber(203), number(204, L("PGN")), number(205, L("SA"), 110), flag(206, L("TP"), 130),
         flag(207, L("FP")), number(208, L("TP_Start")), number(209, L("TP_NByte")), flag(210, L("Delete")),
         text(211, L("Mnemonic"), 150, emptyCell())},
        checkReceive(NmeaReceive));
    return member;
}

// The columns follow TransmitJ1939Col, so On_Timer (8) and SendTimer (9) are the columns the timer
// check reads.
const TableFamily::Member &transmitJ1939()
{
    // The headers are not in column order in the text table: Data Change is 617, On Timer 632.
    static const TableFamily::Member member =
        frameMember(L("TFTransmitJ1939"), L("FTransmitJ1939"), ConfigFile::J1939Tra, L("Receive_J1939"), 606,
                    622, 631, 940, TransmitJ1939Col::PGN,
                    {rowNumber(612), number(613, L("Priority"), 64), dataPage(614), number(615, L("PGN")),
                     number(616, L("SA"), 110), number(618, L("TP_NByte")), flag(619, L("On_Request"), 70),
                     flag(617, L("On_Data_Change")), flag(632, L("On_Timer"), 70),
                     number(620, L("SendTimer"), 80), text(621, L("Mnemonic"), 150, emptyCell())},
                    checkTransmit(J1939Transmit));
    return member;
}

// The FP column (4) has no entry in TransmitRules, so checkTransmit does not look at it.
const TableFamily::Member &transmitNmea()
{
    // Headers out of column order: Request 231, Fast Packet 232, On Timer 641.
    static const TableFamily::Member member = frameMember(
        L("TFTransmitNMEA"), L("FTransmitNMEA"), ConfigFile::NmeaTra, L("Receive_NMEA_2000"), 221, 237, 246,
        940, TransmitNmeaCol::PGN,
        {rowNumber(227), number(228, L("Priority"), 64), number(229, L("PGN")), number(230, L("SA"), 110),
         flag(232, L("FP")), number(233, L("TP_NByte")), flag(231, L("On_Request"), 70),
         flag(234, L("On_Data_Change")), flag(641, L("On_Timer"), 70), number(235, L("SendTimer"), 80),
         text(236, L("Mnemonic"), 150, emptyCell())},
        checkTransmit(NmeaTransmit));
    return member;
}

} // namespace J1939Nmea
