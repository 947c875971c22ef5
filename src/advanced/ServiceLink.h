#pragma once

// The dialog's UDP socket: bound to one local port while the dialog is shown, sending single datagrams to
// the gateway and handing its owner the datagrams that come from the address the last command went to.
// Datagrams from any other host are dropped: on a plant network any host could otherwise write into the
// dialog. It lives on the owner's thread, so answers arrive there as signals and need no locking.

#include "advanced/ServiceCommands.h"

#include <QHostAddress>
#include <QObject>

class QUdpSocket;

struct ServiceEndpoints {
    QHostAddress localAddress = QHostAddress::Any;
    quint16 localPort = Service::Port; // 0 lets the system choose (tests)
    quint16 gatewayPort = Service::Port;
};

class ServiceLink : public QObject {
    Q_OBJECT
public:
    explicit ServiceLink(QObject *parent = nullptr);

    void setEndpoints(const ServiceEndpoints &endpoints) { endpoints_ = endpoints; }
    const ServiceEndpoints &endpoints() const { return endpoints_; }

    // Binds the local port; false with `error` set when it is taken or cannot be bound.
    bool open(QString *error = nullptr);
    // Frees the port and forgets where the last command went; sends still waiting for a name lookup are
    // dropped.
    void close();
    bool isOpen() const;
    quint16 localPort() const;

    // Sends `datagram` to `host` (an address, or a name the system resolves without blocking the window) at
    // the gateway port. `sent` runs once the datagram has gone; a failure is reported by failed().
    void send(const QString &host, const QByteArray &datagram, std::function<void()> sent = {});

signals:
    void received(const QByteArray &datagram);
    void failed(const QString &error);

private:
    void readPending();
    void sendTo(const QHostAddress &address, const QByteArray &datagram, const std::function<void()> &sent);

    ServiceEndpoints endpoints_;
    QUdpSocket *socket_ = nullptr;
    quint64 generation_ = 0; // bumped by close(): lookups of an earlier showing are stale
    QHostAddress answerFrom_; // where the last command went (after name resolution); null before any
};
