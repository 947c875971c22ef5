#pragma once

// The devices that answered an Identify, one row each, for a sortable and filterable list.

#include "dcp/DcpCodec.h"

#include <QAbstractTableModel>

class DcpDeviceModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Mac, Name, Address, Mask, Gateway, Vendor, DeviceId, Role, ColumnCount };

    // The gateway this configurator is made for, as its device description names it.
    static constexpr quint16 OwnVendorId = 0x0A5C;
    static constexpr quint16 OwnDeviceId = 0x01AC;

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void clear();
    // Adds the device, or replaces the row of the device with the same MAC.
    void put(const Dcp::Device &device);
    const Dcp::Device &device(int row) const { return devices_[row]; }
    static bool isOwnKind(const Dcp::Device &device);

private:
    QList<Dcp::Device> devices_;
};
