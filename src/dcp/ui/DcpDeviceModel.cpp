/*
 * Exposes the discovered devices as a flat table, one row for each MAC, with the columns of the
 * Column enum. put() adds new devices or replaces an existing row in place, and clear() resets the
 * table before a new Identify. Rows for the model's own device kind are drawn bold on a light
 * green background with a tooltip. An address that the device reports as conflicting is drawn red
 * with its own tooltip.
 */
#include "dcp/ui/DcpDeviceModel.h"

#include "dcp/DcpTexts.h"

#include <QBrush>
#include <QColor>
#include <QFont>

namespace {

QString hex16(quint16 value)
{
    // Four upper-case hex digits, zero-padded; for example 0x2f gives "0x002F".
    return QStringLiteral("0x") + QString::number(value, 16).toUpper().rightJustified(4, u'0');
}

} // namespace

int DcpDeviceModel::rowCount(const QModelIndex &parent) const
{
    // Only the invisible root has children, so the table stays flat.
    return parent.isValid() ? 0 : int(devices_.size());
}

int DcpDeviceModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

bool DcpDeviceModel::isOwnKind(const Dcp::Device &device)
{
    // Both IDs must match, and the device must have reported them at all.
    return device.hasDeviceId && device.vendorId == OwnVendorId && device.deviceId == OwnDeviceId;
}

QVariant DcpDeviceModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= devices_.size())
        return {};
    const Dcp::Device &d = devices_[index.row()];
    const bool own = isOwnKind(d);
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case Mac:
            return Dcp::macText(d.mac);
        case Name:
            return QString::fromLatin1(d.stationName);
        case Address:
            // Address, mask and gateway are blank when the device sent no IP block. A zero address
            // is still shown when an IP block is present.
            return d.hasIp ? Dcp::ipv4Text(d.ip.address) : QString();
        case Mask:
            return d.hasIp ? Dcp::ipv4Text(d.ip.mask) : QString();
        case Gateway:
            return d.hasIp ? Dcp::ipv4Text(d.ip.gateway) : QString();
        case Vendor:
            return d.hasDeviceId ? hex16(d.vendorId) : QString();
        case DeviceId:
            return d.hasDeviceId ? hex16(d.deviceId) : QString();
        case Role:
            // The role is shown for every row, whether or not the device sent the other blocks.
            return Dcp::roleText(d.role);
        }
        return {};
    case Qt::FontRole:
        if (own) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::BackgroundRole:
        return own ? QVariant(QBrush(QColor(0xE3, 0xF2, 0xE1))) : QVariant();
    case Qt::ToolTipRole:
        // On the address column, the conflict tooltip takes precedence over the own-kind tooltip.
        if (index.column() == Address && d.ipConflict)
            return QStringLiteral("The device reports this address as used by another device.");
        return own ? QVariant(QString::fromLatin1(DcpTexts::ThisGateway)) : QVariant();
    case Qt::ForegroundRole:
        return index.column() == Address && d.ipConflict ? QVariant(QBrush(Qt::red)) : QVariant();
    }
    return {};
}

QVariant DcpDeviceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The order must match the Column enum, since a section is used directly as the index.
    static constexpr const char *titles[ColumnCount] = {
        DcpTexts::ColumnMac,     DcpTexts::ColumnName,   DcpTexts::ColumnAddress, DcpTexts::ColumnMask,
        DcpTexts::ColumnGateway, DcpTexts::ColumnVendor, DcpTexts::ColumnDevice,  DcpTexts::ColumnRole};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(titles[section]) : QString();
}

void DcpDeviceModel::clear()
{
    beginResetModel();
    devices_.clear();
    endResetModel();
}

// Devices are matched by MAC with a linear search, so the same MAC never appears in two rows. A
// match replaces the whole row and signals all of its columns, which lets a sort/filter proxy
// re-sort and re-filter that row.
void DcpDeviceModel::put(const Dcp::Device &device)
{
    for (int row = 0; row < devices_.size(); ++row) {
        if (devices_[row].mac == device.mac) {
            devices_[row] = device;
            emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
            return;
        }
    }
    // New devices go at the end. Any proxy above the model decides the order in which they are
    // shown.
    const int row = int(devices_.size());
    beginInsertRows({}, row, row);
    devices_.append(device);
    endInsertRows();
}
