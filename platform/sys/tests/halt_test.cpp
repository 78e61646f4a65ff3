/*
 * Tests halt, which ends the process with an exit code, and HaltTrap, which, while it is alive,
 * turns halt into a thrown Halted carrying that code and records the halts it sees. Traps nest:
 * the innermost live trap counts a halt, and an outer trap sees only the halts made after the
 * inner one has ended.
 */
#include "sys/Halt.h"

#include <gtest/gtest.h>

#include <stdexcept>

using zv::sys::Halted;
using zv::sys::HaltTrap;

TEST(Halt, EndsTheProcessWithItsExitCode)
{
    // The threadsafe style re-runs the test binary for each death test, so the halt ends a child
    // process and not the test run.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(zv::sys::halt(3), ::testing::ExitedWithCode(3), "");
    // With no argument the exit code is 0.
    EXPECT_EXIT(zv::sys::halt(), ::testing::ExitedWithCode(0), "");
}

TEST(Halt, TrapTurnsTheEndIntoACatchableThrow)
{
    HaltTrap trap;
    EXPECT_FALSE(trap.halted());
    try {
        zv::sys::halt(2);
        FAIL() << "halt returned";
    } catch (const Halted& h) {
        EXPECT_EQ(h.exitCode, 2);
    }
    EXPECT_TRUE(trap.halted());
    EXPECT_EQ(trap.count(), 1);
    EXPECT_EQ(trap.exitCode(), 2);
}

TEST(Halt, OrdinaryErrorHandlersDoNotSwallowIt)
{
    HaltTrap trap;
    auto guarded = [] {
        try {
            zv::sys::halt(1);
        } catch (const std::exception&) {
            // an ordinary error handler of the code under test
        }
    };
    // A std::exception handler does not catch Halted, so code under test cannot swallow a halt by
    // accident.
    EXPECT_THROW(guarded(), Halted);
}

TEST(Halt, TrapSeesAHaltEvenWhenEverythingIsCaught)
{
    HaltTrap trap;
    try {
        zv::sys::halt(4);
    } catch (...) {
    }
    // Even when catch(...) swallows the throw, the trap's count and exit code still record the
    // halt.
    EXPECT_EQ(trap.count(), 1);
    EXPECT_EQ(trap.exitCode(), 4);
}

TEST(Halt, InnerTrapCountsOnlyItsOwnHalts)
{
    HaltTrap outer;
    {
        HaltTrap inner;
        EXPECT_THROW(zv::sys::halt(5), Halted);
        EXPECT_EQ(inner.count(), 1);
    }
    EXPECT_EQ(outer.count(), 0);
    EXPECT_THROW(zv::sys::halt(6), Halted);
    EXPECT_EQ(outer.count(), 1);
    EXPECT_EQ(outer.exitCode(), 6);
}
