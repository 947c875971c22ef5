/*
 * Row moves for the table editors, each done by rebuilding the data cells of the affected rows and
 * writing them back with one setDataCells call, so the grid sends one change notification per
 * operation. checkPaste is meant to run before pasteRow: its outcome decides whether the paste
 * goes ahead, and RowInUse asks first.
 */
#include "tables/GridRows.h"

void Delete_Grid_Row(int row, GridModel &grid)
{
    const int rows = grid.rowCount();
    if (row < 0 || row >= rows)
        return;
    // Exactly rows - row lists are written from `row` down. With 62 rows and row 60, the lists are
    // row 61's cells and then an empty list, so row 61 ends empty.
    QList<QStringList> moved;
    moved.reserve(rows - row);
    for (int r = row + 1; r < rows; ++r)
        moved.append(grid.dataCells(r));
    moved.append(QStringList());
    grid.setDataCells(row, moved);
}

void Insert_Grid_Row(int row, GridModel &grid)
{
    const int rows = grid.rowCount();
    if (row < 0 || row >= rows)
        return;
    // With 62 rows and row 60, the lists are an empty list and then row 60's cells. Row 61's old
    // data is not read, so it is lost.
    QList<QStringList> moved{QStringList()};
    moved.reserve(rows - row);
    for (int r = row; r < rows - 1; ++r)
        moved.append(grid.dataCells(r));
    grid.setDataCells(row, moved);
}

void Copy_Grid_Row(const GridModel &grid, int row, QStringList &RowClipboard)
{
    RowClipboard = grid.dataCells(row);
}

PasteCheck checkPaste(const GridModel &grid, int row, const QStringList &RowClipboard, bool fromThisGrid)
{
    if (!fromThisGrid)
        return PasteCheck::NotCopiedHere;
    // The clipboard must hold one text per data column. For example, a 9-column grid needs 8
    // texts.
    if (RowClipboard.size() != grid.columnCount() - 1)
        return PasteCheck::BadCopy;
    // A check box holds Y or N even in an unused row, so only other columns decide whether the row
    // is in use.
    for (int c = 1; c < grid.columnCount(); ++c)
        if (grid.column(c).editor != GridColumn::Editor::CheckBox &&
            !trimControls(grid.cell(row, c)).isEmpty())
            return PasteCheck::RowInUse;
    return PasteCheck::Free;
}

void pasteRow(GridModel &grid, int row, const QStringList &RowClipboard)
{
    // The paste is a one-element list, so only `row` is written.
    if (row >= 0 && row < grid.rowCount())
        grid.setDataCells(row, {RowClipboard});
}
