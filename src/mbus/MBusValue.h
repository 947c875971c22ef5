#pragma once

// Value and unit of one M-Bus data record: the raw value by data field, the unit text with its type code
// and extension code from the value information bytes, and the value text.

#include "mbus/MBusTypes.h"

#include <QChar>
#include <QString>

// What the record loop has read of one record.
struct MBusRecordBytes {
    quint8 VIF = 0;
    MBusBytes vifes; // at most ten; the first one selects the row of the 0xFD and 0xFB tables
    MBusBytes data;  // the data bytes after the length byte, if any
    quint8 LVAR = 0;
    quint8 DataField = 0;
    bool dataComplete = true; // false when the telegram ended inside the data: no value is shown
};

// Fills type_data, Type_Data_Vife, Desc_Type_Data and ValueStr of `Item`.
void Decode_Value_Unit(TVariable_MBus &Item, const MBusRecordBytes &record, QChar decimalSeparator);

// BCD, least significant byte first; a high nibble 0xF in the last byte makes the rest negative.
qint64 Bcd_To_Int(MBusBytes bytes);

// The general number format with up to 15 significant digits: fixed notation while the number has at most
// fifteen integer digits and is not below 0.00001, else "1.5E20" / "1E-7". Exact for magnitude * 10^exponent.
QString formatGeneral(bool negative, quint64 magnitude, int exponent, QChar decimalSeparator);
QString formatGeneral(long double value, QChar decimalSeparator);
