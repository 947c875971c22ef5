/*
 * Describes the DMX default-value grid for the table family: a channel number column, a default
 * value and a mnemonic, with one row per channel, the row count coming from the PROFINET_NB_IN
 * limit. The row check requires each default value to be within 0..255.
 */
#include "tables/DmxDefVal.h"

#include "tables/MemberParts.h"

namespace DmxDefVal {

namespace {

using namespace MemberParts;
using L = QLatin1StringView;

} // namespace

const TableFamily::Member &description()
{
    // A missing Default_Value cell reads as "0", and the column's resetText is "0" as well.
    GridColumn defaultValue = text(946, L("Default_Value"), 110, WhenMissing::value(QStringLiteral("0")));
    defaultValue.resetText = QStringLiteral("0");
    static const TableFamily::Member member{
        .className = L("TFDMXDefVal"),
        .objectName = L("FDMXDefVal"),
        .file = ConfigFile::DmxDefVal,
        .root = L("DMX_Default_Values"),
        .texts = {.caption = 941, .subtitle = 942, .ok = 943, .cancel = 944, .errorRow = 948},
        .clientWidth = 480,
        .clientHeight = 480,
        // One row per channel: a count that is no number, not positive or beyond any data area is the
        // default universe of 512 channels.
        .limits = {{QLatin1StringView("PROFINET_NB_IN"), DefaultChannels, 1, 1440}},
        .tables = {{.rowElement = L("Row"),
                    .rowsLimit = 0,
                    .keyColumn = TableFamily::NoKey,
                    .gridName = L("ACG_DMX_Def_Val"),
                    .columns = {rowNumber(945, 70), defaultValue, text(947, L("Mnemonic"), 220, emptyCell())},
                    .check = eachRow([](const CheckInput &input, int r) -> std::optional<CheckFailure> {
                        // A DMX value is one byte, so anything outside 0..255 fails the row with
                        // text 949.
                        if (!within(input.row(r).number(Col::Default_Value), 0, 255))
                            return failAt(r, 949);
                        return std::nullopt;
                    })}},
    };
    return member;
}

} // namespace DmxDefVal
