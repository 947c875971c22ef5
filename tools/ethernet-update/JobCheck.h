#pragma once

// What the Ethernet updater stand-in does with a job file: read it, check every element against the job
// format of this gateway, check the files it names, and say what a transfer would write, in order.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace EthernetUpdate {

struct JobReport {
    QString jobPath;
    QString device;       // the address line, once the header could be read
    QStringList steps;    // the transfer, in order
    QStringList problems; // empty when the job is sound

    bool sound() const { return problems.isEmpty(); }
    QString text() const;
};

JobReport checkJob(const QString &jobPath);

// The 32-bit sum of bytes 0 to 2043 of a configuration image, which the image carries little-endian at 2044.
quint32 bankChecksum(const QByteArray &image);
inline constexpr int BankSize = 2048;

} // namespace EthernetUpdate
