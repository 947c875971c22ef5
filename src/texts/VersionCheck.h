#pragma once

// The new-version check: the maker's version service is asked over plain HTTP/1.0 and answers with a
// line such as "VER. 1.002". Everything that can go wrong (no connection, an error status, a time-out, a
// reply without a version) counts as "no newer version".

#include "platform/Seams.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// The version number of a version text: the text after the first blank (all of it without a blank),
// trimmed; its first character and the three after the point read as one decimal number ("VER. 1.002"
// gives 1002). -1 when the text is shorter than five characters or those four are not a number.
int Conv_Version(const QString &Ver_str);

// The reply rule: true when the service's reply body names a newer version than the local one. An
// empty reply and "VER. 0.000" (in any letter case) never do.
bool newerVersionReported(const QString &reply, const QString &localVersion);

// The request for `softwareCode`, as the service expects it: an HTTP/1.0 GET without cookies.
QByteArray versionRequest(const QString &host, quint16 port, const QString &softwareCode);

// What a reply's bytes hold so far. Complete once the server closed the connection or sent as many body
// bytes as its Content-Length announced; ok only for a well-formed reply with a 2xx status.
struct HttpReply {
    bool complete = false;
    bool ok = false;
    QByteArray body;
};
HttpReply parseHttpReply(const QByteArray &bytes, bool connectionClosed);

// The version service of the running program: one TCP connection per request, answered asynchronously
// on the caller's thread. Requests are independent of each other; each is answered exactly once unless
// cancelled.
class HttpVersionService final : public QObject, public VersionService {
    Q_OBJECT
public:
    static constexpr int DefaultTimeoutMs = 15000;
    static constexpr quint16 DefaultPort = 80;
    // Replies larger than this are not a version text; the request is dropped as failed.
    static constexpr qsizetype MaxReplyBytes = 64 * 1024;

    explicit HttpVersionService(QString host, quint16 port = DefaultPort, int timeoutMs = DefaultTimeoutMs,
                                QObject *parent = nullptr);
    ~HttpVersionService() override;

    void checkForNewerVersion(std::function<void(bool newer)> done) override;
    void cancel() override;

    // The body of the service's reply, or an empty text for every failure. Asynchronous like the above.
    void fetchReply(std::function<void(const QString &reply)> done);

private:
    struct Request;
    void finish(Request *request, const QString &reply);

    QString host_;
    quint16 port_;
    int timeoutMs_;
    QList<Request *> running_;
    quint64 cancelGeneration_ = 0;
};
