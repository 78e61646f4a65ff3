// Putting a renewed table in place of the old one: all of it, or nothing.
#include "tablecheck/TableFiles.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> folderContents(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(folder)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        files[e.path().filename().string()] = {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    return files;
}

void write(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

class ReplaceTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path().toStdString();
        old = folder + "/nmk50.dbf";
        fresh = folder + "/~NY.DBF";
    }

    QTemporaryDir dir;
    std::string folder, old, fresh;
};

TEST_F(ReplaceTable, TakesTheTableWithItsMemoAndIndexUnderTheOldNames)
{
    write(old, "old-dbf");
    write(folder + "/nmk50.fpt", "old-fpt");
    write(folder + "/nmk50.cdx", "old-cdx");
    write(fresh, "new-dbf");
    write(folder + "/~NY.FPT", "new-fpt");
    write(folder + "/~NY.CDX", "new-cdx");
    std::string why;
    ASSERT_TRUE(zvcheck::replaceTable(old, fresh, why)) << why;
    EXPECT_EQ(folderContents(folder), (std::map<std::string, std::string>{
                                          {"nmk50.dbf", "new-dbf"}, {"nmk50.fpt", "new-fpt"}, {"nmk50.cdx", "new-cdx"}}));
}

TEST_F(ReplaceTable, DropsAMemoTheNewTableNoLongerHas)
{
    write(old, "old-dbf");
    write(folder + "/nmk50.fpt", "old-fpt");
    write(fresh, "new-dbf");
    std::string why;
    ASSERT_TRUE(zvcheck::replaceTable(old, fresh, why)) << why;
    EXPECT_EQ(folderContents(folder), (std::map<std::string, std::string>{{"nmk50.dbf", "new-dbf"}}));
}

TEST_F(ReplaceTable, AFailedStepPutsEverythingBack)
{
    write(old, "old-dbf");
    write(folder + "/nmk50.cdx", "old-cdx");
    write(fresh, "new-dbf");
    write(folder + "/~NY.FPT", "new-fpt");
    // The memo's new name is taken by a folder, so the last move fails.
    fs::create_directory(folder + "/NMK50.FPT");
    const auto before = folderContents(folder);
    std::string why;
    EXPECT_FALSE(zvcheck::replaceTable(old, fresh, why));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(folderContents(folder), before);
}

TEST(CompanionFiles, AreFoundInAnyCaseAndNamedInUpperCaseWhenNew)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    write(folder + "/Nmk50.Cdx", "x");
    EXPECT_EQ(zvcheck::companion(folder + "/nmk50.dbf", ".CDX"), folder + "/Nmk50.Cdx");
    EXPECT_EQ(zvcheck::companion(folder + "/nmk50.dbf", ".FPT"), folder + "/nmk50.FPT");
    const std::string a = zvcheck::privateTablePath(folder + "/nmk50.dbf");
    const std::string b = zvcheck::privateTablePath(folder + "/nmk50.dbf");
    EXPECT_NE(a, b);
    EXPECT_EQ(fs::path(a).parent_path(), fs::path(folder));
    EXPECT_EQ(fs::path(a).extension(), ".DBF");
}

} // namespace
