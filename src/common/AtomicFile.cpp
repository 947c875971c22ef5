#include "common/AtomicFile.h"

#include "platform/FileSystem.h"

#include <QDir>
#include <QSaveFile>

#include <utility>

namespace {

AtomicFile::DiskWrite &diskWrite()
{
    static AtomicFile::DiskWrite write = FileSystem::writeAll;
    return write;
}

bool failed(const QString &path, const QString &why, QString *error)
{
    if (error)
        *error = QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), why);
    return false;
}

// A pipe or a device has no earlier content to keep and cannot be renamed over without destroying it.
bool writeInPlace(const QString &path, const QByteArray &data, QString *error)
{
    QString why;
    const int handle = FileSystem::openInPlace(path, &why);
    if (handle < 0)
        return failed(path, why, error);
    const bool written = diskWrite()(handle, data, false, &why);
    FileSystem::closeHandle(handle);
    return written || failed(path, why, error);
}

} // namespace

bool writeFileAtomically(const QString &path, const QByteArray &data, QString *error)
{
    switch (FileSystem::kind(path)) {
    case FileSystem::Kind::CharDevice:
    case FileSystem::Kind::Fifo:
        return writeInPlace(path, data, error);
    case FileSystem::Kind::BlockDevice:
        return failed(path, QStringLiteral("it is a block device, not a file; it was left as it is"), error);
    case FileSystem::Kind::Socket:
        return failed(path, QStringLiteral("it is a socket, not a file; it was left as it is"), error);
    case FileSystem::Kind::Absent:
    case FileSystem::Kind::Regular:
    case FileSystem::Kind::Directory:
    case FileSystem::Kind::Other:
        break;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(path, file.errorString(), error);
    // The bytes go to the system directly and are synced before the rename: a buffered write whose
    // failure shows only at the flush would otherwise let an empty file replace the earlier one.
    QString why;
    if (!diskWrite()(file.handle(), data, true, &why)) {
        file.cancelWriting();
        return failed(path, why + QStringLiteral("; the earlier file was left as it was"), error);
    }
    if (!file.commit())
        return failed(path, file.errorString(), error);
    return true;
}

namespace AtomicFile {

ScopedDiskWrite::ScopedDiskWrite(DiskWrite write) : previous_(std::exchange(diskWrite(), std::move(write))) {}

ScopedDiskWrite::~ScopedDiskWrite()
{
    diskWrite() = std::move(previous_);
}

} // namespace AtomicFile
