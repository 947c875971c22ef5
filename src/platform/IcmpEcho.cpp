/*
 * Sends one ICMP echo request to an IPv4 address or a resolved host name and reports a single
 * outcome through a callback. request cancels any earlier check, then either sends at once or
 * starts a host lookup limited by LookupLimitMs. send opens an unprivileged datagram ICMP socket,
 * falls back to a raw one, and starts the reply timer. readReplies finishes on the first matching
 * reply, and the timer finishes when none arrives. generation_ ties each queued callback and
 * lookup result to the request that started it, and finish is the one exit that stops the timer,
 * closes the socket and calls done_ once.
 */
#include "platform/IcmpEcho.h"

#include "platform/IcmpPacket.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QRandomGenerator>
#include <QSocketNotifier>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Every echo request of the check carries sequence number 0; requests are told apart by identifier.
constexpr quint16 Sequence = 0;

// The errno text in the local 8-bit encoding.
QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

EchoOutcome errorOutcome(const QString &text)
{
    EchoOutcome outcome;
    outcome.kind = EchoOutcome::Kind::Error;
    outcome.error = text;
    return outcome;
}

} // namespace

// One single-shot timer serves both the lookup limit and the reply wait. The handler tells them
// apart by whether a lookup is still pending (lookupId_ >= 0).
IcmpEcho::IcmpEcho()
{
    timer_.setSingleShot(true);
    // A coarse timer may fire a few per cent early, which would cut the 400 ms a reply is given.
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, &context_, [this] {
        if (lookupId_ >= 0) {
            finish(errorOutcome(QStringLiteral("The address could not be resolved in time")));
            return;
        }
        finish(EchoOutcome{EchoOutcome::Kind::NoReply, 0, {}});
    });
    // The first identifier is random. Each request then takes the next value, wrapping at 65535.
    nextIdentifier_ = quint16(QRandomGenerator::global()->generate());
}

IcmpEcho::~IcmpEcho()
{
    cancel();
}

// The callback never runs from inside request: errors go through finishLater, lookups answer
// asynchronously, and replies come from the socket notifier.
void IcmpEcho::request(const QString &host, int timeoutMs, std::function<void(const EchoOutcome &)> done)
{
    cancel();
    done_ = std::move(done);
    timeoutMs_ = timeoutMs;
    if (const std::optional<quint32> address = IcmpPacket::parseIpv4(host)) {
        send(*address);
        return;
    }
    if (host.trimmed().isEmpty()) {
        finishLater(errorOutcome(QStringLiteral("No address")));
        return;
    }
    // Captured so that a result arriving after cancel or a later request is ignored in resolved.
    const quint64 generation = generation_;
    lookupId_ = QHostInfo::lookupHost(
        host, &context_, [this, generation](const QHostInfo &info) { resolved(generation, info); });
    timer_.start(LookupLimitMs);
}

// Drops the callback without calling it, and bumps generation_ so queued finishes and late lookup
// results are discarded.
void IcmpEcho::cancel()
{
    ++generation_;
    done_ = nullptr;
    timer_.stop();
    if (lookupId_ >= 0) {
        QHostInfo::abortHostLookup(lookupId_);
        lookupId_ = -1;
    }
    closeSocket();
}

void IcmpEcho::resolved(quint64 generation, const QHostInfo &info)
{
    // Both tests are needed: lookupId_ is -1 once the timer has already finished the request.
    if (generation != generation_ || lookupId_ < 0)
        return;
    lookupId_ = -1;
    timer_.stop();
    // The first IPv4 address is used. A host with only IPv6 addresses ends in an error.
    for (const QHostAddress &address : info.addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            send(address.toIPv4Address());
            return;
        }
    }
    finish(errorOutcome(
        info.error() == QHostInfo::NoError
            ? QStringLiteral("%1 has no IPv4 address").arg(info.hostName())
            : QStringLiteral("%1 could not be resolved: %2").arg(info.hostName(), info.errorString())));
}

