/*
 * Implements the recording doubles: each records the call it gets, then answers from a queue the
 * test fills, falling back to a fixed default when that queue is empty. FakeVersionService and
 * ScriptedEcho keep their callbacks pending instead of answering at once. ScriptedEcho answers
 * from a zero-delay timer unless `hold` is set, and a generation counter makes a cancel or a newer
 * request void any answer still queued. TestWorld points the shared state's AppDir at its
 * temporary directory, so the file helpers resolve relative paths inside it.
 */
#include "support/TestDoubles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

bool FakeMessages::question(QObject *, const QString &text, QuestionIcon icon)
{
    shown.append({Kind::Question, text, icon});
    if (answers.empty())
        return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

Messages::Answer FakeMessages::questionYesNoCancel(QObject *, const QString &text)
{
    // The three-way question takes no icon, so Confirmation is recorded for it.
    shown.append({Kind::Question, text, QuestionIcon::Confirmation});
    if (threeWayAnswers.empty())
        return Answer::Cancel;
    const Answer answer = threeWayAnswers.front();
    threeWayAnswers.pop_front();
    return answer;
}

QStringList FakeMessages::texts() const
{
    QStringList list;
    for (const Shown &message : shown)
        list.append(message.text);
    return list;
}

LaunchOutcome FakeLauncher::run(const QString &program, const QString &parameters, bool hidden, int timeoutMs)
{
    calls.append({program, parameters, hidden, timeoutMs});
    // The call is appended first, so `onRun` sees it as calls.last() and can inspect files the
    // caller wrote before the outcome comes back.
    if (onRun)
        onRun(calls.last());
    return outcome;
}

void FakeVersionService::checkForNewerVersion(std::function<void(bool)> done)
{
    ++requests;
    pending.push_back(std::move(done));
}

void FakeVersionService::reply(bool newer)
{
    if (pending.empty())
        return;
    // The callback is moved out and popped before it runs, so a callback that issues a new request
    // appends to `pending` without disturbing the entry being answered.
    const auto done = std::move(pending.front());
    pending.pop_front();
    done(newer);
}

TestWorld::TestWorld()
{
    state.setAppDir(dir.path());
}

void TestWorld::writeFile(const QString &relative, const QByteArray &bytes) const
{
    const QString full = path(relative);
    // Missing parent folders are created first; if the open still fails, nothing is written and
    // nothing is reported.
    QDir().mkpath(QFileInfo(full).path());
    QFile file(full);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

QByteArray TestWorld::readFile(const QString &relative) const
{
    QFile file(path(relative));
    // A missing or unreadable file reads as empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void ScriptedEcho::request(const QString &host, int timeoutMs, std::function<void(const EchoOutcome &)> done)
{
    // Bumping the generation voids any timer still queued for an earlier request, because answer()
    // ignores a generation that is no longer current.
    ++generation_;
    hosts.append(host);
    timeouts.append(timeoutMs);
    pending_ = std::move(done);
    if (script.empty()) {
        pendingStep_ = whenScriptEnds;
    } else {
        pendingStep_ = script.front();
        script.pop_front();
    }
    // The lambda captures the generation of this request, so the queued answer is delivered only
    // if no cancel or newer request came in between.
    if (!hold)
        QTimer::singleShot(0, &context_, [this, generation = generation_] { answer(generation); });
}

void ScriptedEcho::cancel()
{
    ++cancels;
    ++generation_;
    // With `pending_` cleared, a later release() or queued timer delivers nothing.
    pending_ = nullptr;
}

void ScriptedEcho::release()
{
    answer(generation_);
}

void ScriptedEcho::answer(quint64 generation)
{
    // A stale request, or one already answered, is ignored, so each request is answered at most
    // once.
    if (generation != generation_ || !pending_)
        return;
    // Time moves only when a step is answered: once the script has run out, each answered request
    // moves `now` on by 410.
    now += pendingStep_.advanceMs;
    EchoOutcome outcome;
    outcome.kind = pendingStep_.kind;
    if (outcome.kind == EchoOutcome::Kind::Reply)
        outcome.bytes = 1024;
    if (outcome.kind == EchoOutcome::Kind::Error)
        outcome.error = QStringLiteral("scripted failure");
    // std::exchange clears `pending_` before the callback runs, so a callback that starts a new
    // request keeps that request's callback instead of having it wiped afterwards.
    std::exchange(pending_, nullptr)(outcome);
}
