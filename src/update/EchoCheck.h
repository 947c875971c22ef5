#pragma once

// The check that a device answers at an address: echo requests one after the other until two replies have
// come or 10 s have passed; the outcome of the last request decides. It runs on the caller's event loop
// and never blocks it.

#include "platform/Seams.h"

#include <QObject>
#include <QTimer>

#include <functional>

class EchoCheck : public QObject {
    Q_OBJECT
public:
    static constexpr int RequestTimeoutMs = 400;
    static constexpr int CheckLimitMs = 10000;
    static constexpr int RepliesNeeded = 2;
    // The pause after each request's outcome before the next request or the end of the check.
    static constexpr int StepMs = 10;

    enum class Result { Found, NotFound, Error };

    // A millisecond tick count that only goes forward; the default is the system's monotonic clock.
    using Ticks = std::function<qint64()>;

    explicit EchoCheck(Echo &echo, Ticks ticks = {}, QObject *parent = nullptr);
    ~EchoCheck() override;

    // Starts a check of `host`, ending any check still running without a result.
    void start(const QString &host);
    // Ends a running check without a result.
    void stop();
    bool isRunning() const { return running_; }

    // Outcome of the latest request: 0 none yet, 1 a reply with data, 2 none.
    int ping() const { return ping_; }
    int requestsSent() const { return requests_; }
    int replies() const { return replies_; }

signals:
    // `error` says why for Result::Error.
    void finished(EchoCheck::Result result, const QString &error);

private:
    void sendRequest();
    void outcomeArrived(quint64 generation, const EchoOutcome &outcome);
    void stepTaken();
    void end(Result result, const QString &error = {});

    Echo &echo_;
    Ticks ticks_;
    QTimer step_;
    QString host_;
    quint64 generation_ = 0;
    qint64 startTick_ = 0;
    int ping_ = 0;
    int requests_ = 0;
    int replies_ = 0;
    bool running_ = false;
};
