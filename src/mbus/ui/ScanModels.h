#pragma once

// The models behind the Scan & Decode window's views, over the window's own copies of the meters the
// scanner found: the meter tree (wired, and one wireless meter at a time), the wireless grid and the
// progress lines. The scanner never sees these copies; check states live here, not in the views.

#include "mbus/MBusTypes.h"

#include <QAbstractItemModel>
#include <QAbstractTableModel>
#include <QIcon>
#include <QLocale>
#include <QStyledItemDelegate>

// Meters, their records and twelve detail lines per record. Meters and records carry a check box,
// initially as given; a check changes only its own node (no tri-state). Detail lines are texts made when
// the view asks for them, so a large scan costs one node per meter and record.
class MeterTreeModel final : public QAbstractItemModel {
    Q_OBJECT
public:
    struct Meter {
        QString text;
        bool checked = true;
        QList<TVariable_MBus> records; // a record's check is its Enable
    };

    explicit MeterTreeModel(QObject *parent = nullptr);

    void setMeters(QList<Meter> meters);
    void clear() { setMeters({}); }
    int meterCount() const { return int(meters_.size()); }
    const Meter &meter(int index) const { return meters_.at(index); }
    bool meterChecked(int index) const { return meters_.at(index).checked; }
    bool recordChecked(int meter, int record) const { return meters_.at(meter).records.at(record).Enable; }

    // Depth of a node: 0 meter, 1 record, 2 detail line.
    static int level(const QModelIndex &index);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    // A check box changed: `record` is -1 for the meter's own box.
    void checkChanged(int meter, int record, bool checked);

private:
    QList<Meter> meters_;
    QIcon levelIcons_[3];
};

// The wireless grid: one row per meter heard, in the order the scanner numbered them, plus an empty row
// while none was heard; the title row is the header. Rows of meters are light red when the meter is
// encrypted, light green otherwise; the last column shows a closed or an open lock.
class WirelessGridModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    static inline const QColor EncryptedColour{255, 187, 185};
    static inline const QColor PlainColour{168, 255, 168};

    explicit WirelessGridModel(QObject *parent = nullptr);

    // Shows the scanner's newest copy of meter `index`; the window's checks on an earlier copy stay.
    void setMeter(int index, const TSlave_wMBus &meter);
    void clear();
    // The meter in data row `row` (0 = first data row), or nullptr for an empty row.
    const TSlave_wMBus *meter(int row) const;
    TSlave_wMBus *meter(int row);
    int meterCount() const;
    QList<TSlave_wMBus> meters() const;
    void setLocale(const QLocale &locale) { locale_ = locale; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<std::optional<TSlave_wMBus>> rows_;
    QLocale locale_;
    QIcon locked_;
    QIcon open_;
};

// Progress lines: a found address in blue; a line with "[NOT FOUND]" in red, the address in the first
// 70 pixels and the mark after them.
class ProgressLineDelegate final : public QStyledItemDelegate {
public:
    static inline const QColor FoundColour{Qt::blue};
    static inline const QColor NotFoundColour{Qt::red};
    static constexpr int HeadWidth = 70;

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};
