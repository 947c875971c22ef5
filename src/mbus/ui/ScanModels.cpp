/*
 * Provides the item models behind the scan window: a three-level tree of wired meters, their
 * records and each record's detail lines, a table of wireless meters, and a delegate that draws
 * progress lines in colour. The tree keeps its meters by value and knows each node only by an
 * internal id that encodes the parent's position, so index() and parent() compute each other
 * without pointers. setMeters replaces the tree in one reset. The grid keeps one optional slot per
 * scanner index, grows as higher indexes arrive and keeps the user's checks when a meter is
 * updated. Icons are drawn once into small pixmaps when a model is built.
 */
#include "mbus/ui/ScanModels.h"

#include "mbus/ScanView.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace {

// A node's internal id names its parent: 0 for a meter; meter + 1 for a record; for a detail line the
// flag bit with the meter and the record. Ids fit 32 bits so that the scheme holds on every platform:
// 32767 meters of 65535 records each, far beyond what a bus or a radio channel carries.
constexpr quintptr DetailFlag = 0x80000000u;
// Caps that setMeters enforces: the meter index goes into the 15 bits between the flag and the
// record's low 16 bits.
constexpr int MaxMeters = 0x7FFF;
constexpr int MaxRecords = 0xFFFF;

// A 12-pixel marker: a rounded square of 9 pixels or a circle of 7, filled with `fill` and
// outlined a shade darker.
QIcon dot(const QColor &fill, bool square)
{
    QPixmap pixmap(12, 12);
    // Cleared first, as a new pixmap's content is undefined.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(fill.darker(150));
    p.setBrush(fill);
    if (square)
        p.drawRoundedRect(QRectF(1.5, 1.5, 9, 9), 2, 2);
    else
        p.drawEllipse(QRectF(2.5, 2.5, 7, 7));
    return QIcon(pixmap);
}

// A 16-pixel padlock, red when closed and green when open, for the wireless grid's encryption
// column.
QIcon lock(bool closed)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor body = closed ? QColor(190, 50, 40) : QColor(50, 140, 70);
    p.setPen(QPen(body.darker(130), 1.6));
    p.setBrush(Qt::NoBrush);
    // The shackle: closed it enters the body on both sides, open it stands up on the right.
    if (closed)
        p.drawArc(QRectF(4.5, 1.5, 7, 9), 0, 180 * 16);
    else
        p.drawArc(QRectF(7.5, 0.5, 7, 9), 0, 180 * 16);
    p.setPen(body.darker(130));
    p.setBrush(body);
    // The body is drawn after the shackle and covers its lower ends.
    p.drawRoundedRect(QRectF(2.5, 7.5, 11, 7.5), 1.5, 1.5);
    return QIcon(pixmap);
}

} // namespace

// --- Meter tree -------------------------------------------------------------------------------------------

MeterTreeModel::MeterTreeModel(QObject *parent) : QAbstractItemModel(parent)
{
    // One icon per tree level (meters, records, detail lines); data() picks by level.
    levelIcons_[0] = dot(QColor(40, 100, 170), true);
    levelIcons_[1] = dot(QColor(50, 140, 70), false);
    levelIcons_[2] = dot(QColor(160, 160, 160), false);
}

void MeterTreeModel::setMeters(QList<Meter> meters)
{
    // A full reset: every index handed out before becomes invalid, since ids depend on row
    // positions.
    beginResetModel();
    meters_ = std::move(meters);
    // Longer lists are cut so that every row stays encodable; a meter with 70000 records keeps its
    // first 65535.
    if (meters_.size() > MaxMeters)
        meters_.resize(MaxMeters);
    for (Meter &m : meters_)
        if (m.records.size() > MaxRecords)
            m.records.resize(MaxRecords);
    endResetModel();
}

// Example: id 0 is a meter, id 3 a record of meter 2, and any id with the flag bit a detail line.
// An invalid index counts as level 0, which makes the root's children meters.
int MeterTreeModel::level(const QModelIndex &index)
{
    if (!index.isValid() || index.internalId() == 0)
        return 0;
    return (index.internalId() & DetailFlag) ? 2 : 1;
}

