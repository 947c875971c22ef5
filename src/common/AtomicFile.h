#pragma once

#include <QByteArray>
#include <QString>

// Replaces a file as a whole: the new content appears completely or not at all, and a failure leaves the
// old file untouched. On failure `error` says why, in words fit for a message box.
bool writeFileAtomically(const QString &path, const QByteArray &data, QString *error = nullptr);
