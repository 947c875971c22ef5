#pragma once

// Test doubles of the seams and a scratch world for windows: nothing here shows a real message box,
// starts a program, opens a browser or touches the network.

#include "texts/UComon.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <deque>
#include <functional>

class FakeMessages final : public Messages {
public:
    enum class Kind { Error, Information, Warning, Question };
    struct Shown {
        Kind kind;
        QString text;
        QuestionIcon icon = QuestionIcon::Confirmation;
    };

    void error(QObject *, const QString &text) override { shown.append({Kind::Error, text}); }
    void information(QObject *, const QString &text) override { shown.append({Kind::Information, text}); }
    void warning(QObject *, const QString &text) override { shown.append({Kind::Warning, text}); }
    bool question(QObject *, const QString &text, QuestionIcon icon) override;
    Answer questionYesNoCancel(QObject *, const QString &text) override;

    QStringList texts() const;
    QString last() const { return shown.isEmpty() ? QString() : shown.last().text; }

    QList<Shown> shown;
    std::deque<bool> answers;           // answers to questions, in order; No when it runs out
    std::deque<Answer> threeWayAnswers; // answers to Yes/No/Cancel questions; Cancel when it runs out
};

class FakeLauncher final : public Launcher {
public:
    struct Call {
        QString program;
        QString parameters;
        bool hidden;
        int timeoutMs;
    };
    LaunchOutcome run(const QString &program, const QString &parameters, bool hidden, int timeoutMs) override;

    QList<Call> calls;
    LaunchOutcome outcome{LaunchOutcome::Kind::Finished, 0, {}};
    std::function<void(const Call &)> onRun; // runs inside run(), e.g. to inspect files the caller wrote
};

class FakeUrlOpener final : public UrlOpener {
public:
    void open(const QUrl &url) override { opened.append(url); }
    QList<QUrl> opened;
};

class FixedClock final : public Clock {
public:
    QDateTime now() const override { return moment; }
    QDateTime moment = QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53));
};

class FakeVersionService final : public VersionService {
public:
    void checkForNewerVersion(std::function<void(bool)> done) override;
    void cancel() override { pending.clear(); }
    // Delivers the reply to the oldest pending request, if any.
    void reply(bool newer);

    int requests = 0;
    std::deque<std::function<void(bool)>> pending;
};

// Answers echo requests from a script, one step per request, each delivered from the event loop (or held
// until release()). Each answered step moves the tick count `now` on by its `advanceMs`, so a check that
// reads ticks() sees the time its requests would take without waiting for it.
class ScriptedEcho final : public Echo {
public:
    struct Step {
        EchoOutcome::Kind kind = EchoOutcome::Kind::NoReply;
        qint64 advanceMs = 0;
    };
    void request(const QString &host, int timeoutMs, std::function<void(const EchoOutcome &)> done) override;
    void cancel() override;
    // Delivers the held request's outcome, if any.
    void release();
    std::function<qint64()> ticks()
    {
        return [this] { return now; };
    }

    std::deque<Step> script;
    Step whenScriptEnds{EchoOutcome::Kind::NoReply, 410};
    bool hold = false;
    QStringList hosts; // one entry per request
    QList<int> timeouts;
    int cancels = 0;
    qint64 now = 0;

private:
    void answer(quint64 generation);
    QObject context_;
    std::function<void(const EchoOutcome &)> pending_;
    Step pendingStep_;
    quint64 generation_ = 0;
};

// A scratch AppDir with the shared state and every double wired into one context.
struct TestWorld {
    TestWorld();

    QTemporaryDir dir;
    Comon state;
    FakeMessages messages;
    FakeLauncher launcher;
    FakeUrlOpener urls;
    FixedClock clock;
    FakeVersionService versions;
    ScriptedEcho echo;
    AppContext context{state, messages, launcher, urls, clock, versions, echo};

    QString path(const QString &relative) const { return state.AppDir + QLatin1Char('/') + relative; }
    void writeFile(const QString &relative, const QByteArray &bytes) const;
    QByteArray readFile(const QString &relative) const;
};
