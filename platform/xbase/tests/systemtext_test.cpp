// The operating system's reasons inside the engine's messages.
#include "xbase/Error.h"
#include "xbase/SystemText.h"
#include "xbase/FileHandle.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

TEST(SystemText, CommonReasonsAreNorwegianOthersAsTheSystemSaysThem)
{
    const struct {
        int err;
        const char* text;
    } cases[] = {
        {EROFS, "filsystemet er skrivebeskyttet"}, {EACCES, "ingen tilgang"}, {EPERM, "ingen tilgang"},
        {ENOENT, "finnes ikke"},   {ENOSPC, "disken er full"},  {EDQUOT, "disken er full"},
        {EBUSY, "filen er i bruk"}, {ETXTBSY, "filen er i bruk"},
    };
    for (const auto& c : cases) EXPECT_EQ(xb::systemText(c.err), c.text) << c.err;
    EXPECT_EQ(xb::systemText(EMFILE), std::strerror(EMFILE));
}

TEST(SystemText, IsWhatTheUserReadsWhenAFileCannotBeOpened)
{
    xb::testing::TempFolder folder;
    const std::string path = folder.file("MANGLER.FPT");
    try {
        xb::FileHandle::open(path, xb::FileHandle::Access::ReadOnly);
        FAIL() << "a missing file opened";
    } catch (const xb::Error& e) {
        EXPECT_EQ(e.kind(), xb::Error::Kind::NotFound);
        EXPECT_EQ(std::string(e.what()), "åpne (" + path + "): finnes ikke");
    }
}

} // namespace
