// How long what a handle read in shared use is trusted before it asks the
// file again, and the clock that tells. Locks, refreshes and the handle's own
// writes make things current at once; without them a record or an index page
// read a moment ago may be served again for up to kTrustMs.
#pragma once

#include <cstdint>
#include <ctime>

namespace xb::shared {

constexpr int64_t kTrustMs = 1000;

// Milliseconds of a monotonic clock, a few milliseconds coarse: cheap enough
// to ask on every read.
inline int64_t nowMs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

} // namespace xb::shared
