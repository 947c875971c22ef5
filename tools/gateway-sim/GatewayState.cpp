/*
 * Answers service datagrams from the gateway's in-memory state. That state holds a disabled flag
 * and an error count per poll, a transparent-mode flag, and a table of each poll's slave loaded
 * from a Modbus access file. handle answers only read commands, with the command byte first. Write
 * commands change the state and return nullopt, as do empty and unknown requests. setDisabled and
 * setErrors take poll numbers counting from 1.
 */
#include "GatewayState.h"

#include "advanced/ServiceCommands.h"
#include "common/DomXml.h"
#include "params/ParGen.h"

#include <QtEndian>

namespace {

quint8 byteAt(const QByteArray &bytes, qsizetype i)
{
    // Positions past the end read as 0.
    return i < bytes.size() ? quint8(bytes[i]) : 0;
}

} // namespace

std::optional<QByteArray> GatewayState::handle(const QByteArray &request)
{
    if (request.isEmpty())
        return std::nullopt;
    switch (byteAt(request, 0)) {
    case Service::ReadStatus: {
        // One bit per poll follows the command byte: poll index i sits in byte 1 + i / 8, bit i %
        // 8, so index 10 is bit 2 of byte 2.
        QByteArray answer(1 + Polls / 8, '\0');
        answer[0] = char(Service::ReadStatus);
        for (int i = 0; i < Polls; ++i)
            if (disabled_[i])
                answer[1 + i / 8] = char(byteAt(answer, 1 + i / 8) | (1u << (i % 8)));
        return answer;
    }
    case Service::WriteStatus:
        // Bytes 1 to 128 carry the polls; a shorter datagram sets the polls it reaches.
        for (int i = 0; i < Polls && 1 + i / 8 < request.size(); ++i)
            disabled_[i] = (byteAt(request, 1 + i / 8) >> (i % 8)) & 1u;
        return std::nullopt;
    case Service::ReadErrors: {
        // Four little-endian bytes per poll follow the command byte, so index 2 occupies bytes 9
        // to 12.
        QByteArray answer(1 + 4 * Polls, '\0');
        answer[0] = char(Service::ReadErrors);
        for (int j = 0; j < Polls; ++j)
            qToLittleEndian<quint32>(errors_[j], answer.data() + 1 + 4 * j);
        return answer;
    }
    case Service::WriteTransparentMode:
        // Only a second byte equal to 1 switches transparent mode on; any other value switches it
        // off.
        if (request.size() >= 2)
            transparent_ = byteAt(request, 1) == 1;
        return std::nullopt;
    case Service::ReadTransparentMode: {
        QByteArray answer(2, '\0');
        answer[0] = char(Service::ReadTransparentMode);
        answer[1] = char(transparent_ ? 1 : 0);
        return answer;
    }
    case Service::WriteSlavePolls:
        // Every poll of that slave, by the poll table; 0 enables, 1 disables.
        if (request.size() >= 3)
            for (int i = 0; i < pollSlaves_.size() && i < Polls; ++i)
                if (pollSlaves_[i] == byteAt(request, 1))
                    disabled_[i] = byteAt(request, 2) == 1;
        return std::nullopt;
    case Service::WriteSinglePoll:
        // Poll numbers 0 to 255 of B6 count from 0: number k is poll k + 1 of the B0 layout.
        if (request.size() >= 3)
            disabled_[byteAt(request, 1)] = byteAt(request, 2) == 1;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

bool GatewayState::loadPollTable(const QByteArray &modbusAccessFile, QString *error)
{
    const DomXml::Loaded loaded = DomXml::parse(modbusAccessFile);
    if (!loaded.ok()) {
        if (error)
            *error = loaded.error;
        return false;
    }
    const QDomElement root = DomXml::root(loaded.document);
    QList<int> slaves;
    for (const char *section : {"Modbus_Read", "Modbus_Write"})
        for (QDomElement entry = root.firstChildElement(QLatin1String(section)).firstChildElement();
             !entry.isNull() && slaves.size() < Polls; entry = entry.nextSiblingElement())
            slaves.append(ParGen::toInteger(entry.attribute(QStringLiteral("Slave_ID"))).value_or(-1));
    // The previous table is replaced only after the file parsed.
    pollSlaves_ = slaves;
    return true;
}

void GatewayState::setDisabled(int poll, bool disabled)
{
    // Poll 1 is index 0; numbers that inRange rejects are ignored, and setErrors below does the
    // same.
    if (inRange(poll))
        disabled_[poll - 1] = disabled;
}

void GatewayState::setErrors(int poll, quint32 count)
{
    if (inRange(poll))
        errors_[poll - 1] = count;
}
