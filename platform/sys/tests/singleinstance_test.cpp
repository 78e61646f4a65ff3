/*
 * Tests SingleInstance, a lock keyed by program title and user and held through a lock file in a
 * run folder. A second object for the same title and user cannot acquire the lock until the first
 * releases it or is destroyed. Other titles and other users lock separately, a lock left by a
 * process that died is taken over, and titles are made usable as file names.
 */
#include "sys/FixedMachine.h"
#include "sys/SingleInstance.h"

#include "sys/testing/PrivateEnvironment.h"

#include <QFileInfo>

#include <cstdlib>

using zv::sys::SingleInstance;

namespace {

class SingleInstanceTest : public zv::sys::test::PrivateEnvironment {};

} // namespace

TEST_F(SingleInstanceTest, SecondStartOfTheSameTitleAndUserIsRefused)
{
    SingleInstance first("Zorvo");
    ASSERT_TRUE(first.acquire());
    EXPECT_TRUE(first.isHeld());
    // Acquiring again while the lock is held still succeeds.
    EXPECT_TRUE(first.acquire());
    EXPECT_TRUE(first.lockFilePath().startsWith(path("run") + u'/'));

    SingleInstance second("Zorvo");
    EXPECT_FALSE(second.acquire());
    EXPECT_FALSE(second.isHeld());

    first.release();
    EXPECT_FALSE(first.isHeld());
    EXPECT_TRUE(second.acquire());
}

TEST_F(SingleInstanceTest, OtherTitlesAndOtherUsersRunBesideIt)
{
    SingleInstance zorvo("Zorvo");
    ASSERT_TRUE(zorvo.acquire());
    SingleInstance other("Zor2x");
    EXPECT_TRUE(other.acquire());

    zv::sys::FixedMachine otherUser;
    otherUser.user = "annen";
    // ScopedMachine swaps in a machine with a different user, so the same title gets a different
    // lock file.
    zv::sys::ScopedMachine scope(otherUser);
    SingleInstance sameTitle("Zorvo");
    EXPECT_NE(sameTitle.lockFilePath(), zorvo.lockFilePath());
    EXPECT_TRUE(sameTitle.acquire());
}

TEST_F(SingleInstanceTest, LockEndsWithTheObject)
{
    {
        SingleInstance first("Zorvo");
        ASSERT_TRUE(first.acquire());
    }
    SingleInstance again("Zorvo");
    EXPECT_TRUE(again.acquire());
}

TEST_F(SingleInstanceTest, LockOfAProgramThatDiedIsTakenOver)
{
    const QString folder = makeFolder("locks");
    // The fast style forks a child, which acquires the lock and leaves through _Exit without
    // running destructors, so the lock file stays behind.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            SingleInstance dying("Zorvo", folder);
            std::_Exit(dying.acquire() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    SingleInstance next("Zorvo", folder);
    // The lock file still exists, yet acquire succeeds because the process that took the lock has
    // ended.
    ASSERT_TRUE(QFileInfo::exists(next.lockFilePath()));
    EXPECT_TRUE(next.acquire());
}

TEST_F(SingleInstanceTest, TitleCharactersThatCannotNameAFileAreReplaced)
{
    SingleInstance odd("Zorvo/Test ut", path("run"));
    // The slash in the title does not create a subfolder: the file sits directly in the given
    // folder.
    EXPECT_EQ(QFileInfo(odd.lockFilePath()).path(), path("run"));
    EXPECT_TRUE(odd.acquire());
}
