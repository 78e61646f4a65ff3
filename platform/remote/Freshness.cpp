#include "Freshness.h"

#include <array>
#include <atomic>
#include <limits>
#include <mutex>

namespace zv::remote {

namespace {

using Clock = AnswerClock;

std::atomic<Clock::rep> offset{0};
// Answers got up to this moment (the clock's count) are old whatever their age.
std::atomic<Clock::rep> forgottenAt{std::numeric_limits<Clock::rep>::min()};

// The actions of the event loop's thread: the one running (its turn's
// start), and the turns that ended last, each from its start to its end.
struct Turn {
    Clock::time_point start, end;
};
struct Actions {
    std::mutex mutex;
    int depth = 0;
    Clock::time_point runningSince;
    // A ring of the last ended turns, oldest overwritten first. Answers of
    // turns older than these are older than a second by far, or were got
    // in a burst of actions (key repeat) where ageing from the answer's own
    // moment asks again at most once a second.
    std::array<Turn, 64> ended{};
    size_t next = 0, count = 0;

    void end(Clock::time_point at)
    {
        ended[next] = {runningSince, at};
        next = (next + 1) % ended.size();
        if (count < ended.size()) ++count;
    }
    // The moment an answer got at `at` starts to age; nullopt-like max()
    // while its action still runs.
    Clock::time_point agesFrom(Clock::time_point at) const
    {
        if (depth > 0 && at >= runningSince) return Clock::time_point::max();
        for (size_t i = 0; i < count; ++i) {
            const Turn& t = ended[(next + ended.size() - 1 - i) % ended.size()];
            if (at > t.end) break;  // got between actions
            if (at >= t.start) return t.end;
        }
        return at;
    }
};

Actions& actions()
{
    static Actions a;
    return a;
}

} // namespace

Clock::time_point answerNow()
{
    return Clock::now() + Clock::duration(offset.load(std::memory_order_relaxed));
}

void advanceAnswerClock(std::chrono::milliseconds by)
{
    offset.fetch_add(std::chrono::duration_cast<Clock::duration>(by).count(), std::memory_order_relaxed);
}

bool answerFresh(Clock::time_point at, Clock::time_point now)
{
    if (at.time_since_epoch().count() <= forgottenAt.load(std::memory_order_relaxed)) return false;
    Actions& a = actions();
    std::lock_guard lock(a.mutex);
    const Clock::time_point from = a.agesFrom(at);
    return from == Clock::time_point::max() || now - from < kAnswerKeptFor;
}

void forgetAnswers()
{
    forgottenAt.store(answerNow().time_since_epoch().count(), std::memory_order_relaxed);
}

void beginUserAction()
{
    Actions& a = actions();
    std::lock_guard lock(a.mutex);
    if (a.depth++ == 0) a.runningSince = answerNow();
}

void endUserAction()
{
    Actions& a = actions();
    std::lock_guard lock(a.mutex);
    if (a.depth > 0 && --a.depth == 0) a.end(answerNow());
}

void userActionWaits()
{
    Actions& a = actions();
    std::lock_guard lock(a.mutex);
    if (a.depth == 0) return;
    const Clock::time_point now = answerNow();
    a.end(now);
    a.runningSince = now;
}

bool userActionRunning()
{
    Actions& a = actions();
    std::lock_guard lock(a.mutex);
    return a.depth > 0;
}

} // namespace zv::remote
