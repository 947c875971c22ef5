/*
 * Decides whether an address is this machine's loopback, and words the refusal for one that is
 * not.
 */
#include "Loopback.h"

bool isLoopbackOnly(const QHostAddress &address)
{
    bool ok = false;
    const QHostAddress v4(address.toIPv4Address(&ok));
    return ok ? v4.isInSubnet(QHostAddress(QStringLiteral("127.0.0.0")), 8)
              : address == QHostAddress(QHostAddress::LocalHostIPv6);
}

QString refusedAddressMessage(const QString &address)
{
    return QStringLiteral("%1 is not a loopback address (127.0.0.0/8 or ::1); the simulator serves this "
                          "machine only")
        .arg(address);
}
