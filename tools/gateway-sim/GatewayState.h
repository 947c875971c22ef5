#pragma once

// What a simulated gateway remembers and how its service port answers: the enabled or disabled state and
// the error counter of each of its 1024 Modbus polls, the transparent mode, and the slave each poll asks
// (from a Modbus access file). Bytes in, bytes out; the faces that put it on a socket are separate.

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <optional>

class GatewayState {
public:
    static constexpr int Polls = 1024;

    // The answer to one service-port datagram: B0, B2 and B4 are answered, B1, B3, B5 and B6 applied
    // without an answer, anything else ignored.
    std::optional<QByteArray> handle(const QByteArray &request);

    // The slave ID of every poll, in the gateway's order: the entries of the file's Modbus_Read section,
    // then those of its Modbus_Write section (at most Polls). False with `error` when it cannot be read.
    bool loadPollTable(const QByteArray &modbusAccessFile, QString *error);

    // Poll n counts from 1.
    bool disabled(int poll) const { return inRange(poll) && disabled_[poll - 1]; }
    void setDisabled(int poll, bool disabled);
    quint32 errors(int poll) const { return inRange(poll) ? errors_[poll - 1] : 0; }
    void setErrors(int poll, quint32 count);
    bool transparentMode() const { return transparent_; }
    const QList<int> &pollSlaves() const { return pollSlaves_; } // -1 where the file's Slave_ID is no number

private:
    static bool inRange(int poll) { return poll >= 1 && poll <= Polls; }

    std::array<bool, Polls> disabled_{};
    std::array<quint32, Polls> errors_{};
    bool transparent_ = false;
    QList<int> pollSlaves_;
};
