#pragma once

// The gateway's UDP service commands B0 to B6: one datagram per request, one per answer, byte 0 the
// command code, numbers little-endian. Requests are built and answers taken apart here, on bytes only;
// nothing in this file touches a socket.

#include "texts/ULanguage.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Service {

inline constexpr quint16 Port = 5000;
// The gateway polls at most this many Modbus entries; the grids have one row per poll.
inline constexpr int PollCount = 1024;
// B1 carries 129 status bytes: 128 for the polls, then one that is always 0.
inline constexpr int WriteStatusBytes = 129;

enum Code : quint8 {
    ReadStatus = 0xB0,
    WriteStatus = 0xB1,
    ReadErrors = 0xB2,
    WriteTransparentMode = 0xB3,
    ReadTransparentMode = 0xB4,
    WriteSlavePolls = 0xB5,
    WriteSinglePoll = 0xB6,
};

// Which answer the dialog waits for (its Last_CMD): the read command last sent.
enum class Awaiting {
    None = -1,
    Status = 0,
    Errors = 2,
    TransparentMode = 4,
    SlavePolls = 5,
    SinglePoll = 6
};

// The position of a choice in the Enable/Disable lists of B5 and B6 is what they send.
enum class Choice : quint8 { Enable = 0, Disable = 1 };

QByteArray readStatus();
// `disabled[n - 1]` for poll n; entries past PollCount are not sent, missing ones count as enabled.
QByteArray writeStatus(const QList<bool> &disabled);
QByteArray readErrors();
// B3 sends 1 to enable, unlike B5 and B6.
QByteArray writeTransparentMode(bool enable);
QByteArray readTransparentMode();
QByteArray writeSlavePolls(quint8 slaveId, Choice choice);
QByteArray writeSinglePoll(quint8 poll, Choice choice);

// The numbers typed for B5 and B6, as the configurator reads numbers (decimal integers), range-checked:
// a slave ID 1 to 247, a poll number 0 to 255; nullopt for anything else.
std::optional<quint8> slaveId(const QString &typed);
std::optional<quint8> pollNumber(const QString &typed);

// What an answer means for the dialog, given the answer it waits for. Anything it does not wait for, an
// unknown code, or an answer too short to carry its data is None and changes nothing.
struct Answer {
    enum class Kind { None, Status, Errors, TransparentMode };
    Kind kind = Kind::None;
    // Status: disabled[i] for poll i + 1, as far as the answer reaches (never past PollCount).
    QList<bool> disabled;
    // Errors: counter j + 1 for poll j + 1, whole counters only, never past PollCount.
    QList<quint32> errors;
    // TransparentMode: only byte 1 equal to 1 means enabled.
    bool transparentEnabled = false;
};
Answer decodeAnswer(Awaiting awaiting, const QByteArray &datagram);

// The gateway's address from ParGen.xml's PROFINET_IP1 to PROFINET_IP4, each missing part taking its part
// of 192.168.0.5, as is the whole address for a missing file. A file that cannot be read gives that address
// too, with `error` saying why.
QString gatewayAddress(const QString &parGenFile, QString *error = nullptr);
inline constexpr QLatin1StringView DefaultGatewayAddress{"192.168.0.5"};

// One description per entry of the Modbus access table file, read entries first, then write entries, in the
// poll order the gateway numbers them; at most PollCount. No file, or a file without entries, gives none. A
// file that is there but cannot be read gives none, with `error` saying why.
QStringList pollDescriptions(const QString &modbusAccessFile, const TextTable &texts,
                             QString *error = nullptr);
QStringList pollDescriptionsFromBytes(const QByteArray &bytes, const TextTable &texts,
                                      QString *error = nullptr);

} // namespace Service
