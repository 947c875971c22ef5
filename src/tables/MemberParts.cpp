/*
 * Builds a whole-table check from a per-row check, and checks CANopen address bytes against a
 * data-area limit.
 */
#include "tables/MemberParts.h"

namespace MemberParts {

TableFamily::TableCheck eachRow(RowCheck check)
{
    // It stops at the first row whose check fails, and rows after it are not checked.
    return [check = std::move(check)](const CheckInput &input) -> std::optional<CheckFailure> {
        for (int r = 0; r < input.usedRows; ++r)
            if (std::optional<CheckFailure> failure = check(input, r))
                return failure;
        return std::nullopt;
    };
}

std::optional<CheckFailure> checkAddressBytes(const RowCells &row, int firstColumn, int count, qint32 limit,
                                              int firstText)
{
    for (int k = 0; k < count; ++k)
        if (!within(row.number(firstColumn + k), 0, qint64(limit) - 1))
            return failAt(row.row(), firstText + k, QString::number(qint64(limit) - 1));
    return std::nullopt;
}

} // namespace MemberParts
