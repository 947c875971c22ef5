#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Replaces a file as a whole: the new content appears completely or not at all, and a failure (no space,
// a quota, an I/O error, also one the disk reports only when flushed) leaves the old file untouched. On
// failure `error` says why, in words fit for a message box.
//
// A path that names a pipe or a character device (directly or through a link) is written in place, never
// replaced: "-o /dev/stdout" feeds a pipe, and a settings file linked to /dev/null stays a link to the
// device. A pipe that no program reads from is refused rather than waited for. Any other special file (a
// socket, a block device) is refused. A link to a regular file is
// followed: the file it names is replaced and the link stays.
bool writeFileAtomically(const QString &path, const QByteArray &data, QString *error = nullptr);

namespace AtomicFile {

// The step that hands the finished bytes to the system through an open descriptor: all written (and, when
// `sync`, on the disk), or false with the reason.
using DiskWrite = std::function<bool(int handle, const QByteArray &data, bool sync, QString *why)>;

// While it lives, `write` stands in for the real step in every write of the program, so that a test can
// make a write fail the way a full disk would without filling one.
class ScopedDiskWrite {
public:
    explicit ScopedDiskWrite(DiskWrite write);
    ~ScopedDiskWrite();
    ScopedDiskWrite(const ScopedDiskWrite &) = delete;
    ScopedDiskWrite &operator=(const ScopedDiskWrite &) = delete;

private:
    DiskWrite previous_;
};

} // namespace AtomicFile