QModelIndex MeterTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column != 0 || row >= rowCount(parent))
        return {};
    if (!parent.isValid())
        return createIndex(row, 0, quintptr(0));
    switch (level(parent)) {
    case 0:
        // A record's id is its meter's row plus 1, so meter 0 gives 1 and never collides with the
        // meter id 0.
        return createIndex(row, 0, quintptr(parent.row()) + 1);
    case 1: {
        const quintptr meter = parent.internalId() - 1;
        // Example: record 5 of meter 2 (parent id 3) gives each of its detail rows the id
        // DetailFlag | 2<<16 | 5; the rows differ only by row number.
        return createIndex(row, 0, DetailFlag | (meter << 16) | quintptr(parent.row()));
    }
    default:
        return {};
    }
}

QModelIndex MeterTreeModel::parent(const QModelIndex &child) const
{
    switch (level(child)) {
    case 1:
        // The meter's row comes back from the record's id by undoing the +1.
        return createIndex(int(child.internalId() - 1), 0, quintptr(0));
    case 2: {
        const quintptr id = child.internalId() & ~DetailFlag;
        const int meter = int(id >> 16);
        // The parent record is rebuilt as a level-1 index: its row from the low 16 bits, its id
        // from the meter bits plus 1.
        return createIndex(int(id & 0xFFFF), 0, quintptr(meter) + 1);
    }
    default:
        return {};
    }
}

int MeterTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(meters_.size());
    // Only column 0 has children; it is the only column.
    if (parent.column() != 0)
        return 0;
    switch (level(parent)) {
    case 0:
        return int(meters_.at(parent.row()).records.size());
    case 1:
        // Every record has the same fixed number of detail lines.
        return ScanView::DetailLines;
    default:
        return 0;
    }
}

int MeterTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant MeterTreeModel::data(const QModelIndex &index, int role) const
{
    // Invalid indexes, and indexes of another model, give an empty value.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const int depth = level(index);
    if (role == Qt::DecorationRole)
        return levelIcons_[depth];
    if (role != Qt::DisplayRole && role != Qt::CheckStateRole)
        return {};
    if (depth == 0) {
        const Meter &m = meters_.at(index.row());
        if (role == Qt::CheckStateRole)
            return m.checked ? Qt::Checked : Qt::Unchecked;
        return m.text;
    }
    if (depth == 1) {
        const TVariable_MBus &record = meters_.at(int(index.internalId() - 1)).records.at(index.row());
        if (role == Qt::CheckStateRole)
            return record.Enable ? Qt::Checked : Qt::Unchecked;
        return ScanView::recordText(record);
    }
    // Detail lines have no check box; flags() does not make them checkable either.
    if (role == Qt::CheckStateRole)
        return {};
    const quintptr id = index.internalId() & ~DetailFlag;
    // The record is reached through the meter and record bits of the detail id; the index's row
    // picks the detail line.
    return ScanView::recordDetail(meters_.at(int(id >> 16)).records.at(int(id & 0xFFFF)), index.row());
}

bool MeterTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    // Any state but Checked, partial included, counts as unchecked.
    const bool checked = value.value<Qt::CheckState>() == Qt::Checked;
    const int depth = level(index);
    int meter = -1;
    int record = -1;
    if (depth == 0) {
        meter = index.row();
        meters_[meter].checked = checked;
    } else if (depth == 1) {
        meter = int(index.internalId() - 1);
        record = index.row();
        meters_[meter].records[record].Enable = checked;
    } else {
        return false;
    }
    emit dataChanged(index, index, {Qt::CheckStateRole});
    // Listeners learn which meter and record changed; record is -1 when the meter's own box
    // changed.
    emit checkChanged(meter, record, checked);
    return true;
}

Qt::ItemFlags MeterTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (level(index) < 2)
        f |= Qt::ItemIsUserCheckable;
    if (level(index) == 2)
        f |= Qt::ItemNeverHasChildren;
    return f;
}

// --- Wireless grid ----------------------------------------------------------------------------------------

WirelessGridModel::WirelessGridModel(QObject *parent)
    : QAbstractTableModel(parent), locked_(lock(true)), open_(lock(false))
{
}

