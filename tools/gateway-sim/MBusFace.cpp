#include "MBusFace.h"

#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

MBusFace::MBusFace(QObject *parent)
    : QObject(parent), socket_(new QUdpSocket(this)), frames_(new QTimer(this))
{
    frames_->setSingleShot(true);
    connect(frames_, &QTimer::timeout, this, [this] { sendFrames(); });
    connect(socket_, &QUdpSocket::readyRead, this, [this] { readPending(); });
}

bool MBusFace::listen(const QHostAddress &address, quint16 port, QString *error)
{
    if (!address.isLoopback()) {
        if (error)
            *error = QStringLiteral("%1 is not a loopback address").arg(address.toString());
        return false;
    }
    if (!socket_->bind(address, port)) {
        if (error)
            *error = socket_->errorString();
        return false;
    }
    return true;
}

quint16 MBusFace::port() const
{
    return socket_->localPort();
}

void MBusFace::readPending()
{
    while (socket_->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket_->receiveDatagram();
        const QList<QByteArray> answers = model_.handle(datagram.data());
        const QHostAddress sender = datagram.senderAddress();
        const quint16 senderPort = quint16(datagram.senderPort());
        for (const QByteArray &answer : answers) {
            if (answerDelayMs_ > 0)
                QTimer::singleShot(answerDelayMs_, this, [this, answer, sender, senderPort] {
                    socket_->writeDatagram(answer, sender, senderPort);
                });
            else
                socket_->writeDatagram(answer, sender, senderPort);
        }
        if (model_.radioListening() && !wasListening_) {
            peer_ = sender;
            peerPort_ = senderPort;
            frames_->start(answerDelayMs_ + 20);
        }
        wasListening_ = model_.radioListening();
        if (!wasListening_)
            frames_->stop();
        emit requestHandled(datagram.data());
    }
}

void MBusFace::sendFrames()
{
    if (!model_.radioListening())
        return;
    for (const QByteArray &frame : model_.wirelessFrames())
        socket_->writeDatagram(frame, peer_, peerPort_);
    if (frameIntervalMs_ > 0)
        frames_->start(frameIntervalMs_);
}
