// xbtool as support staff run it: commands on a data folder's tables named
// with or without extension, tags that use the index function UP, and SQL.
#include "xbase/Cursor.h"
#include "xbase/CodePage.h"
#include "xbase/Expression.h"
#include "xbase/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace {

using xb::testing::TempFolder;

struct ToolRun {
    int status = -1;
    std::string out;
};

ToolRun xbtool(const std::string& args)
{
    ToolRun r;
    const std::string cmd = std::string(ZV_BIN_DIR) + "/xbtool " + args + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    const int status = ::pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// A folder with KUNDE.DBF (three records) and a tag on UP(NAVN), as the
// registers of a data folder have; UP is bound here from textfold as the
// program binds it.
class Folder : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!xb::UserFunctions::instance().find("UP"))
            xb::UserFunctions::instance().bindLibraryFunction("UP", "textfold.dll", "MyUpper", 1);
        xb::Table::create(dir.file("KUNDE.DBF"), xb::Table::parseFieldDefinitions("NAVN,C,10,0"));
        auto c = xb::Cursor::open(dir.file("KUNDE.DBF"), xb::OpenMode::Exclusive);
        for (const char* navn : {"Ærlig", "berg", "Øst"}) {
            xb::Record r = c->table().blank();
            c->table().setValue(r, 0, xb::Value::chars(xb::fromUtf8(navn, xb::CodePage::Cp850)));
            c->append(r);
        }
        c->createTag({"NAVN", "UP(NAVN)", "", false, false});
    }
    void TearDown() override { xb::UserFunctions::instance().remove("UP"); }

    TempFolder dir;
};

TEST_F(Folder, EveryCommandTakesTablesThatUseUpWithOrWithoutExtension)
{
    const std::string table = dir.file("kunde");
    struct Case {
        std::string args;
        std::string expected;
    } cases[] = {
        {"info " + table, "tag\tNAVN\tUP(NAVN)"},
        {"dump " + table + " --tag NAVN", "2\t\tberg\n1\t\tÆrlig\n3\t\tØst\n"},
        {"seek " + table + " NAVN BERG", "found=Y matches=1 recnos=2"},
        {"check " + table, "OK\tNAVN"},
        {"sql " + dir.path().string() + " \"SELECT COUNT(*) FROM kunde WHERE UP(navn) = 'BERG'\"", "\n1\n"},
        {"reindex " + table, "reindexed\t1 tags"},
    };
    for (const Case& c : cases) {
        const ToolRun r = xbtool(c.args);
        EXPECT_EQ(r.status, 0) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.expected), std::string::npos) << c.args << "\n" << r.out;
    }
}

TEST_F(Folder, SampleCreatesTheDbfFile)
{
    const ToolRun r = xbtool("sample " + dir.file("ny") + " 10");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(std::filesystem::exists(dir.file("NY.DBF")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("NY")));
    EXPECT_NE(xbtool("info " + dir.file("ny")).out.find("records\t10"), std::string::npos);
}

TEST_F(Folder, AMissingTableIsReported)
{
    const ToolRun r = xbtool("dump " + dir.file("borte"));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("borte.DBF"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("filen finnes ikke"), std::string::npos) << r.out;
}

} // namespace
