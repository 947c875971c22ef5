#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// What the writers and the update lock need to know of the system beyond what Qt tells: the kind of
// special file a path names, bytes handed to the system with every failure seen, and which processes
// still live.
namespace FileSystem {

enum class Kind {
    Absent,  // nothing there (a dangling link counts as absent: the write creates its target)
    Regular, // a regular file, or a link to one
    Directory,
    CharDevice,  // a terminal, /dev/null and the like: written in place
    Fifo,        // a pipe: written in place
    BlockDevice, // a disk
    Socket,
    Other, // could not be examined (a link loop, a path through a file)
};

// The kind of what `path` names, following links.
Kind kind(const QString &path);

// Opens a pipe or a device named by `path` for writing in place, without creating or truncating
// anything. A pipe that no program reads from is refused rather than waited for: the wait could last
// for ever, with the window frozen and termination signals unanswered. -1 with the reason on failure;
// close the handle with closeHandle().
int openInPlace(const QString &path, QString *why);
void closeHandle(int handle);

// Writes all of `data` to the open descriptor `handle`, retrying short writes, then, when `sync`, asks
// the system to put it on the disk. False with the system's reason on any failure: no space, a quota, an
// I/O error, also one the disk reports only when synced.
bool writeAll(int handle, const QByteArray &data, bool sync, QString *why);

// True while the process `pid` of this machine exists (a zombie counts as existing).
bool processExists(qint64 pid);

// The processes that run the program file `program` (an absolute path): its executable, or a script
// given to an interpreter. Found through /proc; empty where the system has none.
QList<qint64> processesRunning(const QString &program);

} // namespace FileSystem
