// Today and now for the whole program, from one place so tests can set them
// (install a FixedClock with ScopedService<Clock>).
#pragma once

#include "Service.h"

#include <QDate>
#include <QDateTime>

namespace zv::sys {

class Clock {
public:
    virtual ~Clock() = default;

    static Clock& current() { return ServiceSlot<Clock>::current(); }
    // The system's local time.
    static Clock& standard();

    virtual QDateTime now() const;
    QDate today() const { return now().date(); }
};

using ScopedClock = ScopedService<Clock>;

} // namespace zv::sys
