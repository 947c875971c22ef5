/*
 * Builds the table views of the grid editors and wires their conveniences. makeGridView creates a
 * view, sets the model, then takes column widths, hidden columns and cell editors from the model's
 * column descriptions. installGridConveniences adds a key filter that routes presses through
 * Grid_Enter_Key and a header connection to Grid_Title_Double_Click; both read the Comon flags by
 * reference at each event. Paste_Grid_Row turns the result of checkPaste into a message or a
 * question before pasteRow runs.
 */
#include "tables/ui/GridHelpers.h"

#include "tables/GridRows.h"
#include "texts/UComon.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <QTableView>

namespace {

// The first visible data column after `after`, or -1.
int nextVisibleColumn(const QTableView *grid, int after)
{
    // Starts at column 1 at the earliest, so the row-number column is never chosen. With four
    // columns and column 2 hidden, after = 1 returns 3; with column 3 hidden too it returns -1.
    for (int c = qMax(after + 1, 1); c < grid->model()->columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            return c;
    return -1;
}

// Parented to the grid, so it is deleted with it; `state_` is a reference, so the Comon must
// outlive the grid.
class GridKeyFilter final : public QObject {
public:
    GridKeyFilter(QTableView *grid, const Comon &state) : QObject(grid), grid_(grid), state_(state) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == grid_ && event->type() == QEvent::KeyPress) {
            int key = static_cast<QKeyEvent *>(event)->key();
            Grid_Enter_Key(grid_, key, state_.JumpFieldTables);
            // Grid_Enter_Key sets the key to 0 only when it handled Enter; returning true then
            // keeps the press from the view, so the view's own handling of Enter does not run.
            if (key == 0)
                return true;
        }
        // Other keys and other watched objects go on to the default filter, which does not stop
        // them.
        return QObject::eventFilter(watched, event);
    }

private:
    QTableView *grid_;
    const Comon &state_;
};

// Looks up the column description in the model at every call, so column editors follow the model's
// current columns; non-list columns fall back to the default editor.
class ColumnEditorDelegate final : public QStyledItemDelegate {
public:
    ColumnEditorDelegate(const GridModel &model, QObject *parent) : QStyledItemDelegate(parent), model_(model)
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        if (!isList(index))
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto *list = new QComboBox(parent);
        // Not editable, so only one of the listed items can be chosen.
        list->setEditable(false);
        list->addItems(model_.column(index.column()).items);
        return list;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // An exact match; a cell text that is none of the items gives index -1, leaving the
        // drop-down with no selection.
        if (auto *list = qobject_cast<QComboBox *>(editor); list && isList(index))
            list->setCurrentIndex(list->findText(index.data(Qt::EditRole).toString(), Qt::MatchExactly));
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *list = qobject_cast<QComboBox *>(editor); list && isList(index)) {
            // Nothing chosen (a text from a file that is none of the items) leaves the cell as it was.
            if (list->currentIndex() >= 0)
                model->setData(index, list->currentText(), Qt::EditRole);
        } else {
            QStyledItemDelegate::setModelData(editor, model, index);
        }
    }

private:
    bool isList(const QModelIndex &index) const
    {
        // The bounds check keeps model_.column from being asked for an index outside the column
        // descriptions.
        return index.column() >= 0 && index.column() < model_.columnCount() &&
               model_.column(index.column()).editor == GridColumn::Editor::List;
    }

    const GridModel &model_;
};

} // namespace

QTableView *makeGridView(QWidget *parent, const char *objectName, GridModel *model)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(QLatin1String(objectName));
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->setModel(model);
    // The layout and the delegate both read the model's columns, so they follow setModel.
    applyColumnLayout(grid, *model);
    installColumnEditors(grid, *model);
    return grid;
}

void installColumnEditors(QTableView *grid, const GridModel &model)
{
    grid->setItemDelegate(new ColumnEditorDelegate(model, grid));
}

void applyColumnLayout(QTableView *grid, const GridModel &model)
{
    // Hidden again here so a view not built by makeGridView gets the same layout.
    grid->verticalHeader()->hide();
    for (int c = 0; c < model.columnCount(); ++c) {
        grid->setColumnWidth(c, model.column(c).width);
        grid->setColumnHidden(c, model.column(c).hidden);
    }
}

bool Paste_Grid_Row(QObject *owner, Messages &messages, const TextTable &texts, GridModel &grid, int row,
                    const QStringList &RowClipboard, bool fromThisGrid)
{
    // Only Free and a confirmed RowInUse fall through to pasteRow; the other outcomes return false
    // with the grid unchanged.
    switch (checkPaste(grid, row, RowClipboard, fromThisGrid)) {
    case PasteCheck::NotCopiedHere:
        messages.error(owner, texts[1102]);
        return false;
    case PasteCheck::BadCopy:
        messages.error(owner, texts[1101]);
        return false;
    case PasteCheck::RowInUse:
        if (!messages.question(owner, texts[1100], Messages::QuestionIcon::Confirmation))
            return false;
        break;
    case PasteCheck::Free:
        break;
    }
    pasteRow(grid, row, RowClipboard);
    return true;
}

void Grid_Enter_Key(QTableView *grid, int &key, bool JumpFieldTables)
{
    // With the flag off, another key or no model, `key` stays as it was, so the filter passes the
    // press on.
    if (!JumpFieldTables || (key != Qt::Key_Return && key != Qt::Key_Enter) || !grid->model())
        return;
    const QModelIndex current = grid->currentIndex();
    // No current cell, or the row-number column: nothing moves, yet the key is still swallowed
    // below.
    if (current.isValid() && current.column() >= 1) {
        const QAbstractItemModel *model = grid->model();
        const int right = nextVisibleColumn(grid, current.column());
        const int first = nextVisibleColumn(grid, 0);
        // Wraps to row 0 after the last row: with 3 rows and the current cell in the last visible
        // column of row 2, row 3 equals rowCount, so the cell goes to row 0 in the first visible
        // data column.
        if (right >= 0)
            grid->setCurrentIndex(model->index(current.row(), right));
        else if (first >= 0)
            grid->setCurrentIndex(
                model->index(current.row() + 1 < model->rowCount() ? current.row() + 1 : 0, first));
    }
    key = 0;
}

void Grid_Title_Double_Click(QTableView *grid, int column, bool DoubleClickAutoSize)
{
    // A negative column (no section) is ignored.
    if (DoubleClickAutoSize && column >= 0)
        grid->resizeColumnToContents(column);
}

void installGridConveniences(QTableView *grid, const Comon &state)
{
    // The grid as connection context ends the connection when the grid is destroyed.
    grid->installEventFilter(new GridKeyFilter(grid, state));
    QObject::connect(
        grid->horizontalHeader(), &QHeaderView::sectionDoubleClicked, grid,
        [grid, &state](int column) { Grid_Title_Double_Click(grid, column, state.DoubleClickAutoSize); });
}
