#pragma once

// The M-Bus telegram decoder: wired RSP_UD long frames and wireless frames become meters with their data
// records. Every function depends only on its arguments: the meters live in lists the caller owns, the
// moment of decoding comes from the caller's clock, and telegrams are read strictly within their bytes.

#include "mbus/MBusTypes.h"
#include "platform/Seams.h"

#include <QLocale>

// What decoding takes from its caller. Make one per scan or per window, not one per telegram: the locale's
// formats are looked up here, once.
struct MBusDecodeContext {
    explicit MBusDecodeContext(const Clock &clock, const QLocale &locale = QLocale::c(),
                               QChar decimalSeparator = u'.');

    const Clock &clock;
    QLocale locale;         // date and time of decoding (datagiorno, tempo)
    QChar decimalSeparator; // of ValueStr
    QString dateFormat;     // the locale's short date format
    QString timeFormat;     // the locale's long time format without a time-zone name: the time with seconds
};

// Empty when `answer` is a valid RSP_UD long frame (start, length bytes, stop byte, at least 22 bytes,
// checksum); else why not, for people reading telegrams by hand.
QString longFrameProblem(MBusBytes answer);
bool isValidLongFrame(MBusBytes answer);

// Empty when `frame` (as the radio module hands it over, two trailing bytes included) is long enough for
// the headers its CI field announces and its first byte + 3 is its length.
QString wirelessFrameProblem(MBusBytes frame);

// Decodes the records Data[0] .. Data[LastIndex] into `List`. False when a DIF 0x1F said that the meter
// holds more records for a further telegram. A record running past Data[LastIndex] is listed as far as it
// goes, with `errata` and "Truncated record", and ends the loop.
bool Decode_Records(QList<TVariable_MBus> &List, int LastIndex, MBusBytes Data,
                    const MBusDecodeContext &context);

// A checked long frame: with Index < 0 a new meter from its fixed header is appended to `slaves`, else the
// meter at Index receives the further records. Returns the meter's index, or -1 when the frame fails the
// long-frame check or Index names no meter. LastTelegram is false when the meter has more records.
int Wired_Frame(QList<TSlave_MBus> &slaves, int Index, MBusBytes frame, bool &LastTelegram,
                const MBusDecodeContext &context);

// One wireless frame: finds or creates its meter in `slaves` and decodes its records. Returns the meter's
// index, or -1 when wirelessFrameProblem() refuses the frame.
int Wireless_Frame(QList<TSlave_wMBus> &slaves, MBusBytes frame, TRadioModule radioModule,
                   const MBusDecodeContext &context);

// Index of the meter whose application-layer address matches in all four parts, else -1.
int Find_Wireless_Slave(const QList<TSlave_wMBus> &slaves, quint16 Manufacturer, quint32 Address,
                        quint8 DeviceType, quint8 Version);

QString Medium_Name(int Code);
QString Manufacturer_Code(quint16 Value);
QString Letter_Of(int Code);

// Identification number as the window shows it: upper-case hexadecimal, at least two digits.
QString secondaryAddressText(quint32 identification);
