#pragma once

// The gateway's UDP service port (B0 to B6, port 5000) on a loopback address: every datagram goes to the
// gateway's state, and an answer goes back to the sender's address and port.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>

class GatewayState;
class QUdpSocket;

class ServicePortFace : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 DefaultPort = 5000;

    ServicePortFace(GatewayState &state, QObject *parent = nullptr);

    // Binds `address` (loopback only) and `port` (0: one the system chooses); false with `error` set.
    bool listen(const QHostAddress &address, quint16 port, QString *error = nullptr);
    QHostAddress address() const;
    quint16 port() const;

    // Off: B0, B2 and B4 are recorded but not answered, for a test that sends answers of its own.
    void setAnswering(bool on) { answering_ = on; }
    // Sends a datagram of the test's own to the sender of the last request (or to `port` on `to`).
    void sendToLastSender(const QByteArray &datagram);
    void sendTo(const QByteArray &datagram, const QHostAddress &to, quint16 port);

    // The requests not yet taken, oldest first; nextRequest() runs the event loop until one has come or
    // `timeoutMs` has passed (an empty array then).
    QByteArray nextRequest(int timeoutMs = 2000);
    bool hasRequest() const { return !pending_.isEmpty(); }
    quint16 lastSenderPort() const { return lastSenderPort_; }

signals:
    void requestReceived(const QByteArray &request, const QHostAddress &sender, quint16 senderPort);

private:
    void readPending();

    GatewayState &state_;
    QUdpSocket *socket_;
    bool answering_ = true;
    QList<QByteArray> pending_;
    QHostAddress lastSender_;
    quint16 lastSenderPort_ = 0;
};
