#pragma once

// The one grid model of every table editor: N numbered rows of text cells, described column by column.
//
// Model rows 0 .. N-1 are the grid's data rows 1 .. N; the grid's title row is the horizontal header.
// Model column 0 is the grid's fixed first column (the row numbers, set by the editor, never by the user
// or by the row helpers); columns 1 and up are the data columns.

#include "texts/ULanguage.h"

#include <QAbstractTableModel>
#include <QLatin1StringView>
#include <QList>
#include <QStringList>

#include <functional>

// What loading a row element that lacks a column's attribute gives: a failed (incomplete) load, or a text
// such as "N" for check boxes added after files were written, an empty cell, or "0".
struct WhenMissing {
    bool fails = true;
    QString text;

    static WhenMissing error() { return {}; }
    static WhenMissing value(const QString &text) { return {false, text}; }
};

struct GridColumn {
    enum class Editor {
        RowNumber, // the fixed first column
        Text,
        List,     // only one of `items` can be chosen
        CheckBox, // "Y" when ticked, "N" when cleared, empty while untouched
    };
    Editor editor = Editor::Text;
    int headerText = -1; // index of the caption in the text table; -1 for none
    int width = 64;      // pixels
    bool hidden = false; // hidden when the editor is created (still loaded, stored, copied and pasted)
    QStringList items;
    // The file side, for the table editors: the row element's attribute that keeps the column (empty:
    // neither loaded nor saved), and what a row element without it gives.
    QLatin1StringView attribute;
    WhenMissing missing;
    // What every row holds in this column after the reset of a showing ("0", "Y"); empty for most.
    QString resetText;
    // List items that depend on the showing (the positions 0 .. NByte - 1 of a data area), made from the
    // limits read when the editor is shown; when set, they replace `items` at every showing.
    std::function<QStringList(const QList<qint32> &limits)> itemsAtShowing;
};

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr QLatin1StringView Ticked{"Y"};
    static constexpr QLatin1StringView Cleared{"N"};

    GridModel(QList<GridColumn> columns, int rows, QObject *parent = nullptr);

    const QList<GridColumn> &columns() const { return columns_; }
    const GridColumn &column(int index) const { return columns_.at(index); }
    // The choices of a list column, for lists that depend on the showing (data-area positions).
    void setColumnItems(int column, const QStringList &items);
    // The header captions from the table's texts; again after a language change.
    void applyTexts(const TextTable &texts);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Cell texts; a position outside the grid reads empty and is not written.
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString &text);
    // The data cells (columns 1 and up) of a row, in column order.
    QStringList dataCells(int row) const;
    // Replaces the data cells of rows `firstRow` on, one list per row (missing texts become empty), in one
    // change notification. Column 0 is left alone.
    void setDataCells(int firstRow, const QList<QStringList> &rows);
    // Every cell empty, column 0 included.
    void clear();
    // A grid whose row count depends on the showing (one row per DMX channel): `rows` rows afterwards,
    // every cell empty.
    void resize(int rows);

private:
    bool holds(const QModelIndex &index) const;

    QList<GridColumn> columns_;
    QStringList headers_;
    // One list per row, empty until the row holds a text: a 512-row table of empty rows costs nothing.
    QList<QStringList> cells_;
};
