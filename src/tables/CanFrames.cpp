/*
 * Describes the two CAN frame list editors, receive and send, as TableFamily::Member values that
 * the shared table code shows, stores and checks. Each member is built once in a function-local
 * static and names its class, file, root element, text indices, size and grid columns. Both share
 * the Type choices and the row check made by checkFrames, which differ only in their text base and
 * in the column that holds the time.
 */
#include "tables/CanFrames.h"

#include "tables/MemberParts.h"

namespace CanFrames {

namespace {

using namespace MemberParts;
using L = QLatin1StringView;

QStringList typeItems()
{
    // checkFrames compares Type against the first item's wording, ignoring case and outer spaces,
    // so the two texts must stay in step.
    return {QStringLiteral("2.0A (11 bits)"), QStringLiteral("2.0B (29 bits)")};
}

// Checks in order: Type, the Cob-ID for that type, Dimension, the time column; texts from `t` (309 for
// the receive list, 329 for the send list).
TableFamily::TableCheck checkFrames(int t, int timeColumn)
{
    return eachRow([t, timeColumn](const CheckInput &input, int r) -> std::optional<CheckFailure> {
        const RowCells row = input.row(r);
        // An empty Type fails with base text t before any number is looked at.
        if (row.text(Col::Type).isEmpty())
            return failAt(r, t);
        // A standard frame has an 11-bit identifier; anything else is taken as an extended 29-bit one.
        const bool standard = row.text(Col::Type).trimmed().toUpper() == QLatin1String("2.0A (11 BITS)");
        // E.g. 0x7FF passes for a 2.0A frame while 0x800 fails with t + 1; any other type allows
        // up to 0x1FFFFFFF and fails beyond that with t + 2.
        if (!within(row.number(Col::Cob_Id), 0, standard ? 0x7FF : 0x1FFFFFFF))
            return failAt(r, standard ? t + 1 : t + 2);
        // Dimension outside 1 .. 8 fails with t + 3.
        if (!within(row.number(Col::Dimension), 1, 8))
            return failAt(r, t + 3);
        // Zero is accepted for the time; a value outside 0 .. 10000000 fails with t + 4.
        if (!within(row.number(timeColumn), 0, 10000000))
            return failAt(r, t + 4);
        return std::nullopt;
    });
}

} // namespace

const TableFamily::Member &receive()
{
    // Built on the first call and shared by every later one; the send member follows the same
    // layout with its own numbers.
    static const TableFamily::Member member{
        .className = L("TFCAN_Rec_Frames"),
        .objectName = L("FCAN_Rec_Frames"),
        .file = ConfigFile::CanRecFrames,
        .root = L("PROFINET_to_Receive_CAN"),
        .texts = {.caption = 296,
                  .subtitle = 297,
                  .ok = 298,
                  .cancel = 299,
                  .deleteRow = 300,
                  .insertRow = 301,
                  .errorRow = 308,
                  .deleteQuestion = 314},
        .clientWidth = 620,
        .clientHeight = 400,
        .tables = {{.section = L("Receive_Frames"),
                    .rows = Rows,
                    .gridName = L("sga"),
                    .columns = {rowNumber(302), text(303, L("Cob_Id"), 90),
                                list(304, L("Type"), typeItems(), 120), text(305, L("Dimension"), 76),
                                text(306, L("TimeOut"), 76), text(307, L("Mnemonic"), 200)},
                    .check = checkFrames(309, ReceiveCol::TimeOut)}},
    };
    return member;
}

const TableFamily::Member &send()
{
    static const TableFamily::Member member{
        .className = L("TFCAN_Send_Frame"),
        .objectName = L("FCAN_Send_Frame"),
        .file = ConfigFile::CanSendFrames,
        .root = L("PROFINET_to_Send_CAN"),
        .texts = {.caption = 315,
                  .subtitle = 316,
                  .ok = 317,
                  .cancel = 318,
                  .deleteRow = 319,
                  .insertRow = 320,
                  .errorRow = 328,
                  .deleteQuestion = 334},
        .clientWidth = 740,
        .clientHeight = 400,
        .tables = {{.section = L("Send_Frames"),
                    .rows = Rows,
                    .gridName = L("sga"),
                    .columns = {rowNumber(321), text(322, L("Cob_Id"), 90),
                                list(323, L("Type"), typeItems(), 120), text(324, L("Dimension"), 76),
                                list(325, L("Send_Type"),
                                     {QStringLiteral("On Data Change"), QStringLiteral("On Timer")}, 120),
                                text(326, L("Timer_Send"), 80), text(327, L("Mnemonic"), 200)},
                    .check = checkFrames(329, SendCol::Timer_Send)}},
    };
    return member;
}

} // namespace CanFrames
