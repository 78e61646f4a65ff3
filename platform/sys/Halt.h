// "The process ends": the one call through which the program stops at once
// after a fatal condition (missing files, a data folder that cannot be used).
// In production the process exits with the code given. While a HaltTrap lives
// (tests), the call throws Halted instead, which the test catches.
//
// Halted deliberately does not derive from std::exception, so handlers for
// ordinary errors do not swallow it; the trap also records the halt, so a test
// sees it even when the code under test catches everything.
#pragma once

namespace zv::sys {

struct Halted {
    int exitCode = 0;
};

[[noreturn]] void halt(int exitCode = 0);

class HaltTrap {
public:
    HaltTrap();
    ~HaltTrap();
    HaltTrap(const HaltTrap&) = delete;
    HaltTrap& operator=(const HaltTrap&) = delete;

    bool halted() const { return count_ > 0; }
    int count() const { return count_; }
    int exitCode() const { return exitCode_; }

private:
    friend void halt(int exitCode);

    HaltTrap* previous_;
    int count_ = 0;
    int exitCode_ = 0;
};

} // namespace zv::sys
