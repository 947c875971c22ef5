#pragma once

// The configuration image bank.bin: 2048 bytes that the gateway reads instead of ParGen.xml, rebuilt from
// ParGen.xml every time the device is updated. All numbers little-endian; a 32-bit sum of the bytes at
// 0..2043 stands at 2044.

#include "params/ParGen.h"

#include <QByteArray>
#include <QString>

#include <array>

// The record behind the image, laid out for the whole gateway family: one member per image field, in image
// order and with the image's widths (the offset is in each comment). Most fields belong to other members of
// the family and stay at their default in this variant. The 1424 bytes at 488..1911 are not part of it.
struct BankParameters {
    quint32 fixed0;                      // 0
    quint32 reserved4;                   // 4
    quint32 reserved8;                   // 8
    quint32 baudRate;                    // 12, bit/s
    quint16 dataBits;                    // 16
    quint16 parity;                      // 18: 0 none, 1 odd, 2 even
    quint32 reserved20;                  // 20
    quint32 slaveAddress;                // 24
    quint32 reserved28;                  // 28
    quint32 reserved32;                  // 32
    quint32 reserved36;                  // 36
    std::array<quint8, 4> ipAddress;     // 40
    std::array<quint8, 4> subnetMask;    // 44
    std::array<quint8, 4> gateway;       // 48
    quint16 applicationPort;             // 52
    quint16 fixed54;                     // 54
    quint16 fixed56;                     // 56
    quint16 slaveOptions;                // 58: bit 0 = read with input register / status function
    quint32 baudRate2;                   // 60
    quint16 dataBits2;                   // 64
    quint16 parity2;                     // 66
    std::array<quint32, 3> reserved68;   // 68
    std::array<quint8, 16> stationName;  // 80, zero-padded
    quint8 fixed96;                      // 96
    quint8 serialInterface;              // 97: 0x41 RS232, 0x40 RS485
    quint8 reserved98;                   // 98
    quint8 reserved99;                   // 99
    std::array<quint8, 4> reserved100;   // 100
    std::array<quint16, 2> reserved104;  // 104
    std::array<quint32, 2> reserved108;  // 108
    quint32 bytesIn;                     // 116, received from the PROFINET controller
    quint32 bytesOut;                    // 120, sent to the PROFINET controller
    quint32 reserved124;                 // 124
    std::array<quint8, 4> reserved128;   // 128
    std::array<quint32, 31> reserved132; // 132
    std::array<quint8, 4> reserved256;   // 256
    std::array<quint32, 11> reserved260; // 260
    std::array<std::array<quint8, 4>, 3> reserved304;  // 304
    std::array<quint16, 2> reserved316;                // 316
    quint32 reserved320;                               // 320
    std::array<quint32, 7> reserved324;                // 324
    std::array<quint32, 22> reserved352;               // 352
    std::array<std::array<quint8, 16>, 3> reserved440; // 440
    // 488..1911: gap, written as zeros
    std::array<quint8, 128> reserved1912; // 1912
    quint32 reserved2040;                 // 2040
    // 2044: checksum, computed when serialised
};

inline constexpr int BankLength = 2048;
inline constexpr int BankChecksumOffset = 2044;
// The size of the work buffer the image is serialised into.
inline constexpr int BankBufferSize = 0x8800;
inline constexpr QLatin1StringView BankFileName{"bank.bin"};

// Every field to its default: zero but for the family's fixed values and a 9600-baud, 8-bit serial line.
void Set_Bank_Defaults(BankParameters &bank);

// Fills the record from ParGen.xml as read by the image builder (ParGen::Reader::Image). A failed read
// (malformed or unreadable file) leaves the record alone: the caller stops.
void Read_Bank_Parameters(BankParameters &bank, const ParGen::ReadResult &parGen);

// Writes the image at `start` of `buffer` (grown when it is too short) and returns start + BankLength.
qsizetype Serialize_Bank(const BankParameters &bank, qsizetype start, QByteArray &buffer);

// The 32-bit sum stored at the end of an image.
quint32 bankChecksum(const QByteArray &image);

struct BankImage {
    ParGen::ReadResult::Status source = ParGen::ReadResult::Status::Missing; // how ParGen.xml was found
    QString error;    // set when ParGen.xml could not be read; then there is no image
    QByteArray bytes; // BankLength bytes, or empty
    bool ok() const { return !bytes.isEmpty(); }
    quint32 checksum() const { return bankChecksum(bytes); }
};

// Defaults, then ParGen.xml at `parGenFile` (the defaults alone when it is missing), then the image.
BankImage Build_Bank_Image(const QString &parGenFile);

// Replaces `path` with the image as a whole, creating its folder (the last level only) when it is missing. On
// failure `error` says why and an earlier image stays as it was.
bool Save_Bank_File(const QString &path, const QByteArray &image, QString *error = nullptr);
