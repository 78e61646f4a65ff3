/*
 * Traps form a stack through previous_, with the innermost in activeTrap; halt counts and throws
 * to that trap, and only with none flushes output and exits.
 */
#include "Halt.h"

#include <cstdio>
#include <cstdlib>

namespace zv::sys {
namespace {

HaltTrap* activeTrap = nullptr;

} // namespace

HaltTrap::HaltTrap() : previous_(activeTrap)
{
    activeTrap = this;
}

HaltTrap::~HaltTrap()
{
    activeTrap = previous_;
}

void halt(int exitCode)
{
    if (HaltTrap* trap = activeTrap) {
        ++trap->count_;
        trap->exitCode_ = exitCode;
        throw Halted{exitCode};
    }
    std::fflush(nullptr);
    std::exit(exitCode);
}

} // namespace zv::sys