void WirelessGridModel::setMeter(int index, const TSlave_wMBus &meter)
{
    if (index < 0)
        return;
    // rowCount is at least 1 even with no meters, so the placeholder row is not inserted again:
    // index 0 arriving first inserts nothing and only refreshes row 0, while index 3 arriving
    // first inserts rows 1 to 3.
    const int shownBefore = rowCount();
    if (index >= rows_.size()) {
        const int grownTo = index + 1;
        if (grownTo > shownBefore)
            beginInsertRows({}, shownBefore, grownTo - 1);
        // Skipped indexes become empty slots that show as blank rows.
        rows_.resize(grownTo);
        if (grownTo > shownBefore)
            endInsertRows();
    }
    std::optional<TSlave_wMBus> &row = rows_[index];
    TSlave_wMBus fresh = meter;
    if (row) {
        // The user's checks belong to the window: a newer telegram of the meter keeps them.
        fresh.Enable = row->Enable;
        for (qsizetype r = 0; r < fresh.List_Var.size() && r < row->List_Var.size(); ++r)
            fresh.List_Var[r].Enable = row->List_Var[r].Enable;
    }
    row = std::move(fresh);
    // The whole row is refreshed, across all WirelessColumns columns.
    emit dataChanged(this->index(index, 0), this->index(index, ScanView::WirelessColumns - 1));
}

void WirelessGridModel::clear()
{
    beginResetModel();
    rows_.clear();
    endResetModel();
}

const TSlave_wMBus *WirelessGridModel::meter(int row) const
{
    // Null for rows out of range and for empty slots, the placeholder row included.
    return row >= 0 && row < rows_.size() && rows_[row] ? &*rows_[row] : nullptr;
}

TSlave_wMBus *WirelessGridModel::meter(int row)
{
    return row >= 0 && row < rows_.size() && rows_[row] ? &*rows_[row] : nullptr;
}

int WirelessGridModel::meterCount() const
{
    return int(rows_.size());
}

QList<TSlave_wMBus> WirelessGridModel::meters() const
{
    QList<TSlave_wMBus> all;
    // Empty slots are skipped, so positions in this list need not match scanner indexes.
    for (const std::optional<TSlave_wMBus> &row : rows_)
        if (row)
            all.append(*row);
    return all;
}

int WirelessGridModel::rowCount(const QModelIndex &parent) const
{
    // One empty row is shown while there are no meters; data() returns nothing for it.
    return parent.isValid() ? 0 : std::max<int>(1, int(rows_.size()));
}

int WirelessGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ScanView::WirelessColumns;
}

QVariant WirelessGridModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const TSlave_wMBus *m = meter(index.row());
    if (!m)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // The cell text depends on the row number as well as the meter, and on the model's locale.
        return ScanView::wirelessCell(*m, index.row(), index.column(), locale_);
    case Qt::BackgroundRole:
        // Column 0 keeps the view's background; the others show whether the meter is encrypted.
        if (index.column() == 0)
            return {};
        return m->Cripted ? EncryptedColour : PlainColour;
    case Qt::DecorationRole:
        if (index.column() == ScanView::CriptedColumn)
            return m->Cripted ? locked_ : open_;
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == ScanView::CriptedColumn)
            return int(Qt::AlignCenter);
        return {};
    default:
        return {};
    }
}

QVariant WirelessGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ScanView::WirelessColumns)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromLatin1(ScanView::WirelessHeaders[std::size_t(section)]);
}

// --- Progress lines ---------------------------------------------------------------------------------------

void ProgressLineDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    // initStyleOption fills in the text and state; the text is then taken out so that the style
    // draws only background and selection.
    initStyleOption(&opt, index);
    const QString line = opt.text;
    opt.text.clear();
    // The row's background and selection as the style draws them; the text in the line's colour.
    opt.widget ? opt.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget)
               : QStyledItemDelegate::paint(painter, opt, index);
    painter->save();
    const QRect area = option.rect.adjusted(2, 0, -2, 0);
    const int flags = Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine;
    // A not-found line is drawn in two parts: the head within HeadWidth pixels and the tail from
    // HeadWidth on, so the tails line up in a column.
    if (ScanView::isNotFoundLine(line)) {
        const ScanView::SplitLine parts = ScanView::splitNotFoundLine(line);
        painter->setPen(NotFoundColour);
        painter->drawText(area.adjusted(0, 0, -(area.width() - HeadWidth), 0), flags, parts.head);
        painter->drawText(area.adjusted(HeadWidth, 0, 0, 0), flags, parts.tail);
    } else {
        painter->setPen(FoundColour);
        // Only found lines expand tabs; the two parts of a not-found line do not.
        painter->drawText(area, flags | Qt::TextExpandTabs, line);
    }
    painter->restore();
}
