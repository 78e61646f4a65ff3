/*
 * Tests that the clock and machine services can be swapped for fixed ones through scope objects,
 * and that the standard ones report the system's local time and this computer's identity. While a
 * ScopedClock or ScopedMachine lives, `current()` answers with the replacement. When it ends, the
 * one before it comes back, so nested scopes unwind in stack order. Changes made to a fixed
 * replacement while it is installed show up in the very next call, because `current()` hands back
 * the object itself.
 */
#include "sys/Clock.h"
#include "sys/FixedClock.h"
#include "sys/FixedMachine.h"
#include "sys/Machine.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

using namespace zv::sys;

TEST(Clock, ReplacementAnswersWhileInstalled)
{
    // Starting 30 seconds before midnight on the last day of the year lets the 45-second step
    // cross into a new year: 23:59:30 + 45 s = 00:00:15 on 1 January 2025.
    FixedClock fixed(QDate(2024, 12, 31), QTime(23, 59, 30));
    {
        ScopedClock scope(fixed);
        EXPECT_EQ(Clock::current().today(), QDate(2024, 12, 31));
        fixed.advanceSeconds(45);
        EXPECT_EQ(Clock::current().today(), QDate(2025, 1, 1));
        EXPECT_EQ(Clock::current().now().time(), QTime(0, 0, 15));
        // A negative day count moves back: from 2025-01-01 to 2024-12-31, keeping the time of day.
        fixed.advanceDays(-1);
        EXPECT_EQ(Clock::current().today(), QDate(2024, 12, 31));
        fixed.set(QDateTime(QDate(2000, 2, 29), QTime(8, 0)));
        EXPECT_EQ(Clock::current().now(), QDateTime(QDate(2000, 2, 29), QTime(8, 0)));
    }
    // Compared by address: once the scope has ended, `current()` must be the standard clock object
    // itself, not merely a clock that gives the same time.
    EXPECT_EQ(&Clock::current(), &Clock::standard());
}

TEST(Clock, NestedReplacementsRestoreInOrder)
{
    FixedClock first(QDate(2020, 1, 1));
    FixedClock second(QDate(2021, 1, 1));
    ScopedClock outer(first);
    {
        // The inner scope wins while it lives; when it ends, the outer replacement answers again
        // rather than the standard clock.
        ScopedClock inner(second);
        EXPECT_EQ(Clock::current().today(), QDate(2021, 1, 1));
    }
    EXPECT_EQ(Clock::current().today(), QDate(2020, 1, 1));
}

TEST(Clock, StandardClockIsTheSystemsLocalTime)
{
    // The call is bracketed between two readings of the system clock, so the standard clock must
    // fall between them and carry local time rather than UTC.
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime now = Clock::standard().now();
    const QDateTime after = QDateTime::currentDateTime();
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
    EXPECT_EQ(now.timeSpec(), Qt::LocalTime);
}

TEST(Machine, ReplacementAnswersWhileInstalled)
{
    FixedMachine fixed;
    fixed.name = "KONTOR-PC";
    fixed.addresses = {"00-11-22-33-44-55", "66-77-88-99-AA-BB"};
    {
        ScopedMachine scope(fixed);
        EXPECT_EQ(Machine::current().computerName(), "KONTOR-PC");
        // The user name and IP address are not set on `fixed`; the test expects FixedMachine to
        // answer with these values when those fields are left as they are.
        EXPECT_EQ(Machine::current().userName(), "testbruker");
        EXPECT_EQ(Machine::current().firstHardwareAddress(), "00-11-22-33-44-55");
        EXPECT_EQ(Machine::current().ipAddress(), "10.0.0.17");
        // The first hardware address is read from the list at each call, so emptying the list
        // makes the answer an empty string.
        fixed.addresses.clear();
        EXPECT_EQ(Machine::current().firstHardwareAddress(), "");
    }
    EXPECT_EQ(&Machine::current(), &Machine::standard());
}

TEST(Machine, StandardIdentityOfThisComputer)
{
    const Machine& machine = Machine::standard();
    EXPECT_FALSE(machine.computerName().isEmpty());
    // The name is expected without a domain part (no dot) and no longer than 253 characters.
    EXPECT_FALSE(machine.computerName().contains(u'.'));
    EXPECT_LE(machine.computerName().size(), 253);
    // The user name must match the password entry of the effective user, not a value taken from
    // the environment.
    const passwd* entry = getpwuid(geteuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(machine.userName(), QString::fromLocal8Bit(entry->pw_name));
    // Each hardware address takes the form of uppercase hex pairs joined by hyphens, such as
    // "00-11-22-33-44-55", and the all-zero address is never listed.
    const QRegularExpression form("^[0-9A-F]{2}(-[0-9A-F]{2})+$");
    for (const QString& address : machine.hardwareAddresses()) {
        EXPECT_TRUE(form.match(address).hasMatch()) << address.toStdString();
        EXPECT_NE(address, "00-00-00-00-00-00");
    }
    const QString ip = machine.ipAddress();
    // The reported IP address must not be a loopback address.
    EXPECT_FALSE(ip.startsWith("127.")) << ip.toStdString();
}
