/*
 * Asks a version service over HTTP/1.0 whether a newer version exists, and turns every failure
 * into an empty answer. fetchReply opens one QTcpSocket per request and writes the versionRequest
 * text once connected. On every read, close or error it passes the received bytes to
 * parseHttpReply, until the reply is complete. checkForNewerVersion then compares the body with
 * the local version through newerVersionReported and Conv_Version. Open requests live in running_,
 * and finish removes one before answering it through the event loop; cancel empties the list and
 * raises cancelGeneration_ so that answers already queued are dropped.
 */
#include "texts/VersionCheck.h"

#include "common/Product.h"
#include "texts/ULanguage.h"

#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace {

const QByteArray VersionPath = "/home/download/GetversionSW.asp";
const QByteArray AcceptedTypes = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";

// A decimal integer with an optional sign and nothing else.
bool readDecimal(QStringView text, int *value)
{
    // At most one sign is skipped. "+" or an empty text leave nothing to read and fail below, so
    // "-12" gives -12 while "1.2" and "+" are rejected.
    qsizetype i = 0;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    if (i == text.size())
        return false;
    for (qsizetype j = i; j < text.size(); ++j)
        if (text[j] < QLatin1Char('0') || text[j] > QLatin1Char('9'))
            return false;
    // toInt also reports failure for digit runs that do not fit an int, such as "99999999999".
    bool ok = false;
    *value = text.toInt(&ok, 10);
    return ok;
}

// Finds the blank line that ends the headers, with either CRLF or bare LF line ends. Whichever
// separator starts first wins, and its length goes to separatorLength so the body starts right
// after it. Returns -1 when neither is there yet.
qsizetype headerEnd(const QByteArray &bytes, qsizetype *separatorLength)
{
    const qsizetype crlf = bytes.indexOf("\r\n\r\n");
    const qsizetype lf = bytes.indexOf("\n\n");
    if (crlf >= 0 && (lf < 0 || crlf < lf)) {
        *separatorLength = 4;
        return crlf;
    }
    *separatorLength = 2;
    return lf;
}

} // namespace

int Conv_Version(const QString &Ver_str)
{
    const qsizetype blank = Ver_str.indexOf(QLatin1Char(' '));
    // Everything after the first blank is read, so "VER. 1.002" yields "1.002"; a text without a
    // blank is read whole.
    const QString t = trimControls(blank < 0 ? QStringView(Ver_str) : QStringView(Ver_str).mid(blank + 1));
    if (t.size() < 5)
        return -1;
    // The second character is the decimal point and is skipped.
    const QString digits = t.left(1) + t.mid(2, 3);
    // Only these four characters count: "1.0025" also gives 1002, while "X.002" gives -1.
    int value = -1;
    return readDecimal(digits, &value) ? value : -1;
}

bool newerVersionReported(const QString &reply, const QString &localVersion)
{
    const QString r = trimControls(reply);
    if (r.isEmpty() || r.toUpper() == QLatin1String("VER. 0.000"))
        return false;
    const int local = Conv_Version(localVersion);
    const int remote = Conv_Version(r);
    // An unreadable version on either side means no newer version. Example: local "VER. 1.002"
    // gives 1002 and reply "VER. 1.010" gives 1010, so the answer is true.
    return local != -1 && remote != -1 && remote > local;
}

QByteArray versionRequest(const QString &host, quint16 port, const QString &softwareCode)
{
    // toAce gives the ASCII form of an internationalised host name; if it yields nothing, the
    // host's Latin-1 bytes are sent instead.
    QByteArray hostHeader = QUrl::toAce(host);
    if (hostHeader.isEmpty())
        hostHeader = host.toLatin1();
    // The default port is left out of the Host header; port 8080 gives "Host: example.org:8080".
    if (port != 80)
        hostHeader += ':' + QByteArray::number(port);
    // HTTP/1.0 without keep-alive lets the server end the body by closing the connection, which
    // parseHttpReply relies on when no Content-Length arrives. The software code is
    // percent-encoded so that blanks or '&' cannot break the query.
    return "GET " + VersionPath + "?nomesw=" + QUrl::toPercentEncoding(softwareCode) + " HTTP/1.0\r\n" +
           "Host: " + hostHeader + "\r\n" + "Accept: " + AcceptedTypes + "\r\n" + "User-Agent: Fabrion/" +
           QByteArray(Product::SoftwareVersion.data(), Product::SoftwareVersion.size()) + "\r\n\r\n";
}

