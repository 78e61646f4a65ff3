// Files of a data folder found without regard to letter case, also when the
// folder was listed a moment before and has changed since.
#include "xbase/Path.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

using xb::testing::TempFolder;

// Makes the folder look unchanged for an hour, so that a listing of it is
// kept for the next look.
void ageFolder(const TempFolder& folder)
{
    timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 3600;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, folder.path().c_str(), times, 0), 0);
}

TEST(FolderNames, AFileMadeRemovedOrRenamedAfterTheFolderWasListedIsSeenWhateverItsCase)
{
    TempFolder folder;
    TempFolder::writeAll(folder.file("Tab.dbf"), "x");
    ageFolder(folder);
    // Nothing of the name: the default spelling, and nothing found.
    EXPECT_EQ(xb::siblingPath(folder.file("Tab.dbf"), ".ZIX"), folder.file("Tab.ZIX"));
    EXPECT_EQ(xb::findExisting(folder.file("TAB.ZIX")), "");
    EXPECT_EQ(xb::findExisting(folder.file("TAB.DBF")), folder.file("Tab.dbf"));
    // Made since, spelled in lower case.
    TempFolder::writeAll(folder.file("tab.zix"), "y");
    EXPECT_EQ(xb::siblingPath(folder.file("Tab.dbf"), ".ZIX"), folder.file("tab.zix"));
    EXPECT_EQ(xb::findExisting(folder.file("TAB.ZIX")), folder.file("tab.zix"));
    // Renamed, then removed.
    ageFolder(folder);
    EXPECT_EQ(xb::findExisting(folder.file("TAB.ZIX")), folder.file("tab.zix"));
    ASSERT_EQ(std::rename(folder.file("tab.zix").c_str(), folder.file("tAb.ZiX").c_str()), 0);
    EXPECT_EQ(xb::findExisting(folder.file("TAB.ZIX")), folder.file("tAb.ZiX"));
    ageFolder(folder);
    EXPECT_EQ(xb::findExisting(folder.file("TAB.ZIX")), folder.file("tAb.ZiX"));
    ASSERT_EQ(std::remove(folder.file("tAb.ZiX").c_str()), 0);
    EXPECT_EQ(xb::findExisting(folder.file("TAB.ZIX")), "");
    EXPECT_EQ(xb::siblingPath(folder.file("Tab.dbf"), ".ZIX"), folder.file("Tab.ZIX"));
}

} // namespace
