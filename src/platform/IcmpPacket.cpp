/*
 * Builds ICMP echo requests and checks received datagrams against them, byte by byte and without a
 * socket. echoRequest fills in the type, identifier, sequence and a letter pattern. It then
 * computes the Internet checksum over the packet while the checksum field is still zero, and
 * stores it there. matchEchoReply skips an IPv4 header when the framing says one is present, then
 * compares the type, code, identifier and sequence. parseIpv4 turns dotted-quad text into a
 * host-order address.
 */
#include "platform/IcmpPacket.h"

#include <QStringList>

namespace IcmpPacket {

namespace {
quint16 readBigEndian16(const QByteArray &bytes, qsizetype at)
{
    return quint16((quint8(bytes[at]) << 8) | quint8(bytes[at + 1]));
}
} // namespace

quint16 checksum(const QByteArray &bytes)
{
    quint32 sum = 0;
    qsizetype i = 0;
    // Sums big-endian 16-bit words; an odd last byte counts as the high byte of a zero-padded
    // word, so a lone 0x01 adds 0x0100.
    for (; i + 1 < bytes.size(); i += 2)
        sum += readBigEndian16(bytes, i);
    if (i < bytes.size())
        sum += quint32(quint8(bytes[i])) << 8;
    // Folds carries back in until the sum fits in 16 bits: 0x1FFFE becomes 0xFFFF.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return quint16(~sum);
}

QByteArray echoRequest(quint16 identifier, quint16 sequence, int size)
{
    // Never shorter than the 8-byte header, so any size below 8 still gives a whole header.
    QByteArray packet(qMax(size, HeaderSize), '\0');
    packet[0] = char(EchoRequestType);
    packet[1] = 0;
    packet[4] = char(identifier >> 8);
    packet[5] = char(identifier & 0xFF);
    packet[6] = char(sequence >> 8);
    packet[7] = char(sequence & 0xFF);
    // Data bytes cycle from A to Z: byte 8 is 'A', byte 33 is 'Z', byte 34 is 'A' again.
    for (qsizetype i = HeaderSize; i < packet.size(); ++i)
        packet[i] = char('A' + (i - HeaderSize) % 26);
    const quint16 sum = checksum(packet);
    packet[2] = char(sum >> 8);
    packet[3] = char(sum & 0xFF);
    return packet;
}

std::optional<int> matchEchoReply(const QByteArray &datagram, Framing framing, quint16 identifier,
                                  quint16 sequence)
{
    qsizetype start = 0;
    if (framing == Framing::WithIpHeader) {
        if (datagram.size() < 20)
            return std::nullopt;
        const quint8 versionAndLength = quint8(datagram[0]);
        // The low nibble counts 32-bit words, so 0x45 means version 4 with a 20-byte header.
        const int headerLength = (versionAndLength & 0x0F) * 4;
        if ((versionAndLength >> 4) != 4 || headerLength < 20 || headerLength > datagram.size())
            return std::nullopt;
        start = headerLength;
    }
    if (datagram.size() - start < HeaderSize)
        return std::nullopt;
    if (quint8(datagram[start]) != EchoReplyType || quint8(datagram[start + 1]) != 0)
        return std::nullopt;
    if (readBigEndian16(datagram, start + 4) != identifier ||
        readBigEndian16(datagram, start + 6) != sequence)
        return std::nullopt;
    // The length leaves out any IPv4 header, so a 1044-byte raw datagram with a 20-byte header
    // reports 1024.
    return int(datagram.size() - start);
}

std::optional<quint32> parseIpv4(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    quint32 address = 0;
    for (const QString &part : parts) {
        // At most three digits per part, so "0001" fails and the range check below never sees more
        // than 999.
        if (part.isEmpty() || part.size() > 3)
            return std::nullopt;
        int value = 0;
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
            value = value * 10 + (c.unicode() - '0');
        }
        if (value > 255)
            return std::nullopt;
        address = (address << 8) | quint32(value);
    }
    return address;
}

} // namespace IcmpPacket
