// xbtool and python3-dbf beside another program of the Clipper family that
// holds the table open (zvclipperlike, its open marked with flock() as such
// programs mark it on Linux): pack, zap and reindex refuse the table and
// leave it as it was, the program's later appends all stay, under every
// tag, and python3-dbf reads every record.
#include "foreign/ForeignProgram.h"
#include "kill/KillHarness.h"

#include "xbase/Cursor.h"
#include "xbase/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using xb::testing::TempFolder;

// ANDRE.DBF: KODE C8 (a tag), NR N6 (a tag), NOTAT a memo; 40 records, every
// fifth deleted (so a pack would renumber).
std::string makeTable(const TempFolder& folder)
{
    const std::string path = folder.file("ANDRE.DBF");
    xb::Table::create(path, xb::Table::parseFieldDefinitions("KODE,C,8,0,NR,N,6,0,NOTAT,M,10,0"));
    auto c = xb::Cursor::open(path, xb::OpenMode::Exclusive);
    c->createTag({"KODE", "KODE", "", false, false});
    c->createTag({"NR", "NR", "", false, false});
    for (uint32_t i = 1; i <= 40; ++i) {
        xb::Record rec = c->table().blank();
        c->table().setValue(rec, 0, xb::Value::chars("E" + std::to_string(i)));
        c->table().setValue(rec, 1, xb::Value::number(i));
        c->table().setMemo(rec, 2, "notat " + std::to_string(i));
        c->append(rec);
        if (i % 5 == 0) c->setDeleted(i, true);
    }
    return path;
}

TEST(OtherProgramBesideXbtool, PackZapAndReindexRefuseTheTableAndItsSavesStay)
{
    TempFolder folder;
    const std::string table = makeTable(folder);
    const std::string before = TempFolder::readAll(table), indexBefore = TempFolder::readAll(folder.file("ANDRE.CDX"));
    zv::testing::ForeignProgram other(table, "shared");
    ASSERT_TRUE(other.opened()) << other.greeting();
    for (const char* command : {"pack", "zap", "reindex"}) {
        SCOPED_TRACE(command);
        const auto run = zv::testing::kill::runProgram("xbtool", {command, table});
        EXPECT_EQ(run.exitCode, 2) << run.out;
        EXPECT_NE(run.out.find("ANDRE er i bruk av et annet program"), std::string::npos) << run.out;
        EXPECT_EQ(TempFolder::readAll(table), before);
        EXPECT_EQ(TempFolder::readAll(folder.file("ANDRE.CDX")), indexBefore);
    }
    EXPECT_EQ(other.command("append 400 P"), "appended 41 440");
    EXPECT_EQ(other.quit(), 0);

    const auto check = zv::testing::kill::runProgram("xbtool", {"check", table});
    EXPECT_EQ(check.exitCode, 0) << check.out;
    auto c = xb::Cursor::open(table, xb::OpenMode::Shared, true);
    EXPECT_EQ(c->table().recordCount(), 440u);
    c->setOrder("NR");
    for (uint32_t n = 41; n <= 440; ++n) ASSERT_TRUE(c->seek(xb::Value::number(n))) << n;

    if (std::system("/usr/bin/python3 -c 'import dbf' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3-dbf is not installed";
    const std::string script = folder.file("read.py");
    TempFolder::writeAll(script, "import dbf, sys\n"
                                 "t = dbf.Table(sys.argv[1], codepage='cp850'); t.open(dbf.READ_ONLY)\n"
                                 "print(len(t), sum(1 for r in t if r.kode.strip().startswith('P')))\n"
                                 "t.close()\n");
    const std::string out = folder.file("py.txt");
    const std::string cmd = "/usr/bin/python3 " + script + " " + table + " >" + out + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << TempFolder::readAll(out);
    EXPECT_EQ(TempFolder::readAll(out), "440 400\n");
}

} // namespace
