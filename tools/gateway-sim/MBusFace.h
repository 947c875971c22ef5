#pragma once

// The simulated gateway's M-Bus port on UDP: every datagram goes to the model and its answers go back to
// the sender. Once the radio module listens, its frames are sent to whoever configured it, every
// frameIntervalMs (0: once). Binds loopback addresses only.

#include "MBusGatewayModel.h"

#include <QCommandLineOption>
#include <QHostAddress>
#include <QObject>

class QCommandLineParser;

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

// The M-Bus port's command-line options, for the simulator's program.
struct MBusFaceOptions {
    QCommandLineOption port{QStringLiteral("mbus-port"),
                            QStringLiteral("M-Bus port (default 10000; 0: none)."), QStringLiteral("PORT"),
                            QStringLiteral("10000")};
    QCommandLineOption meter{
        QStringLiteral("meter"),
        QStringLiteral("A wired meter on the M-Bus port: primary address (0..250), "
                       "identification (8 digits), telegram file (one long frame a line). "
                       "Repeatable."),
        QStringLiteral("PRIMARY:ID:FILE")};
    QCommandLineOption radioFrames{QStringLiteral("radio-frames"),
                                   QStringLiteral("File of radio frames the radio module hands over."),
                                   QStringLiteral("FILE")};
    QCommandLineOption radio{QStringLiteral("radio"), QStringLiteral("telit (default), radiocrafts or none."),
                             QStringLiteral("MODULE"), QStringLiteral("telit")};
    QCommandLineOption interval{
        QStringLiteral("frame-interval"),
        QStringLiteral("ms between repeats of the radio frames (default 1000; 0: once)."),
        QStringLiteral("MS"), QStringLiteral("1000")};
    QCommandLineOption delay{QStringLiteral("answer-delay"),
                             QStringLiteral("ms before each answer on the M-Bus port (default 0)."),
                             QStringLiteral("MS"), QStringLiteral("0")};
    QCommandLineOption refuse{
        QStringLiteral("refuse-modes"),
        QStringLiteral("Answer the analyzer and configuration mode commands with something else.")};

    QList<QCommandLineOption> all() const
    {
        return {port, meter, radioFrames, radio, interval, delay, refuse};
    }
    // Sets `face` up from the parsed options and gives the port to listen on; false with `error`.
    bool apply(const QCommandLineParser &parser, MBusFace &face, quint16 &listenPort, QString &error) const;
};
