// A confined folder: every file the engine opens there (table, memo, index,
// the index's journal, new files) is opened beneath it without following a
// link, whether the system has openat2 or the name is walked one component
// at a time; what a link points at is neither read nor changed, and paths
// outside every confined folder open as before.
#include "TempFolder.h"
#include "xbase/Confine.h"
#include "xbase/Cursor.h"
#include "xbase/Error.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace xb {
namespace {

namespace fs = std::filesystem;
using xb::testing::TempFolder;

class Confined : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        Confinement::setWalkComponents(GetParam());
        fs::create_directories(root / "DB");
        fs::create_directories(outside);
        // A table with a memo field and a tag, its files copied outside.
        make(root / "DB" / "KODER.DBF");
        for (const char* ext : {".DBF", ".FPT", ".CDX"})
            fs::copy_file(root / "DB" / (std::string("KODER") + ext), outside / (std::string("KODER") + ext));
    }
    void TearDown() override { Confinement::setWalkComponents(false); }

    static void make(const fs::path& dbf)
    {
        Table::create(dbf.string(), Table::parseFieldDefinitions("KODE,C,6,0,NOTAT,M,10,0"));
        auto c = Cursor::open(dbf.string(), OpenMode::Exclusive);
        c->createTag({"KODE", "KODE", "", false, false});
        Record r = c->table().blank();
        c->table().setValue(r, 0, Value::chars("A1"));
        c->table().setMemo(r, 1, "hemmelig");
        c->append(r);
    }
    // A copy of the table in the database under `name`, the file of
    // extension `linked` a link (named `linkName`) to the copy outside.
    void linked(const std::string& name, const std::string& linked, const std::string& linkName)
    {
        for (const char* ext : {".DBF", ".FPT", ".CDX"}) {
            if (ext == linked) fs::create_symlink(outside / (std::string("KODER") + ext), root / "DB" / linkName);
            else fs::copy_file(root / "DB" / (std::string("KODER") + ext), root / "DB" / (name + ext));
        }
    }
    std::string outsideFiles() const
    {
        std::string all;
        for (const auto& e : fs::directory_iterator(outside)) all += e.path().string() + TempFolder::readAll(e.path().string());
        return all;
    }

    TempFolder temp;
    const fs::path root = temp.path() / "root";
    const fs::path outside = temp.path() / "outside";
};

// Opens the table, appends a record with a memo and writes its first one.
void use(const std::string& path)
{
    auto c = Cursor::open(path, OpenMode::Shared, false);
    Record r = c->table().blank();
    c->table().setValue(r, 0, Value::chars("B2"));
    c->table().setMemo(r, 1, "ny");
    c->append(r);
    Record first = c->table().read(1);
    c->table().setMemo(first, 1, "endret");
    c->write(first);
}

TEST_P(Confined, ALinkInAnyComponentOrAnyCompanionFileIsRefusedAndItsTargetUntouched)
{
    linked("MEMOUT", ".FPT", "MEMOUT.FPT");
    linked("MEMOLOW", ".FPT", "memolow.fpt");
    linked("INDEKS", ".CDX", "INDEKS.CDX");
    linked("TABELL", ".DBF", "TABELL.DBF");
    for (const char* ext : {".DBF", ".FPT", ".CDX"}) fs::copy_file(root / "DB" / (std::string("KODER") + ext), root / "DB" / (std::string("JOURNAL") + ext));
    TempFolder::writeAll((outside / "passord.txt").string(), "root:hemmelig\n");
    fs::create_symlink(outside / "passord.txt", root / "DB" / "JOURNAL.ZIX");
    fs::create_directory_symlink(outside, root / "DB" / "UNDER");
    fs::create_directory_symlink(root / "DB", root / "SPEIL");
    const std::string before = outsideFiles();

    const Confinement confinement(root.string());
    const std::string db = (root / "DB").string();
    struct Case {
        std::string path;
        // Whether the refusal says why: a name whose ".." follows a link
        // may not even be found.
        bool toldWhy = true;
    };
    const Case cases[] = {{db + "/MEMOUT"}, {db + "/memout.dbf"}, {db + "/MEMOLOW"}, {db + "/INDEKS.DBF"},
                          {db + "/indeks"}, {db + "/TABELL"}, {db + "/tabell.dbf"}, {db + "/JOURNAL"},
                          {db + "/UNDER/KODER.DBF"}, {(root / "SPEIL" / "KODER.DBF").string()},
                          {db + "/../DB/KODER.DBF"}, {db + "/UNDER/../KODER.DBF", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            use(c.path);
            ADD_FAILURE() << "opened";
        } catch (const Error& e) {
            if (c.toldWhy) {
                EXPECT_NE(e.detail().find("utenfor databasen"), std::string::npos) << e.what();
            }
        }
    }
    EXPECT_EQ(outsideFiles(), before);
    // The database's own tables open, write and make new files as before.
    EXPECT_NO_THROW(use(db + "/koder"));
    EXPECT_NO_THROW(make(root / "DB" / "NY.DBF"));
    EXPECT_NO_THROW(Cursor::open(db + "/NY.DBF")->table().read(1));
    EXPECT_EQ(outsideFiles(), before);
}

TEST_P(Confined, OnlyPathsInAConfinedFolderAndOnlyWhileItIsConfined)
{
    fs::create_symlink(outside / "KODER.DBF", root / "DB" / "LENKE.DBF");
    for (const char* ext : {".FPT", ".CDX"}) fs::copy_file(root / "DB" / (std::string("KODER") + ext), root / "DB" / (std::string("LENKE") + ext));
    {
        const Confinement confinement(root.string());
        EXPECT_TRUE(Confinement::confines((root / "DB" / "LENKE.DBF").string()));
        EXPECT_FALSE(Confinement::confines((outside / "KODER.DBF").string()));
        EXPECT_THROW(Cursor::open((root / "DB" / "LENKE.DBF").string()), Error);
        // A folder outside is no business of the confinement.
        EXPECT_NO_THROW(Cursor::open((outside / "KODER.DBF").string())->table().read(1));
    }
    EXPECT_FALSE(Confinement::confines((root / "DB" / "LENKE.DBF").string()));
    EXPECT_NO_THROW(Cursor::open((root / "DB" / "LENKE.DBF").string())->table().read(1));
}

INSTANTIATE_TEST_SUITE_P(OpenedBeneath, Confined, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "walked" : "openat2"; });

} // namespace
} // namespace xb
