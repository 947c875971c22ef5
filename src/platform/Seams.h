#pragma once

// Every effect a test must not perform for real goes through one of these small interfaces: the real
// implementations live beside this file (or, for message boxes, with the windows), the test doubles in
// tests/support.

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <functional>

class QObject;

// Modal message boxes: error (error icon, OK), information, and questions answered Yes (true) or No, or
// Yes, No or Cancel.
class Messages {
public:
    enum class QuestionIcon { Confirmation, Warning };
    enum class Answer { Yes, No, Cancel };
    virtual ~Messages() = default;
    virtual void error(QObject *owner, const QString &text) = 0;
    virtual void information(QObject *owner, const QString &text) = 0;
    // A warning that needs no answer (warning icon, OK); where a seam shows no icons, it is information.
    virtual void warning(QObject *owner, const QString &text) { information(owner, text); }
    virtual bool question(QObject *owner, const QString &text, QuestionIcon icon) = 0;
    // Confirmation icon; closing the box is Cancel. A double without a Cancel answer (a benchmark's, say)
    // answers as its question() does.
    virtual Answer questionYesNoCancel(QObject *owner, const QString &text)
    {
        return question(owner, text, QuestionIcon::Confirmation) ? Answer::Yes : Answer::No;
    }
};

// Starts a program and waits for it to end, at most timeoutMs. While it waits, the windows keep painting
// but take no user input.
struct LaunchOutcome {
    enum class Kind { NotStarted, Finished, StillRunning };
    Kind kind = Kind::NotStarted;
    int exitCode = -1;
    QString error; // why it did not start, for callers that report it
};

class Launcher {
public:
    virtual ~Launcher() = default;
    virtual LaunchOutcome run(const QString &program, const QString &parameters, bool hidden,
                              int timeoutMs) = 0;
};

// Opens a document or web address with the system's default handler; the outcome is not checked.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual void open(const QUrl &url) = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
};

// Asks the maker's web service whether a newer version exists. Asynchronous: `done` runs later on the
// caller's thread, with false for every failure. Requests are independent (the main window's timer may
// fire while the Options dialog waits for its own): each is answered once; cancel() drops them all.
class VersionService {
public:
    virtual ~VersionService() = default;
    virtual void checkForNewerVersion(std::function<void(bool newer)> done) = 0;
    virtual void cancel() = 0;
};

// One ICMP echo request at a time. `done` runs once, later, on the caller's thread: Reply when an echo reply
// to this very request came with data, NoReply when timeoutMs passed without one, Error when the request
// could not be made (a host that does not resolve, ICMP not allowed, a socket error). A request still
// running when another starts, or when cancel() is called, ends without a report.
struct EchoOutcome {
    enum class Kind { Reply, NoReply, Error };
    Kind kind = Kind::NoReply;
    int bytes = 0; // size of the reply, for Reply
    QString error; // for Error: why, in words fit for the user
};

class Echo {
public:
    virtual ~Echo() = default;
    virtual void request(const QString &host, int timeoutMs,
                         std::function<void(const EchoOutcome &)> done) = 0;
    virtual void cancel() = 0;
};
