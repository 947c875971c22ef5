#include "advanced/ServiceLink.h"

#include <QHostInfo>
#include <QNetworkDatagram>
#include <QUdpSocket>

ServiceLink::ServiceLink(QObject *parent) : QObject(parent), socket_(new QUdpSocket(this))
{
    connect(socket_, &QUdpSocket::readyRead, this, &ServiceLink::readPending);
}

bool ServiceLink::open(QString *error)
{
    if (isOpen())
        return true;
    if (socket_->bind(endpoints_.localAddress, endpoints_.localPort))
        return true;
    if (error)
        *error = QStringLiteral("UDP port %1: %2").arg(endpoints_.localPort).arg(socket_->errorString());
    socket_->abort();
    return false;
}

void ServiceLink::close()
{
    ++generation_;
    answerFrom_.clear();
    socket_->abort();
}

bool ServiceLink::isOpen() const
{
    return socket_->state() == QAbstractSocket::BoundState;
}

quint16 ServiceLink::localPort() const
{
    return socket_->localPort();
}

void ServiceLink::send(const QString &host, const QByteArray &datagram, std::function<void()> sent)
{
    const QHostAddress address(host.trimmed());
    if (!address.isNull()) {
        sendTo(address, datagram, sent);
        return;
    }
    QHostInfo::lookupHost(
        host.trimmed(), this,
        [this, datagram, sent = std::move(sent), generation = generation_](const QHostInfo &info) {
            if (generation != generation_)
                return;
            const QList<QHostAddress> addresses = info.addresses();
            if (info.error() != QHostInfo::NoError || addresses.isEmpty()) {
                emit failed(info.errorString());
                return;
            }
            // The socket is bound for IPv4 and IPv6 alike; the first IPv4 address is the
            // gateway's usual one.
            QHostAddress chosen = addresses.first();
            for (const QHostAddress &a : addresses)
                if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                    chosen = a;
                    break;
                }
            sendTo(chosen, datagram, sent);
        });
}

void ServiceLink::sendTo(const QHostAddress &address, const QByteArray &datagram,
                         const std::function<void()> &sent)
{
    // Answers come back to the bound port; sending from a socket that is not bound would pick another.
    QString error;
    if (!open(&error)) {
        emit failed(error);
        return;
    }
    // From now on only this host answers, even when the datagram cannot be sent: an answer from the host
    // of an earlier command would be taken for this one's.
    answerFrom_ = address;
    if (socket_->writeDatagram(datagram, address, endpoints_.gatewayPort) != datagram.size()) {
        emit failed(QStringLiteral("%1: %2").arg(address.toString(), socket_->errorString()));
        return;
    }
    if (sent)
        sent();
}

void ServiceLink::readPending()
{
    while (socket_->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket_->receiveDatagram();
        if (!datagram.isValid())
            break; // a read that failed would otherwise be retried for ever
        // A socket bound to any address sees IPv4 senders as IPv4-mapped IPv6 addresses.
        if (answerFrom_.isNull() ||
            !datagram.senderAddress().isEqual(answerFrom_, QHostAddress::ConvertV4MappedToIPv4))
            continue;
        emit received(datagram.data());
    }
}