void IcmpEcho::send(quint32 address)
{
    target_ = address;
    // Once a datagram socket has been refused for permission or support reasons, datagramRefusal_
    // stays set and later requests skip straight to the raw socket.
    if (datagramRefusal_ == 0) {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
        kind_ = SocketKind::Datagram;
        // A refusal is remembered, so later requests go straight to the raw socket.
        if (fd_ < 0 &&
            (errno == EACCES || errno == EPERM || errno == EPROTONOSUPPORT || errno == EAFNOSUPPORT))
            datagramRefusal_ = errno;
    }
    // This is the reason for the datagram path failing, kept for the combined message: either the
    // remembered refusal or the errno just set. It is 0 when the datagram socket opened.
    const int datagramError = fd_ < 0 ? (datagramRefusal_ ? datagramRefusal_ : errno) : 0;
    if (fd_ < 0) {
        fd_ = ::socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
        kind_ = SocketKind::Raw;
    }
    if (fd_ < 0) {
        const int rawError = errno;
        kind_ = SocketKind::None;
        lastKind_ = SocketKind::None;
        finishLater(errorOutcome(
            QStringLiteral(
                "ICMP echo is not allowed here (datagram socket: %1; raw socket: %2). Allow it with "
                "the sysctl net.ipv4.ping_group_range or the capability CAP_NET_RAW.")
                .arg(systemError(datagramError), systemError(rawError))));
        return;
    }
    lastKind_ = kind_;

    // Takes the next identifier. For datagram sockets it is replaced after sending.
    identifier_ = nextIdentifier_++;
    const QByteArray packet = IcmpPacket::echoRequest(identifier_, Sequence, PacketSize);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(address);
    // A failed send closes the socket and reports the error through the event loop, like every
    // other outcome.
    if (::sendto(fd_, packet.constData(), size_t(packet.size()), 0, reinterpret_cast<const sockaddr *>(&to),
                 sizeof to) < 0) {
        const int error = errno;
        closeSocket();
        finishLater(errorOutcome(QStringLiteral("Echo request to %1 failed: %2")
                                     .arg(QHostAddress(address).toString(), systemError(error))));
        return;
    }
    if (kind_ == SocketKind::Datagram) {
        // The system puts its own identifier into requests on a datagram socket: the socket's local port.
        sockaddr_in local = {};
        socklen_t length = sizeof local;
        if (::getsockname(fd_, reinterpret_cast<sockaddr *>(&local), &length) == 0)
            identifier_ = ntohs(local.sin_port);
    }
    // Readiness of the socket drives readReplies; the timer, started last, bounds the wait.
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, &context_, [this] { readReplies(); });
    timer_.start(timeoutMs_);
}

void IcmpEcho::readReplies()
{
    // Raw sockets deliver the IP header in front of the ICMP message, while datagram sockets do
    // not.
    const IcmpPacket::Framing framing =
        kind_ == SocketKind::Raw ? IcmpPacket::Framing::WithIpHeader : IcmpPacket::Framing::IcmpOnly;
    // 64 KiB holds any IPv4 datagram, so nothing is cut short.
    QByteArray buffer(65536, Qt::Uninitialized);
    // Drains every queued packet. Packets from other addresses and non-matching replies are
    // skipped, so a single notification can consume several packets.
    while (fd_ >= 0) {
        sockaddr_in from = {};
        socklen_t length = sizeof from;
        const ssize_t got = ::recvfrom(fd_, buffer.data(), size_t(buffer.size()), 0,
                                       reinterpret_cast<sockaddr *>(&from), &length);
        if (got < 0)
            return; // nothing more now (EAGAIN) or an error the time-out will answer
        if (ntohl(from.sin_addr.s_addr) != target_)
            continue;
        const std::optional<int> bytes = IcmpPacket::matchEchoReply(
            QByteArray::fromRawData(buffer.constData(), got), framing, identifier_, Sequence);
        // Only a match reporting more than zero bytes counts as a reply.
        if (bytes && *bytes > 0) {
            finish(EchoOutcome{EchoOutcome::Kind::Reply, *bytes, {}});
            return;
        }
    }
}

// done_ is cleared before it is called, so the callback may start a new request. Bumping
// generation_ voids any finishLater still queued for this request.
void IcmpEcho::finish(const EchoOutcome &outcome)
{
    timer_.stop();
    closeSocket();
    ++generation_;
    if (auto done = std::exchange(done_, nullptr))
        done(outcome);
}

// Queued on context_ so the callback runs later from the event loop. If a cancel or a newer
// request has changed generation_ by then, the outcome is dropped.
void IcmpEcho::finishLater(const EchoOutcome &outcome)
{
    // The caller learns of the outcome from its event loop, as it would of a reply.
    const quint64 generation = generation_;
    QMetaObject::invokeMethod(
        &context_,
        [this, generation, outcome] {
            if (generation == generation_)
                finish(outcome);
        },
        Qt::QueuedConnection);
}

void IcmpEcho::closeSocket()
{
    // The notifier goes before close, so it never watches a descriptor number that is already
    // closed.
    notifier_.reset();
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}
