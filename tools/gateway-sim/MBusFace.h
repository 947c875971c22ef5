#pragma once

// The simulated gateway's M-Bus port on UDP: every datagram goes to the model and its answers go back to
// the sender. Once the radio module listens, its frames are sent to whoever configured it, every
// frameIntervalMs (0: once). Binds loopback addresses only.

#include "MBusGatewayModel.h"

#include <QHostAddress>
#include <QObject>

class QTimer;
class QUdpSocket;

class MBusFace : public QObject {
    Q_OBJECT
public:
    explicit MBusFace(QObject *parent = nullptr);

    MBusGatewayModel &model() { return model_; }
    void setFrameInterval(int ms) { frameIntervalMs_ = ms; }
    // Delay before each answer, as a slow bus would have it.
    void setAnswerDelay(int ms) { answerDelayMs_ = ms; }

    // False with `error` for an address that is not loopback or a port that cannot be bound. Port 0 picks
    // a free one (port()).
    bool listen(const QHostAddress &address, quint16 port, QString *error = nullptr);
    quint16 port() const;

signals:
    void requestHandled(const QByteArray &request);

private:
    void readPending();
    void sendFrames();

    MBusGatewayModel model_;
    QUdpSocket *socket_ = nullptr;
    QTimer *frames_ = nullptr;
    QHostAddress peer_;
    quint16 peerPort_ = 0;
    int frameIntervalMs_ = 0;
    int answerDelayMs_ = 0;
    bool wasListening_ = false;
};
