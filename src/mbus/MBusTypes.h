#pragma once

// The decoded M-Bus meters and their data records, as the Scan & Decode window shows them and the exports
// write them out. Plain values: a meter copied to another thread shares its records until either side
// changes them.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <span>

// One data record of a telegram.
struct TVariable_MBus {
    // Kinds of value information (casovif).
    enum CasoVif : quint8 {
        PrimaryVif = 0,
        TableFD = 1,
        TableFB = 2,
        ManufacturerVif = 100,
        PlainTextVif = 101,
        ManufacturerData = 102,
    };
    static constexpr quint16 NoType = 65535;

    qint32 dato_A = 0;         // data bytes 0-3, little-endian
    qint32 dato_B = 0;         // data bytes 4-7
    quint8 dimension = 0;      // data field, DIF and 0x0F
    quint16 function_fild = 0; // (DIF shr 4) and 3
    qint64 storage_number = 0;
    // Twenty bits with ten DIFEs, as the network file's tariff holds; sixteen would drop the top four.
    quint32 tarif = 0;
    quint16 device = 0; // subunit
    quint16 type_data = NoType;
    quint16 scale = 0;
    bool errata = false;
    QString sterror;
    qint32 nbyte = 0; // data bytes the data field asks for
    QString descdim;
    qint32 numdife = 0;
    qint32 numvife = 0;
    qint32 vifvalue = -1;
    qint32 PrinVIFE = -1; // first VIFE byte; -1 when the record has none
    quint8 casovif = PrimaryVif;
    qint32 numdato = 0;
    quint8 VIF = 0;
    QString VIFE; // "$XX " per VIFE
    QString DIF;  // "$XX"
    QString DIFE; // "$XX " per DIFE
    QString totdati;
    QString VIF_ASCII; // plain-text unit, in reading order
    QString Description;
    QString icon;
    QString datagiorno;
    QString tempo;
    qint32 Type_Data_Vife = 0;
    QString Desc_Type_Data;
    QString ValueStr;
    QString FunctionFieldStr;
    QString DataFieldStr;
    bool Enable = true;
    void *Node = nullptr; // the window's tree item; the decoder never touches it
};
Q_DECLARE_TYPEINFO(TVariable_MBus, Q_RELOCATABLE_TYPE);

// One wired meter, from the fixed header of its first answer.
struct TSlave_MBus {
    quint16 Primary_Addresss = 0;
    QString Secondary_Addresss;
    quint16 Manufacture = 0;
    quint8 Version = 0;
    quint8 Medium = 0;
    quint8 Status = 0;
    QString descManufacture;
    QString descmedium;
    QString description;
    QList<TVariable_MBus> List_Var;
    // The window's check box: the configuration export writes the meter as enabled or not.
    bool Enable = true;
    void *Node = nullptr;
};

// One wireless meter: its link-layer and application-layer addresses and its newest records.
struct TSlave_wMBus {
    quint8 Message_Type = 0; // C field
    quint16 LLA_Manufacturer = 0;
    QString LLA_Manu_str;
    quint32 LLA_Address = 0;
    quint8 LLA_Version = 0;
    quint8 LLA_DeviceType = 0;
    quint16 ALA_Manufacturer = 0;
    QString ALA_Manu_str;
    quint32 ALA_Address = 0;
    quint8 ALA_Version = 0;
    quint8 ALA_DeviceType = 0;
    qint8 RSSI = 0; // dBm
    QDateTime DateTime;
    bool Cripted = false;
    bool Enable = true;
    bool Enable_Key = false;
    std::array<quint8, 17> Key{}; // 16 used
    QList<TVariable_MBus> List_Var;
    void *Node = nullptr;
};

// The radio module of the gateway, which decides how the trailing signal-strength byte reads.
enum TRadioModule { rmTelit, rmRadioCrafts };

using MBusBytes = std::span<const quint8>;

inline MBusBytes mbusBytes(const QByteArray &bytes)
{
    return {reinterpret_cast<const quint8 *>(bytes.constData()), std::size_t(bytes.size())};
}
