#pragma once

// Small pieces the family's member descriptions are written with: the column kinds as one-liners, a
// table check made of a per-row check, and the data-area limits read from ParGen.xml.

#include "tables/TableFamily.h"

#include <QLatin1StringView>
#include <QStringList>

namespace MemberParts {

using Editor = GridColumn::Editor;
using TableFamily::CheckFailure;
using TableFamily::CheckInput;
using TableFamily::RowCells;
using TableFamily::within;

inline GridColumn rowNumber(int header, int width = 34)
{
    return {.editor = Editor::RowNumber, .headerText = header, .width = width};
}
// A text cell; `missing` is what a row element without the attribute gives (by default: the load is
// incomplete).
inline GridColumn text(int header, QLatin1StringView attribute, int width = 64,
                       WhenMissing missing = WhenMissing::error())
{
    return {.editor = Editor::Text,
            .headerText = header,
            .width = width,
            .attribute = attribute,
            .missing = missing};
}
inline GridColumn list(int header, QLatin1StringView attribute, QStringList items, int width = 64,
                       WhenMissing missing = WhenMissing::error())
{
    return {.editor = Editor::List,
            .headerText = header,
            .width = width,
            .items = std::move(items),
            .attribute = attribute,
            .missing = missing};
}
inline GridColumn checkBox(int header, QLatin1StringView attribute, int width = 64,
                           WhenMissing missing = WhenMissing::error())
{
    return {.editor = Editor::CheckBox,
            .headerText = header,
            .width = width,
            .attribute = attribute,
            .missing = missing};
}
// Check boxes added to a format after files were written: a row without one reads as cleared.
inline WhenMissing cleared()
{
    return WhenMissing::value(QString(GridModel::Cleared));
}
inline WhenMissing emptyCell()
{
    return WhenMissing::value(QString());
}

// A row check: the failure of row r (a model row), or nullopt.
using RowCheck = std::function<std::optional<CheckFailure>(const CheckInput &, int r)>;
// The table check that runs `check` over the used rows in order and stops at the first failure.
TableFamily::TableCheck eachRow(RowCheck check);

inline CheckFailure failAt(int r, int text, QString suffix = {})
{
    return {r, text, std::move(suffix)};
}

// Size of a PROFINET data area as read from ParGen.xml. A size beyond what any gateway of the family has
// counts as no size: it would only make lists and tables of absurd length.
inline TableFamily::Limit dataArea(const char *parGenKey, qint32 fallback)
{
    return {QLatin1StringView(parGenKey), fallback, 0, 65535};
}

// The address bytes of the CANopen maps: bytes 1 .. count, columns firstColumn on, each in
// 0 .. limit - 1, else text firstText + k - 1 followed by limit - 1.
std::optional<CheckFailure> checkAddressBytes(const RowCells &row, int firstColumn, int count, qint32 limit,
                                              int firstText);

} // namespace MemberParts
