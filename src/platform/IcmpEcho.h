#pragma once

#include "platform/Seams.h"

#include <QObject>
#include <QTimer>

#include <memory>

class QHostInfo;
class QSocketNotifier;

// ICMP echo on the caller's event loop, never blocking it: a name is looked up asynchronously, the socket
// is non-blocking and watched by a notifier, the time-out is a timer.
//
// The socket is an unprivileged ICMP datagram socket where the system allows one (on Linux, for the groups
// in net.ipv4.ping_group_range), otherwise a raw socket (root or CAP_NET_RAW); when neither is allowed the
// request ends in Error. Each request gets a socket and an identifier of its own, so a reply that comes
// late for an earlier request is never taken for the reply to the current one.
class IcmpEcho final : public Echo {
public:
    // The size of each echo request, header included.
    static constexpr int PacketSize = 1024;
    // How long a name may take to resolve before the request ends in Error.
    static constexpr int LookupLimitMs = 5000;

    enum class SocketKind { None, Datagram, Raw };

    IcmpEcho();
    ~IcmpEcho() override;

    void request(const QString &host, int timeoutMs, std::function<void(const EchoOutcome &)> done) override;
    void cancel() override;

    // The kind of socket the latest request used, for reports.
    SocketKind lastSocketKind() const { return lastKind_; }

private:
    void resolved(quint64 generation, const QHostInfo &info);
    void send(quint32 address);
    void readReplies();
    void finish(const EchoOutcome &outcome);
    void finishLater(const EchoOutcome &outcome);
    void closeSocket();

    QObject context_;
    QTimer timer_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void(const EchoOutcome &)> done_;
    quint64 generation_ = 0;
    int lookupId_ = -1;
    int timeoutMs_ = 0;
    int fd_ = -1;
    SocketKind kind_ = SocketKind::None;
    SocketKind lastKind_ = SocketKind::None;
    int datagramRefusal_ = 0; // the error of a refused datagram socket
    quint32 target_ = 0;
    quint16 identifier_ = 0;
    quint16 nextIdentifier_ = 0;
};
