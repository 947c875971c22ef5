#include "tables/ui/GridHelpers.h"

#include "tables/GridRows.h"
#include "texts/UComon.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>

namespace {

// The first visible data column after `after`, or -1.
int nextVisibleColumn(const QTableView *grid, int after)
{
    for (int c = qMax(after + 1, 1); c < grid->model()->columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            return c;
    return -1;
}

class GridKeyFilter final : public QObject {
public:
    GridKeyFilter(QTableView *grid, const Comon &state) : QObject(grid), grid_(grid), state_(state) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == grid_ && event->type() == QEvent::KeyPress) {
            int key = static_cast<QKeyEvent *>(event)->key();
            Grid_Enter_Key(grid_, key, state_.JumpFieldTables);
            if (key == 0)
                return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QTableView *grid_;
    const Comon &state_;
};

} // namespace

void applyColumnLayout(QTableView *grid, const GridModel &model)
{
    grid->verticalHeader()->hide();
    for (int c = 0; c < model.columnCount(); ++c) {
        grid->setColumnWidth(c, model.column(c).width);
        grid->setColumnHidden(c, model.column(c).hidden);
    }
}

bool Paste_Grid_Row(QObject *owner, Messages &messages, const TextTable &texts, GridModel &grid, int row,
                    const QStringList &RowClipboard, bool fromThisGrid)
{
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
    if (!JumpFieldTables || (key != Qt::Key_Return && key != Qt::Key_Enter) || !grid->model())
        return;
    const QModelIndex current = grid->currentIndex();
    if (current.isValid() && current.column() >= 1) {
        const QAbstractItemModel *model = grid->model();
        const int right = nextVisibleColumn(grid, current.column());
        const int first = nextVisibleColumn(grid, 0);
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
    if (DoubleClickAutoSize && column >= 0)
        grid->resizeColumnToContents(column);
}

void installGridConveniences(QTableView *grid, const Comon &state)
{
    grid->installEventFilter(new GridKeyFilter(grid, state));
    QObject::connect(
        grid->horizontalHeader(), &QHeaderView::sectionDoubleClicked, grid,
        [grid, &state](int column) { Grid_Title_Double_Click(grid, column, state.DoubleClickAutoSize); });
}
