/*
 * Supplies the Clock seam with the local wall-clock time from QDateTime.
 */
#pragma once

#include "platform/Seams.h"

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};
