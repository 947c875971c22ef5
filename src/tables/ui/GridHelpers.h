#pragma once

// The grid helpers that need a view or a message box: paste with its questions, the Enter-key jump and
// the title double-click auto-size, and the wiring of the last two to a table view.

#include "platform/Seams.h"
#include "tables/GridModel.h"

class QTableView;
class QWidget;
struct Comon;

// Column widths and hidden columns from the model's column descriptions; the row numbers are column 0,
// so the view's own row header is hidden.
void applyColumnLayout(QTableView *grid, const GridModel &model);

// A table view of `model` as every grid editor has it: no row header (set before the model, so that 1024
// rows cost nothing to lay out), 20-pixel rows, the column layout and the cell editors of the column
// descriptions.
QTableView *makeGridView(QWidget *parent, const char *objectName, GridModel *model);

// Cell editors from the column descriptions: a list column edits with a drop-down that offers only its
// items (read when the editor opens, so a list changed per showing counts); text columns with a line edit.
void installColumnEditors(QTableView *grid, const GridModel &model);

// Pastes RowClipboard into `row` after the checks: no copy from this grid gives text 1102, a clipboard of
// the wrong size text 1101 (error messages), a row already in use asks text 1100 and pastes only on Yes.
// True when the row was pasted.
bool Paste_Grid_Row(QObject *owner, Messages &messages, const TextTable &texts, GridModel &grid, int row,
                    const QStringList &RowClipboard, bool fromThisGrid);

// With JumpFieldTables on, Enter (Return or the keypad's Enter) moves the current cell to the next
// visible data column, or to the first data column of the next row (of the first row after the last), and
// is swallowed: `key` becomes 0, also when the current cell is a fixed one and does not move.
void Grid_Enter_Key(QTableView *grid, int &key, bool JumpFieldTables);

// A double click on the title of `column`: with DoubleClickAutoSize on, the column takes the width of its
// contents.
void Grid_Title_Double_Click(QTableView *grid, int column, bool DoubleClickAutoSize);

// Runs the two helpers above on the view's key presses and title double clicks, reading the flags at the
// moment of the event, so a change in the Options dialog counts at once.
void installGridConveniences(QTableView *grid, const Comon &state);
