/*
 * A table model over a list of column definitions and one string list per row. Rows start empty
 * and grow to the full column count only when a cell is first written, while reads outside a row's
 * stored cells give empty text. A check-box column stores the Ticked or Cleared text and shows it
 * only through CheckStateRole, the row-number column cannot be edited, and the vertical header
 * numbers rows from 1. applyTexts fills the header texts from the text table, setDataCells writes
 * blocks of rows with one signal, and resize and clear reset the model.
 */
#include "tables/GridModel.h"

bool GridModel::holds(const QModelIndex &index) const
{
    // Not checkIndex(): views and testers ask about invalid indexes on purpose, and get nothing back.
    return index.isValid() && index.model() == this && index.row() < cells_.size() &&
           index.column() < columns_.size();
}

// headers_ starts as one empty text per column until applyTexts fills it, and a negative row count
// gives no rows.
GridModel::GridModel(QList<GridColumn> columns, int rows, QObject *parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)), headers_(columns_.size()),
      cells_(qMax(rows, 0))
{
}

void GridModel::setColumnItems(int column, const QStringList &items)
{
    // An index out of range is ignored.
    if (column >= 0 && column < columns_.size())
        columns_[column].items = items;
}

void GridModel::applyTexts(const TextTable &texts)
{
    // A negative headerText means the column has no header text.
    for (qsizetype c = 0; c < columns_.size(); ++c)
        headers_[c] = columns_[c].headerText >= 0 ? texts[columns_[c].headerText] : QString();
    if (!columns_.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(columns_.size()) - 1);
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    // The model is flat, so a valid parent has no children.
    return parent.isValid() ? 0 : int(cells_.size());
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!holds(index))
        return {};
    const bool checkBox = columns_[index.column()].editor == GridColumn::Editor::CheckBox;
    const QString text = cell(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        // A check-box cell shows its mark, not its text.
        return checkBox ? QVariant() : QVariant(text);
    case Qt::EditRole:
        return text;
    case Qt::CheckStateRole:
        if (checkBox)
            return text == Ticked ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        return {};
    }
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!holds(index))
        return false;
    const GridColumn::Editor editor = columns_[index.column()].editor;
    // Row numbers cannot be edited in any role.
    if (editor == GridColumn::Editor::RowNumber)
        return false;
    if (role == Qt::CheckStateRole) {
        if (editor != GridColumn::Editor::CheckBox)
            return false;
        // The check state is stored as text, so cell() and dataCells() read the mark like any
        // other value.
        setCell(index.row(), index.column(),
                value.value<Qt::CheckState>() == Qt::Checked ? QString(Ticked) : QString(Cleared));
        return true;
    }
    if (role != Qt::EditRole)
        return false;
    setCell(index.row(), index.column(), value.toString());
    return true;
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!holds(index))
        return Qt::NoItemFlags;
    switch (columns_[index.column()].editor) {
    case GridColumn::Editor::RowNumber:
        return Qt::ItemIsEnabled;
    case GridColumn::Editor::CheckBox:
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    case GridColumn::Editor::Text:
    case GridColumn::Editor::List:
        break;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < headers_.size() ? QVariant(headers_[section]) : QVariant();
    // Vertical headers count rows from 1, so row 0 shows 1.
    return section >= 0 && section < cells_.size() ? QVariant(section + 1) : QVariant();
}

QString GridModel::cell(int row, int column) const
{
    if (row < 0 || row >= cells_.size() || column < 0 || column >= columns_.size())
        return {};
    // value() gives empty text for a cell beyond the row's stored length, such as any cell of a
    // row never written.
    return cells_[row].value(column);
}

void GridModel::setCell(int row, int column, const QString &text)
{
    if (row < 0 || row >= cells_.size() || column < 0 || column >= columns_.size())
        return;
    QStringList &cells = cells_[row];
    // Writing the same text emits nothing, and writing empty text into an empty row leaves it
    // unallocated.
    if (cells.value(column) == text)
        return;
    // On its first write a row grows to the full width, so the index below is within it.
    if (cells.size() < columns_.size())
        cells.resize(columns_.size());
    cells[column] = text;
    const QModelIndex changed = index(row, column);
    emit dataChanged(changed, changed);
}

QStringList GridModel::dataCells(int row) const
{
    QStringList texts;
    // Column 0 (the row number) is left out, so a grid of three columns gives two texts per row.
    texts.reserve(columns_.size() - 1);
    for (int c = 1; c < columns_.size(); ++c)
        texts.append(cell(row, c));
    return texts;
}

void GridModel::setDataCells(int firstRow, const QList<QStringList> &rows)
{
    // At least one column besides the row number is needed.
    if (firstRow < 0 || firstRow >= cells_.size() || rows.isEmpty() || columns_.size() < 2)
        return;
    // Rows past the end of the grid are dropped: with 64 rows, firstRow 62 and 5 given rows,
    // writing stops at row 63.
    const int lastRow = int(qMin<qsizetype>(firstRow + rows.size(), cells_.size())) - 1;
    for (int r = firstRow; r <= lastRow; ++r) {
        const QStringList &texts = rows[r - firstRow];
        QStringList &cells = cells_[r];
        const QString number = cells.value(0);
        // A stored row number counts as text, so such a row keeps its full width even when every
        // data cell is empty.
        bool anyText = !number.isEmpty();
        for (const QString &text : texts)
            anyText = anyText || !text.isEmpty();
        if (!anyText) {
            cells.clear(); // an empty row goes back to costing nothing
            continue;
        }
        cells.resize(columns_.size());
        for (int c = 1; c < columns_.size(); ++c)
            cells[c] = texts.value(c - 1);
    }
    // A single signal covers the whole written block, from column 1 to the last column.
    emit dataChanged(index(firstRow, 1), index(lastRow, int(columns_.size()) - 1));
}

void GridModel::clear()
{
    // A reset rather than per-cell signals, because every row may change; the row count stays the
    // same.
    beginResetModel();
    for (QStringList &cells : cells_)
        cells.clear();
    endResetModel();
}

void GridModel::resize(int rows)
{
    // Resizing throws away every cell, not only the rows beyond the new count.
    beginResetModel();
    cells_.clear();
    cells_.resize(qMax(rows, 0));
    endResetModel();
}
