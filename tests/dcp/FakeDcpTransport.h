#pragma once

// The cable's other end for tests: frames the program sends are kept, and the test (or the devices it
// plays) hands frames back as if they arrived.

#include "dcp/DcpClient.h"

#include <QTimer>

#include <functional>

class FakeDcpTransport : public DcpTransport {
public:
    static constexpr Dcp::Mac Controller{0x02, 0x00, 0x00, 0x00, 0x00, 0x01};

    void open(const QString &name) override
    {
        opened_ = name;
        if (denied) {
            emit failed(QStringLiteral("cannot open a raw Ethernet socket: Operation not permitted"), true);
            return;
        }
        open_ = true;
        emit opened();
    }
    bool isOpen() const override { return open_; }
    Dcp::Mac localMac() const override { return Controller; }
    void send(const QByteArray &frame) override
    {
        sent.append(frame);
        if (answer) {
            const QList<QByteArray> replies = answer(frame);
            for (const QByteArray &reply : replies)
                QTimer::singleShot(0, this, [this, reply] { emit frameReceived(reply); });
        }
    }
    void deliver(const QByteArray &frame) { emit frameReceived(frame); }

    bool denied = false;
    QString opened_;
    QList<QByteArray> sent;
    // The devices on the cable: the frames they answer a request with.
    std::function<QList<QByteArray>(const QByteArray &)> answer;

private:
    bool open_ = false;
};
