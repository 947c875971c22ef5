#pragma once

// The simulator serves this machine only: it binds and answers on loopback addresses (127.0.0.0/8, ::1)
// and on nothing else.

#include <QHostAddress>
#include <QString>

bool isLoopbackOnly(const QHostAddress &address);
QString refusedAddressMessage(const QString &address);
