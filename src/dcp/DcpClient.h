#pragma once

// The controller's side of discovery and basic configuration: Identify All on the chosen interface and the
// Set and Signal requests to one device, over a transport that carries whole Ethernet frames. Answers are
// matched by the request's Xid and by the device's MAC; whatever else arrives is dropped. Nothing is sent
// but on a caller's request.

#include "dcp/DcpCodec.h"

#include <QObject>
#include <QTimer>

#include <functional>

// Whole Ethernet frames to and from one interface. Opening may take a moment (a helper program holds the
// socket), so it is reported by `opened` or `failed`.
class DcpTransport : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void open(const QString &interfaceName) = 0;
    virtual bool isOpen() const = 0;
    virtual Dcp::Mac localMac() const = 0;
    virtual void send(const QByteArray &frame) = 0;

signals:
    void opened();
    // Opening failed or the transport broke; `permissionDenied` when the system refused the raw socket.
    void failed(const QString &message, bool permissionDenied);
    void frameReceived(const QByteArray &frame);
};

class DcpClient : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Accepted, Refused, NotSupported, NoAnswer, Busy };
    struct Answer {
        Outcome outcome = Outcome::NoAnswer;
        quint8 error = 0; // the device's code when Refused
        QString text;     // the answer in words
    };

    explicit DcpClient(DcpTransport &transport, QObject *parent = nullptr);

    bool busy() const { return timer_.isActive(); }

    // Identify All; `deviceFound` for every device as it answers, `identifyFinished` after `timeoutMs`.
    // False (nothing sent) while another request runs or the transport is not open.
    bool identify(int timeoutMs);
    bool setStationName(const Dcp::Mac &device, const QByteArray &name, Dcp::Storage storage, int timeoutMs);
    bool setIp(const Dcp::Mac &device, const Dcp::Ipv4Suite &ip, Dcp::Storage storage, int timeoutMs);
    bool signal(const Dcp::Mac &device, int timeoutMs);

signals:
    void deviceFound(const Dcp::Device &device);
    void identifyFinished(const QList<Dcp::Device> &devices);
    void setFinished(const DcpClient::Answer &answer);

private:
    bool startSet(const Dcp::Mac &device, const std::function<QByteArray(quint32)> &request, int timeoutMs);
    void onFrame(const QByteArray &bytes);
    void onTimeout();
    void finishSet(const Answer &answer);

    enum class Pending { None, Identify, Set };
    DcpTransport &transport_;
    QTimer timer_;
    Pending pending_ = Pending::None;
    quint32 xid_ = 0;
    Dcp::Mac target_{};
    QList<Dcp::Device> devices_;
};
