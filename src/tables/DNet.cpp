/*
 * Describes the DeviceNet node grid for the table family: 64 rows with ID, input and output byte
 * counts, two reset check boxes and a mnemonic, with each caption and button text given by number.
 * The row check tests the ID against 0..63 and both counts against 0..65535.
 */
#include "tables/DNet.h"

#include "tables/MemberParts.h"

namespace DNet {

namespace {

using namespace MemberParts;
using L = QLatin1StringView;

} // namespace

const TableFamily::Member &description()
{
    // Built once, on the first call; every caller gets a reference to this same object.
    static const TableFamily::Member member{
        .className = L("TFDNet"),
        .objectName = L("FDNet"),
        .file = ConfigFile::DNet,
        .root = L("DNET_Net"),
        .texts = {.caption = 546,
                  .subtitle = 547,
                  .ok = 548,
                  .cancel = 549,
                  .deleteRow = 550,
                  .insertRow = 551,
                  .errorRow = 557,
                  .deleteQuestion = 561},
        .clientWidth = 720,
        .clientHeight = 400,
        .tables = {{.rows = Rows,
                    .gridName = L("ASG"),
                    .columns = {rowNumber(552), text(553, L("ID"), 60), text(554, L("NB_IN"), 90),
                                text(555, L("NB_OUT"), 90),
                                checkBox(955, L("Reset_DeviceNet"), 130, cleared()),
                                checkBox(956, L("Reset_PROFINET"), 130, cleared()),
                                text(556, L("Mnemonic"), 150)},
                    .check = eachRow([](const CheckInput &input, int r) -> std::optional<CheckFailure> {
                        const RowCells row = input.row(r);
                        // The checks run in column order and stop at the first that fails, so a
                        // row with both a bad ID and a bad NB_IN reports only text 558.
                        if (!within(row.number(Col::ID), 0, 63))
                            return failAt(r, 558);
                        if (!within(row.number(Col::NB_IN), 0, 65535))
                            return failAt(r, 559);
                        if (!within(row.number(Col::NB_OUT), 0, 65535))
                            return failAt(r, 560);
                        return std::nullopt;
                    })}},
    };
    return member;
}

} // namespace DNet
