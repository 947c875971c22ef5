/*
 * Runs a separate helper program that owns the raw socket, and passes discovery frames to it and
 * back over the helper's standard input and output. After start, the helper must first write one
 * text line: "ok " followed by the local MAC, or an error. Only after that line does the transport
 * count as open and emit opened. From then on, both directions carry frames as a two-byte
 * big-endian length followed by the frame bytes. Every failure goes through fail(), which emits
 * failed at most once for each open attempt.
 */
#include "dcp/HelperDcpTransport.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
const char HelperName[] = "fabrion-dcp-helper";
}

HelperDcpTransport::HelperDcpTransport(QObject *parent) : DcpTransport(parent)
{
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.setReadChannel(QProcess::StandardOutput);
    connect(&process_, &QProcess::readyReadStandardOutput, this, &HelperDcpTransport::readOutput);
    // Only a start failure is reported here. Other process errors are left to the finished handler
    // or to the greeting line.
    connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        // A helper that is there but cannot be started is one kept for a group the user is not in.
        if (QFileInfo::exists(process_.program()))
            fail(QStringLiteral("this user may not run %1 (%2)")
                     .arg(process_.program(), process_.errorString()),
                 true);
        else
            fail(QStringLiteral("cannot start %1: %2").arg(process_.program(), process_.errorString()),
                 false);
    });
    // A helper that ends after its greeting, or while the transport is open, is reported with its
    // standard error text. fail() stays silent if the failure was already reported.
    connect(&process_, &QProcess::finished, this, [this] {
        if (greeted_ || open_)
            fail(QStringLiteral("the helper program ended: %1")
                     .arg(QString::fromLocal8Bit(process_.readAllStandardError()).trimmed()),
                 false);
    });
}

HelperDcpTransport::~HelperDcpTransport()
{
    // Closing its input ends the helper; it holds nothing that needs more.
    process_.closeWriteChannel();
    // The helper gets one second to exit after its input closes; after that it is killed so the
    // destructor cannot hang.
    if (!process_.waitForFinished(1000))
        process_.kill();
}

QString HelperDcpTransport::helperPath()
{
    const QString dir = QCoreApplication::applicationDirPath();
    // These are the two places checked, in order. The second is resolved relative to the
    // executable's folder.
    const QString candidates[] = {dir + u'/' + QLatin1String(HelperName),
                                  dir + QStringLiteral("/../lib/fabrion/") + QLatin1String(HelperName)};
    // The first that exists, executable or not: an installed helper is kept for one group, and a user
    // outside it must hear that, not that there is no helper.
    for (const QString &path : candidates) {
        if (QFileInfo::exists(path))
            return QFileInfo(path).canonicalFilePath();
    }
    // If neither path exists, the first one is returned so that the start error names the expected
    // path.
    return candidates[0];
}

void HelperDcpTransport::open(const QString &interfaceName)
{
    // Clears the state of any earlier attempt, so the greeting is awaited again and fail() can
    // report once more.
    open_ = false;
    greeted_ = false;
    buffer_.clear();
    process_.start(helperPath(), {interfaceName});
}

void HelperDcpTransport::send(const QByteArray &frame)
{
    // Frames sent before the greeting said "ok", or after a failure, are dropped without notice.
    if (!open_)
        return;
    QByteArray message;
    // The length prefix is big-endian. For example, a 300-byte frame is prefixed with the bytes
    // 0x01 and 0x2C. Frames longer than 65535 bytes do not fit this prefix.
    message.append(char(frame.size() >> 8));
    message.append(char(frame.size() & 0xFF));
    message.append(frame);
    process_.write(message);
}

void HelperDcpTransport::readOutput()
{
    buffer_.append(process_.readAllStandardOutput());
    // Until the first newline arrives, nothing is treated as a frame. Bytes that follow the
    // greeting in the same read are parsed as frames right below.
    if (!greeted_) {
        const qsizetype end = buffer_.indexOf('\n');
        if (end < 0)
            return;
        const QString line = QString::fromLocal8Bit(buffer_.left(end));
        buffer_.remove(0, end + 1);
        greeted_ = true;
        if (line.startsWith(QLatin1String("ok "))) {
            const auto mac = Dcp::parseMac(line.mid(3).trimmed());
            if (mac) {
                mac_ = *mac;
                open_ = true;
                emit opened();
            } else {
                fail(QStringLiteral("the helper program named no address"), false);
                return;
            }
        } else {
            const QString reason = line.startsWith(QLatin1String("error ")) ? line.mid(6) : line;
            // Permission is judged only by this text appearing in the helper's reason.
            const bool denied = reason.contains(QLatin1String("Operation not permitted"));
            fail(reason, denied);
            return;
        }
    }
    // Takes out every complete frame in the buffer. A partial frame stays buffered until the next
    // read completes it. For example, bytes 00 05 followed by three payload bytes wait for two
    // more.
    while (buffer_.size() >= 2) {
        const int length = (quint8(buffer_[0]) << 8) | quint8(buffer_[1]);
        if (buffer_.size() < 2 + length)
            return;
        const QByteArray frame = buffer_.mid(2, length);
        buffer_.remove(0, 2 + length);
        emit frameReceived(frame);
    }
}

void HelperDcpTransport::fail(const QString &message, bool permissionDenied)
{
    // A failure counts only before the greeting or while open. Setting greeted_ and clearing open_
    // makes any later failure silent until the next open().
    const bool wasUsable = open_ || !greeted_;
    open_ = false;
    greeted_ = true;
    if (wasUsable)
        emit failed(message, permissionDenied);
}
