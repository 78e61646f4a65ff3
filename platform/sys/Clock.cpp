/*
 * Supplies the standard clock: one function-static instance reading local time.
 */
#include "Clock.h"

namespace zv::sys {

Clock& Clock::standard()
{
    static Clock clock;
    return clock;
}

QDateTime Clock::now() const
{
    return QDateTime::currentDateTime();
}

} // namespace zv::sys
