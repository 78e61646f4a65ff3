// What the list benches share: milliseconds since a moment, and a view's
// reading of rows.
#pragma once

#include "db/GridModel.h"

#include <chrono>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double ms(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// Reads every column of rows [from, to) as a view showing them would.
inline void show(zv::db::GridModel& m, int from, int to)
{
    for (int r = from; r < to; ++r)
        for (int c = 0; c < m.columnCount(); ++c) (void)m.data(m.index(r, c));
}

} // namespace bench
