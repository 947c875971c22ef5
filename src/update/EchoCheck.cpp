/*
 * Checks a device as a chain of single echo requests driven by a single-shot timer. Each outcome
 * arms a short step, and the step either ends the check or sends the next request. A generation
 * counter ties each request's callback to the check that sent it. Every stop and end bumps the
 * counter, so outcomes that arrive after a stop, an end or a restart are dropped.
 */
#include "update/EchoCheck.h"

#include <QElapsedTimer>

#include <memory>

EchoCheck::EchoCheck(Echo &echo, Ticks ticks, QObject *parent)
    : QObject(parent), echo_(echo), ticks_(std::move(ticks))
{
    if (!ticks_) {
        // The shared pointer keeps the clock alive inside the lambda for as long as ticks_ holds
        // it.
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        ticks_ = [clock] { return clock->elapsed(); };
    }
    step_.setSingleShot(true);
    step_.setTimerType(Qt::PreciseTimer);
    connect(&step_, &QTimer::timeout, this, &EchoCheck::stepTaken);
}

EchoCheck::~EchoCheck()
{
    stop();
}

void EchoCheck::start(const QString &host)
{
    stop();
    host_ = host;
    running_ = true;
    startTick_ = ticks_();
    ping_ = 0;
    requests_ = 0;
    replies_ = 0;
    sendRequest();
}

void EchoCheck::stop()
{
    if (!running_)
        return;
    running_ = false;
    ++generation_;
    step_.stop();
    echo_.cancel();
}

void EchoCheck::sendRequest()
{
    ++requests_;
    const quint64 generation = generation_;
    echo_.request(host_, RequestTimeoutMs,
                  [this, generation](const EchoOutcome &outcome) { outcomeArrived(generation, outcome); });
}

void EchoCheck::outcomeArrived(quint64 generation, const EchoOutcome &outcome)
{
    if (generation != generation_ || !running_)
        return;
    // An error ends the check at once. Any other kind sets ping_ to 1 only for a reply that
    // carries data, so an empty reply counts the same as no reply.
    if (outcome.kind == EchoOutcome::Kind::Error) {
        end(Result::Error, outcome.error);
        return;
    }
    // Each outcome overwrites the one before: it is the last one that decides.
    ping_ = outcome.kind == EchoOutcome::Kind::Reply && outcome.bytes > 0 ? 1 : 2;
    // The wait after each request takes at least one step, so requests follow each other no closer than it.
    step_.start(StepMs);
}

void EchoCheck::stepTaken()
{
    if (!running_)
        return;
    if (ping_ == 1)
        ++replies_;
    // Replies need not come in a row, and the last ping_ decides the result. Example: with no
    // replies and each request waiting its full 400 ms, each round takes about 410 ms. The limit
    // is passed at the 25th step (about 10250 ms), and the check ends NotFound.
    if (replies_ >= RepliesNeeded || ticks_() - startTick_ > CheckLimitMs)
        end(ping_ == 1 ? Result::Found : Result::NotFound);
    else
        sendRequest();
}

void EchoCheck::end(Result result, const QString &error)
{
    running_ = false;
    // running_ is cleared and the generation bumped before finished is emitted. A slot that calls
    // start() again therefore begins a fresh check, and isRunning() already reads false there.
    ++generation_;
    step_.stop();
    echo_.cancel();
    emit finished(result, error);
}
