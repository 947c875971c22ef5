/*
 * POSIX helpers that go beyond Qt. kind maps stat's mode bits to a Kind. openInPlace, writeAll and
 * closeHandle form a descriptor-level write path for pipes and devices. processExists and
 * processesRunning look for live processes through kill with signal 0 and through /proc. Failures
 * come back as text in the optional `why`.
 */
#include "platform/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileSystem {

// stat follows links. ENOENT gives Absent and any other stat failure gives Other, so callers
// cannot tell a permission error from a link loop.
Kind kind(const QString &path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return errno == ENOENT ? Kind::Absent : Kind::Other;
    if (S_ISREG(status.st_mode))
        return Kind::Regular;
    if (S_ISDIR(status.st_mode))
        return Kind::Directory;
    if (S_ISCHR(status.st_mode))
        return Kind::CharDevice;
    if (S_ISFIFO(status.st_mode))
        return Kind::Fifo;
    if (S_ISBLK(status.st_mode))
        return Kind::BlockDevice;
    if (S_ISSOCK(status.st_mode))
        return Kind::Socket;
    return Kind::Other;
}

int openInPlace(const QString &path, QString *why)
{
    // Without O_CREAT or O_TRUNC nothing is created or emptied. O_NONBLOCK makes opening a FIFO
    // that has no reader fail with ENXIO instead of blocking.
    const int handle = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0) {
        if (why)
            *why = errno == ENXIO ? QStringLiteral("it is a pipe that no program reads from")
                                  : QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    // Once open, a write waits for the reader as a write to any pipe does.
    ::fcntl(handle, F_SETFL, ::fcntl(handle, F_GETFL) & ~O_NONBLOCK);
    return handle;
}

void closeHandle(int handle)
{
    ::close(handle);
}

// Loops until every byte is written. If write returns 4096 of 10000 bytes, next advances by 4096
// and 5904 remain. EINTR is retried. A zero-byte write counts as failure, so the loop cannot spin
// for ever.
bool writeAll(int handle, const QByteArray &data, bool sync, QString *why)
{
    const char *next = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(handle, next, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (why)
                *why = written < 0 ? QString::fromLocal8Bit(std::strerror(errno))
                                   : QStringLiteral("the system took no more bytes");
            return false;
        }
        next += written;
        left -= written;
    }
    // A file system that cannot sync (EINVAL) has nothing more to report; every other failure here is
    // a write that did not reach the disk.
    if (sync && ::fsync(handle) != 0 && errno != EINVAL && errno != ENOTSUP) {
        if (why)
            *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

// Rejects 0 and negatives, which would make kill target process groups, and any value that pid_t
// would truncate. Signal 0 sends nothing. EPERM means the process exists but belongs to another
// user.
bool processExists(qint64 pid)
{
    if (pid <= 0 || pid != qint64(pid_t(pid)))
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// Compares canonical paths, so links and relative paths all match. A program path that does not
// resolve gives an empty list. Each numeric /proc entry matches through its exe link, or else
// through the first two command-line words, e.g. an interpreter followed by the script's path.
QList<qint64> processesRunning(const QString &program)
{
    const QString wanted = QFileInfo(program).canonicalFilePath();
    QList<qint64> found;
    if (wanted.isEmpty())
        return found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        // Non-numeric entries such as /proc/self are not processes and are skipped.
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        const QString folder = QStringLiteral("/proc/") + entry;
        // A program replaced on disk while it runs still counts: its link then ends in " (deleted)".
        QString executable = QFile::symLinkTarget(folder + QStringLiteral("/exe"));
        executable.remove(QRegularExpression(QStringLiteral(" \\(deleted\\)$")));
        bool running = executable == wanted;
        if (!running) {
            QFile commandLine(folder + QStringLiteral("/cmdline"));
            if (commandLine.open(QIODevice::ReadOnly)) {
                // At most 64 KiB of the command line is read, which is enough for the first two
                // NUL-separated words.
                const QList<QByteArray> words = commandLine.read(64 * 1024).split('\0');
                for (qsizetype i = 0; i < qMin<qsizetype>(words.size(), 2) && !running; ++i)
                    running = !words[i].isEmpty() &&
                              QFileInfo(QFile::decodeName(words[i])).canonicalFilePath() == wanted;
            }
        }
        if (running)
            found.append(pid);
    }
    return found;
}

} // namespace FileSystem
