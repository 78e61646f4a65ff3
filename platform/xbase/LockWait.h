// How long the engine waits for a lock that another handle holds where it
// waits at all (the index lock a reader or writer takes for a moment). The
// wait is a poll with a deadline, never an unbounded blocking lock: a hung
// file share or another program that keeps the lock ends in a Locked error
// ("... er låst av en annen bruker") instead of a frozen caller.
#pragma once

#include <chrono>

namespace xb {

// The process-wide limit (30 seconds unless set). Safe to call from any thread.
std::chrono::milliseconds lockWaitLimit();
void setLockWaitLimit(std::chrono::milliseconds limit);

} // namespace xb