HttpReply parseHttpReply(const QByteArray &bytes, bool connectionClosed)
{
    HttpReply reply;
    qsizetype separator = 0;
    const qsizetype end = headerEnd(bytes, &separator);
    // Headers not finished yet: wait for more bytes. If the connection is already closed, the
    // reply is complete and failed, with ok still false.
    if (end < 0) {
        reply.complete = connectionClosed;
        return reply;
    }
    // Lines are split on '\n' and each is trimmed later, which also drops the '\r' of CRLF line
    // ends.
    const QList<QByteArray> lines = bytes.left(end).split('\n');
    // "HTTP/1.x 200 OK": the status is the second word.
    const QList<QByteArray> status = lines.first().trimmed().split(' ');
    bool statusOk = false;
    // Example: "HTTP/1.0 200 OK" splits into three words and gives 200. A one-word status line or
    // a non-numeric code leaves statusOk false.
    const int code = status.size() >= 2 ? status[1].toInt(&statusOk) : 0;
    const bool success = lines.first().startsWith("HTTP/") && statusOk && code >= 200 && code < 300;

    qint64 contentLength = -1;
    // When Content-Length appears more than once, the last valid value counts; any unreadable or
    // negative value ends parsing at once.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare("Content-Length", Qt::CaseInsensitive) == 0) {
            bool ok = false;
            contentLength = line.mid(colon + 1).trimmed().toLongLong(&ok);
            if (!ok || contentLength < 0) {
                reply.complete = true; // a reply we cannot frame is a failed one
                return reply;
            }
        }
    }

    const QByteArray body = bytes.mid(end + separator);
    if (contentLength >= 0) {
        // Bytes past the announced length are cut off: with Content-Length 10 and "VER. 1.002\r\n"
        // received, the body is "VER. 1.002". ok still follows the status, so a complete 404 reply
        // is not ok.
        if (body.size() >= contentLength) {
            reply.complete = true;
            reply.ok = success;
            reply.body = body.left(contentLength);
        } else {
            // Closed before the announced length arrived: cut short, so failed.
            reply.complete = connectionClosed;
        }
        return reply;
    }
    // Without Content-Length, the body is only known to be whole once the server closes the
    // connection.
    reply.complete = connectionClosed;
    reply.ok = connectionClosed && success;
    if (reply.ok)
        reply.body = body;
    return reply;
}

// One running request: the caller's callback, a socket and a timer (both parented to the service
// and handed to deleteLater by finish or cancel), and all bytes read so far.
struct HttpVersionService::Request {
    std::function<void(const QString &)> done;
    QTcpSocket *socket = nullptr;
    QTimer *timer = nullptr;
    QByteArray received;
};

HttpVersionService::HttpVersionService(QString host, quint16 port, int timeoutMs, QObject *parent)
    : QObject(parent), host_(std::move(host)), port_(port), timeoutMs_(timeoutMs)
{
}

HttpVersionService::~HttpVersionService()
{
    // Drops every open request and raises the generation, so no queued answer runs for them.
    cancel();
}

void HttpVersionService::checkForNewerVersion(std::function<void(bool)> done)
{
    // done is moved into the callback, so it lives until the single answer arrives.
    fetchReply([done = std::move(done)](const QString &reply) {
        done(newerVersionReported(reply, QString(Product::SoftwareVersion)));
    });
}

void HttpVersionService::fetchReply(std::function<void(const QString &)> done)
{
    // running_ owns the request until finish or cancel deletes it. The lambdas below hold the raw
    // pointer, and finish looks it up in running_ before touching it.
    auto *request = new Request{std::move(done), new QTcpSocket(this), new QTimer(this), {}};
    running_.append(request);
    QTcpSocket *socket = request->socket;

    request->timer->setSingleShot(true);
    connect(request->timer, &QTimer::timeout, this, [this, request] { finish(request, QString()); });
    connect(socket, &QTcpSocket::connected, this, [this, request] {
        request->socket->write(versionRequest(host_, port_, QString(Product::SoftwareCode)));
    });
    // Shared by readyRead, disconnected and the error handler; closed tells parseHttpReply whether
    // the server has ended the reply. Going past MaxReplyBytes fails the request before any
    // parsing.
    auto take = [this, request](bool closed) {
        request->received += request->socket->readAll();
        if (request->received.size() > MaxReplyBytes) {
            finish(request, QString());
            return;
        }
        const HttpReply reply = parseHttpReply(request->received, closed);
        if (reply.complete)
            finish(request, reply.ok ? QString::fromUtf8(reply.body) : QString());
    };
    connect(socket, &QTcpSocket::readyRead, this, [take] { take(false); });
    // disconnected and RemoteHostClosedError can both report the same close; the second call finds
    // the request already gone in finish and does nothing.
    connect(socket, &QTcpSocket::disconnected, this, [take] { take(true); });
    connect(socket, &QTcpSocket::errorOccurred, this,
            [this, request, take](QAbstractSocket::SocketError error) {
                // An HTTP/1.0 server ends its reply by closing the connection.
                if (error == QAbstractSocket::RemoteHostClosedError)
                    take(true);
                else
                    finish(request, QString());
            });

    // The timer starts before the connection attempt, so the time-out covers the lookup, the
    // connect and the whole reply.
    request->timer->start(timeoutMs_);
    socket->connectToHost(host_, port_);
}

void HttpVersionService::finish(Request *request, const QString &reply)
{
    // Membership in running_ is the once-only rule: a late time-out, a second close or a cancelled
    // request stops here.
    if (!running_.removeOne(request))
        return; // already answered
    request->timer->stop();
    // Signals are cut before abort, because abort can emit disconnected and re-enter take for a
    // request about to be deleted. deleteLater is used because finish may run inside the socket's
    // own signal.
    request->socket->disconnect(this);
    request->socket->abort();
    request->socket->deleteLater();
    request->timer->deleteLater();
    // Answer from the event loop, never from inside the call that started the request.
    QMetaObject::invokeMethod(
        this,
        [this, done = std::move(request->done), reply, generation = cancelGeneration_] {
            // done was moved out of the request, so it survives the delete below. A cancel before
            // delivery changes cancelGeneration_ and silences it.
            if (generation == cancelGeneration_)
                done(reply);
        },
        Qt::QueuedConnection);
    delete request;
}

void HttpVersionService::cancel()
{
    ++cancelGeneration_; // answers already on their way are dropped too
    // Each request is torn down as in finish but never answered; the emptied running_ turns any
    // later finish call for them into a no-op.
    const QList<Request *> running = std::exchange(running_, {});
    for (Request *request : running) {
        request->socket->disconnect(this);
        request->socket->abort();
        request->socket->deleteLater();
        request->timer->deleteLater();
        delete request;
    }
}
