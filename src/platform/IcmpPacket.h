#pragma once

// ICMP echo messages as bytes: building a request and recognising the reply to it. No socket here, so the
// rules can be tested with hand-made packets.

#include <QByteArray>
#include <QString>

#include <optional>

namespace IcmpPacket {

inline constexpr quint8 EchoReplyType = 0;
inline constexpr quint8 EchoRequestType = 8;
inline constexpr int HeaderSize = 8;

// The Internet checksum (one's complement of the one's complement sum of 16-bit words).
quint16 checksum(const QByteArray &bytes);

// An echo request of `size` bytes in all (header included), with a recognisable data pattern.
QByteArray echoRequest(quint16 identifier, quint16 sequence, int size);

// Where a received datagram starts: a raw socket hands over the IPv4 header too, a datagram socket only
// the ICMP message.
enum class Framing { WithIpHeader, IcmpOnly };

// The size of the ICMP message when `datagram` is an echo reply (type 0, code 0) that carries `identifier`
// and `sequence`; nullopt for anything else: our own request seen on loopback, replies to other programs,
// error messages, truncated or malformed packets.
std::optional<int> matchEchoReply(const QByteArray &datagram, Framing framing, quint16 identifier,
                                  quint16 sequence);

// A dotted-quad IPv4 address: four decimal numbers from 0 to 255, nothing else (no blanks, no signs, no octal or
// hexadecimal forms). The address in host byte order.
std::optional<quint32> parseIpv4(const QString &text);

} // namespace IcmpPacket
