/*
 * Binds the gateway's service port on a loopback UDP socket and hands each datagram to a
 * GatewayState held by reference. Every datagram is remembered as the last sender, queued for
 * nextRequest() and announced through requestReceived(), all before the state answers. Tests can
 * switch answering off and reply themselves through sendToLastSender() or sendTo().
 */
#include "ServicePortFace.h"

#include "GatewayState.h"
#include "Loopback.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkDatagram>
#include <QUdpSocket>

ServicePortFace::ServicePortFace(GatewayState &state, QObject *parent)
    : QObject(parent), state_(state), socket_(new QUdpSocket(this))
{
    connect(socket_, &QUdpSocket::readyRead, this, &ServicePortFace::readPending);
}

bool ServicePortFace::listen(const QHostAddress &address, quint16 port, QString *error)
{
    if (!isLoopbackOnly(address)) {
        if (error)
            *error = refusedAddressMessage(address.toString());
        return false;
    }
    if (socket_->bind(address, port))
        return true;
    if (error)
        *error =
            QStringLiteral("%1 port %2: %3").arg(address.toString()).arg(port).arg(socket_->errorString());
    return false;
}

QHostAddress ServicePortFace::address() const
{
    return socket_->localAddress();
}

quint16 ServicePortFace::port() const
{
    return socket_->localPort();
}

void ServicePortFace::sendToLastSender(const QByteArray &datagram)
{
    sendTo(datagram, lastSender_, lastSenderPort_);
}

void ServicePortFace::sendTo(const QByteArray &datagram, const QHostAddress &to, quint16 port)
{
    // Only ever back onto this machine.
    if (isLoopbackOnly(to))
        socket_->writeDatagram(datagram, to, port);
}

QByteArray ServicePortFace::nextRequest(int timeoutMs)
{
    // The loop processes events in slices of at most 10 ms, and that is how readPending() fills
    // pending_ while waiting.
    const QDeadlineTimer deadline(timeoutMs);
    while (pending_.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return pending_.isEmpty() ? QByteArray() : pending_.takeFirst();
}

void ServicePortFace::readPending()
{
    while (socket_->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket_->receiveDatagram();
        // An invalid datagram stops this round of reading.
        if (!datagram.isValid())
            break;
        lastSender_ = datagram.senderAddress();
        lastSenderPort_ = quint16(datagram.senderPort());
        // Queued whether or not it is answered, so a test sees every request in order.
        pending_.append(datagram.data());
        emit requestReceived(datagram.data(), lastSender_, lastSenderPort_);
        const std::optional<QByteArray> answer = state_.handle(datagram.data());
        if (answer && answering_)
            sendToLastSender(*answer);
    }
}
