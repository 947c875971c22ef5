#pragma once

// The CANopen electronic data sheet (EDS, CiA 306 version 4.0) of the CANopen variant of the gateway: its
// fixed communication objects, one receive or transmit PDO per row of the PDO tables with the application
// variables they map, and the manufacturer objects that the SDO server tables define.

#include "descriptions/DescriptionText.h"
#include "platform/Seams.h"

#include <QByteArray>
#include <QDateTime>
#include <QLatin1StringView>
#include <QList>
#include <QString>

#include <optional>

namespace CanopenEds {

inline constexpr QLatin1StringView Extension{"eds"};
inline constexpr QLatin1StringView FileFilter{"Electronic Data Sheet (*.eds)"};
// The name the file gives itself, whatever the user called it.
inline constexpr QLatin1StringView FileName{"PROFINET_CANopen.eds"};

// A PDO's application variables are named by a prefix of their own; there are as many PDOs per direction as
// prefixes.
inline constexpr int MaxPdos = 30;
inline constexpr int MaxDimension = 8;

// "hh:mmAM" as the gateway family's tools have always stamped the file: 13 to 23 o'clock count from 1 PM,
// 12:00 is "12:00AM" and 12:01 to 12:59 are "00:01PM" to "00:59PM".
QString timeOfDay(const QTime &time);

} // namespace CanopenEds

// The rows of the PDO and SDO server tables with their cells as typed (what their files hold).
struct PdoRow {
    QString cobId;
    QString dimension;
};

struct SdoServerRow {
    QString index;
    QString subIndex;
    QString nByte;
    QString mnemonic;
};

struct EdsInput {
    QList<PdoRow> receivePdo;     // Receive_PDO
    QList<PdoRow> transmitPdo;    // Transmit_PDO
    QList<SdoServerRow> sdoRead;  // SDO_Read: read-only objects
    QList<SdoServerRow> sdoWrite; // SDO_Write: read-write objects
};

// A PDO as the file describes it: a COB-ID that is not a number is 0, a Dimension that is not one of 1 to
// 8 is 8.
struct PdoEntry {
    quint32 cobId = 0;
    int dimension = CanopenEds::MaxDimension;
};

struct SDO_Sub_Type {
    quint8 Sub = 0;
    qint64 Quantity = 0; // bytes: 1, 2, and anything else for 4
    bool Readonly = false;
    QString Mnemonic;
};

struct SDO_Index {
    quint16 Index = 0;
    QList<SDO_Sub_Type> subs; // by ascending Sub
};

// The PDO table (Receive_PDO, Transmit_PDO) and the SDO server table (SDO_Read, SDO_Write) with their cells
// as typed. A missing file gives empty tables; a file that cannot be read fails the whole read.
DescriptionText::InputRead<EdsInput> Read_EDS_Input(const QString &pdoFile, const QString &sdoServerFile);

// At most MaxPdos rows of a PDO table, in file order.
QList<PdoEntry> pdoEntries(const QList<PdoRow> &rows);

// The manufacturer objects: the SDO_Read rows, then the SDO_Write rows, each index in the order it first
// appears, its sub-entries sorted by sub-index (stable). An Index or SubIndex that does not name an object
// or a sub-index, and a sub-index entered twice for one index, cannot be described: the result is then
// empty and `error` names the row.
std::optional<QList<SDO_Index>> sdoObjectList(const EdsInput &input, QString *error = nullptr);

// What the file cannot describe: the SDO rows sdoObjectList refuses, and a manufacturer object whose index
// the file already gives to one of the device's own objects (its fixed objects and those of its PDOs).
// Empty when the input can be described, else the culprit in words for the user.
QString checkEdsInput(const EdsInput &input);

// The whole file, ASCII, every line ended by CR LF, stamped with the clock's moment. Fails, with `error`
// naming the culprit, only for input that checkEdsInput refuses.
std::optional<QByteArray> canopenEdsDocument(const EdsInput &input, const Clock &clock,
                                             QString *error = nullptr);

// Builds the file and replaces `path` as a whole. On failure nothing is written, an earlier file stays as
// it was, and `error` says why in words for the user.
bool Write_EDS(const QString &path, const EdsInput &input, const Clock &clock, QString *error = nullptr);
