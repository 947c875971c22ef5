#pragma once

// Row operations of the table editors on their grid model. Rows are model rows (0 is the grid's first
// data row); only the data cells (columns 1 and up) move, column 0 keeps its numbering, and the number of
// rows never changes. A row outside the grid leaves everything as it is.

#include "tables/GridModel.h"

#include <QStringList>

// The rows below `row` move up by one; the last row becomes empty.
void Delete_Grid_Row(int row, GridModel &grid);
// `row` and the rows below move down by one (the last row's data is lost); `row` becomes empty.
void Insert_Grid_Row(int row, GridModel &grid);
// RowClipboard := the data cells of `row`, in column order.
void Copy_Grid_Row(const GridModel &grid, int row, QStringList &RowClipboard);

// Whether a paste into `row` may go ahead, in the order the checks are made.
enum class PasteCheck {
    NotCopiedHere, // the clipboard holds no row copied from this grid
    BadCopy,       // the clipboard does not hold one text per data column
    RowInUse,      // the row holds text outside its check-box columns: ask before overwriting
    Free,
};
PasteCheck checkPaste(const GridModel &grid, int row, const QStringList &RowClipboard, bool fromThisGrid);
// Every data cell of `row` (check-box columns included) := its clipboard entry.
void pasteRow(GridModel &grid, int row, const QStringList &RowClipboard);
