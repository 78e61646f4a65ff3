// Operations killed at every step of their file work, as kill -9 or a crash
// would end them: afterwards the table opens, the check tells the truth
// about it, the repair brings it back, and nothing that was done before the
// kill is lost.
#include "kill/KillHarness.h"

#include "xbase/Cursor.h"
#include "xbase/TableCheck.h"
#include "xbase/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>

namespace {

namespace fs = std::filesystem;
namespace kill = zv::testing::kill;
using xb::testing::TempFolder;

std::string code(int i)
{
    char b[16];
    std::snprintf(b, sizeof b, "R%05d", i);
    return b;
}

// What the files say, found without the engine's own check: whether the
// count fits the file (no whole record after it), every memo reads, and each
// tag holds exactly the keys of the records.
bool sound(const std::string& path)
{
    const std::string b = TempFolder::readAll(path);
    const uint32_t count = uint32_t(uint8_t(b[4])) | (uint32_t(uint8_t(b[5])) << 8) |
                           (uint32_t(uint8_t(b[6])) << 16) | (uint32_t(uint8_t(b[7])) << 24);
    const size_t headerLength = uint8_t(b[8]) | (uint8_t(b[9]) << 8);
    const size_t recordLength = uint8_t(b[10]) | (uint8_t(b[11]) << 8);
    if (b.size() >= headerLength + (count + 1) * recordLength) return false;
    try {
        auto c = xb::Cursor::open(path, xb::OpenMode::Shared, true);
        const xb::Schema& s = c->table().schema();
        for (uint32_t r = 1; r <= count; ++r) {
            const xb::Record rec = c->table().read(r);
            for (size_t f = 0; f < s.fields.size(); ++f)
                if (s.fields[f].isMemo()) (void)c->table().memo(rec, int(f));
        }
        for (const xb::TagInfo& tag : c->tags()) {
            c->setOrder(tag.name);
            std::vector<std::pair<std::string, uint32_t>> expected;
            for (uint32_t r = 1; r <= count; ++r) expected.emplace_back(c->keyOf(c->table().read(r)), r);
            std::sort(expected.begin(), expected.end());
            if (c->tagKeys(tag.name) != expected) return false;
        }
        return true;
    } catch (const xb::Error&) {
        return false;
    }
}

bool checkSaysDamaged(const std::string& path)
{
    if (xb::checkTable(path).damaged()) return true;
    try {
        return !xb::Cursor::open(path, xb::OpenMode::Shared, true)->checkIndexes().empty();
    } catch (const xb::Error&) {
        return true;
    }
}

std::string valueText(const xb::Value& v)
{
    switch (v.type) {
    case xb::Value::Type::Char: return v.str;
    case xb::Value::Type::Number: return std::to_string(v.num);
    case xb::Value::Type::Date: return std::to_string(v.julian);
    case xb::Value::Type::Logical: return v.logical ? "T" : "F";
    case xb::Value::Type::Null: return "NULL";
    }
    return "?";
}

// The table as a reader sees it: its fields, every record with its memos,
// and the definitions of its tags.
std::string snapshot(const std::string& path)
{
    auto c = xb::Cursor::open(path, xb::OpenMode::Shared, true);
    const xb::Schema& s = c->table().schema();
    std::string out;
    for (const xb::Field& f : s.fields)
        out += f.name + " " + f.type + std::to_string(f.width) + "." + std::to_string(f.decimals) + ",";
    out += "\n";
    for (uint32_t r = 1; r <= c->table().recordCount(); ++r) {
        const xb::Record rec = c->table().read(r);
        out += rec.deleted() ? "*" : " ";
        for (size_t f = 0; f < s.fields.size(); ++f) out += valueText(rec.fieldValue(int(f))) + "|";
        out += "\n";
    }
    for (const xb::TagInfo& t : c->tags())
        out += "tag " + t.name + " " + t.keyExpression + " for " + t.forExpression + (t.unique ? " unique" : "") +
               (t.descending ? " descending" : "") + "\n";
    return out;
}

// Files a swap leaves only while it runs: its intent and its private files.
std::vector<std::string> leftovers(const fs::path& folder)
{
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("~ZV", 0) == 0 || e.path().extension() == ".ZSW") out.push_back(name);
    }
    return out;
}

// Every file of `folder` replaced by the files of `pristine` (scripts aside).
void restoreFolder(const fs::path& folder, const fs::path& pristine)
{
    for (const auto& e : fs::directory_iterator(folder)) fs::remove_all(e.path());
    for (const auto& e : fs::directory_iterator(pristine))
        if (e.path().extension() != ".py") fs::copy_file(e.path(), folder / e.path().filename());
}

struct AppendCase {
    const char* what;
    int batch;   // 0: one record at a time in shared use
};

class KilledAppend : public ::testing::TestWithParam<AppendCase> {};

TEST_P(KilledAppend, LosesNoFlushedRecordAndLeavesNoEntryPointingElsewhere)
{
    constexpr int kRecords = 4;
    TempFolder folder;
    const std::string table = folder.file("APP.DBF");
    xb::Table::create(table, xb::Table::parseFieldDefinitions("KODE,C,6,0,NOTAT,M,10,0"));
    xb::Cursor::open(table, xb::OpenMode::Exclusive)->createTag({"KODE", "KODE", "", false, false});
    const fs::path pristine = folder.path() / "pristine";
    fs::create_directory(pristine);
    for (const char* f : {"APP.DBF", "APP.FPT", "APP.CDX"}) fs::copy_file(folder.file(f), pristine / f);
    const std::vector<std::string> args{"append", table, std::to_string(kRecords), std::to_string(GetParam().batch)};

    const int steps = kill::countSteps("zvkilldriver", args, folder.path().string());
    ASSERT_GT(steps, 0);
    for (int n = 1; n <= steps; ++n) {
        SCOPED_TRACE("killed after step " + std::to_string(n) + " of " + std::to_string(steps));
        fs::remove(folder.file("APP.ZIX"));   // what the last kill left in the index's journal
        for (const char* f : {"APP.DBF", "APP.FPT", "APP.CDX"})
            fs::copy_file(pristine / f, folder.file(f), fs::copy_options::overwrite_existing);
        const kill::Run run = kill::runUntilStep(n, "zvkilldriver", args, folder.path().string());
        ASSERT_TRUE(run.killed) << run.out;
        const int flushed = kill::lastReported(run.out, "flushed");

        EXPECT_EQ(checkSaysDamaged(table), !sound(table));
        {
            // No entry of the index leads to a record with another key.
            auto c = xb::Cursor::open(table, xb::OpenMode::Shared, true);
            for (const auto& [key, recno] : c->tagKeys("KODE")) {
                if (recno <= c->table().recordCount()) {
                    EXPECT_EQ(c->table().read(recno).fieldValue(0).str, key);
                }
            }
        }
        if (!sound(table)) xb::Cursor::open(table, xb::OpenMode::Exclusive)->reindex();
        ASSERT_TRUE(sound(table));
        EXPECT_FALSE(checkSaysDamaged(table));
        auto c = xb::Cursor::open(table, xb::OpenMode::Shared, true);
        const uint32_t count = c->table().recordCount();
        EXPECT_GE(count, uint32_t(flushed));
        for (uint32_t r = 1; r <= count; ++r) {
            const xb::Record rec = c->table().read(r);
            EXPECT_EQ(rec.fieldValue(0).str, code(int(r)));
            EXPECT_EQ(c->table().memo(rec, 1), "notat til " + code(int(r)));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Appends, KilledAppend,
                         ::testing::Values(AppendCase{"one record at a time", 0},
                                           AppendCase{"in batches under the file lock", 3}),
                         [](const auto& info) { return std::string(info.param.batch ? "Batched" : "OneAtATime"); });

// A table of five records with memos and a tag; records 2 and 4 deleted.
void smallTable(const std::string& path, bool withTag)
{
    xb::Table::create(path, xb::Table::parseFieldDefinitions("KODE,C,6,0,NOTAT,M,10,0"));
    auto c = xb::Cursor::open(path, xb::OpenMode::Exclusive);
    if (withTag) c->createTag({"KODE", "KODE", "", false, false});
    for (int i = 1; i <= 5; ++i) {
        xb::Record rec = c->table().blank();
        c->table().setValue(rec, 0, xb::Value::chars(code(6 - i)));
        c->table().setMemo(rec, 1, "notat " + std::to_string(i) + std::string(size_t(i) * 30, '.'));
        c->append(rec);
    }
    c->setDeleted(2, true);
    c->setDeleted(4, true);
}

struct Operation {
    const char* name;
    bool withTag;                     // the table has its structural index before
    const char* program;
    std::vector<std::string> args;    // "@" stands for the table's path
};

void PrintTo(const Operation& o, std::ostream* os) { *os << o.name; }

class KilledOperation : public ::testing::TestWithParam<Operation> {};

// A kill at any step leaves the table as it was or as the operation makes
// it, never a mix: the next open finishes or undoes what was cut off and
// removes the private files of the dead process; the tags stay defined.
TEST_P(KilledOperation, LeavesTheOldTableOrTheNewOneAndNothingElse)
{
    const Operation& op = GetParam();
    TempFolder folder, pristineFolder;
    const std::string table = folder.file("TAB.DBF");
    const fs::path& pristine = pristineFolder.path();
    smallTable(table, op.withTag);
    for (const auto& e : fs::directory_iterator(folder.path())) fs::copy_file(e.path(), pristine / e.path().filename());
    auto restore = [&] { restoreFolder(folder.path(), pristine); };
    std::vector<std::string> args = op.args;
    std::replace(args.begin(), args.end(), std::string("@"), table);

    const std::string before = snapshot(table);
    kill::Run whole;
    const int steps = kill::countSteps(op.program, args, folder.path().string(), &whole);
    ASSERT_GT(steps, 0) << whole.out;
    const std::string after = snapshot(table);

    for (int n = 1; n <= steps; ++n) {
        SCOPED_TRACE("killed after step " + std::to_string(n) + " of " + std::to_string(steps));
        restore();
        const kill::Run run = kill::runUntilStep(n, op.program, args, folder.path().string());
        ASSERT_TRUE(run.killed) << run.out;
        ASSERT_NO_THROW(xb::Cursor::open(table)) << "the table opens";
        EXPECT_EQ(leftovers(folder.path()), std::vector<std::string>{});
        const std::string now = snapshot(table);
        EXPECT_TRUE(now == before || now == after) << now;
        EXPECT_EQ(checkSaysDamaged(table), !sound(table));
        if (!sound(table)) xb::Cursor::open(table, xb::OpenMode::Exclusive)->reindex();
        EXPECT_TRUE(sound(table));
    }
}

const Operation kOperations[] = {
    {"Reindex", true, "xbtool", {"reindex", "@"}},
    {"Pack", true, "xbtool", {"pack", "@"}},
    {"Zap", true, "xbtool", {"zap", "@"}},
    {"Renewal", true, "zvkilldriver", {"renew", "@", "KODE,C,8,0,NOTAT,M,10,0,NYTT,N,5,0", "KODE,KODE"}},
    {"NewStructuralIndex", false, "zvkilldriver", {"index", "@", "KODE", "KODE"}},
};

INSTANTIATE_TEST_SUITE_P(Operations, KilledOperation, ::testing::ValuesIn(kOperations),
                         [](const auto& info) { return std::string(info.param.name); });

// Another program (python3-dbf) appends two records with memos to what a
// swap killed at any step left at the table's name: the next open keeps
// them, with their memos, whether it finishes the swap or undoes it.
class KilledSwapAndAnotherProgram : public ::testing::TestWithParam<Operation> {};

TEST_P(KilledSwapAndAnotherProgram, KeepsWhatTheOtherProgramAppended)
{
    if (std::system("/usr/bin/python3 -c 'import dbf' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3-dbf is not installed";
    const Operation& op = GetParam();
    TempFolder folder, pristineFolder;
    const std::string table = folder.file("TAB.DBF");
    const fs::path& pristine = pristineFolder.path();
    smallTable(table, op.withTag);
    for (const auto& e : fs::directory_iterator(folder.path())) fs::copy_file(e.path(), pristine / e.path().filename());
    const std::string script = pristineFolder.file("append.py");
    TempFolder::writeAll(script, "import dbf, sys\n"
                                 "t = dbf.Table(sys.argv[1], codepage='cp850'); t.open(dbf.READ_WRITE)\n"
                                 "t.append({'kode': 'PY0001', 'notat': 'skrevet av et annet program'})\n"
                                 "t.append({'kode': 'PY0002', 'notat': 'og en til' + '.' * 200})\n"
                                 "t.close()\n");
    std::vector<std::string> args = op.args;
    std::replace(args.begin(), args.end(), std::string("@"), table);
    const int steps = kill::countSteps(op.program, args, folder.path().string());
    ASSERT_GT(steps, 0);
    for (int n = 1; n <= steps; ++n) {
        SCOPED_TRACE("killed after step " + std::to_string(n) + " of " + std::to_string(steps));
        restoreFolder(folder.path(), pristine);
        ASSERT_TRUE(kill::runUntilStep(n, op.program, args, folder.path().string()).killed);
        // Between the renames is where it matters; of the steps before them
        // (the new files being written) every fourth will do.
        const std::string intent = TempFolder::readAll(folder.file("TAB.ZSW"));
        if ((intent.size() <= 7 || intent[7] != 'C') && n % 4 != 0) continue;
        const std::string cmd = "/usr/bin/python3 " + script + " " + table + " >" + folder.file("py.txt") + " 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << TempFolder::readAll(folder.file("py.txt"));
        fs::remove(folder.file("py.txt"));

        auto c = xb::Cursor::open(table);
        EXPECT_EQ(leftovers(folder.path()), std::vector<std::string>{});
        std::map<std::string, std::string> found;
        const int memo = c->table().schema().find("NOTAT");
        for (uint32_t r = 1; r <= c->table().recordCount(); ++r) {
            const xb::Record rec = c->table().read(r);
            const xb::Value kode = rec.fieldValue(0);
            if (kode.str.size() >= 6 && kode.str.compare(0, 2, "PY") == 0)
                found[kode.str.substr(0, 6)] = c->table().memo(rec, memo);
        }
        EXPECT_EQ(found, (std::map<std::string, std::string>{{"PY0001", "skrevet av et annet program"},
                                                             {"PY0002", "og en til" + std::string(200, '.')}}));
        if (HasFailure()) break;
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, KilledSwapAndAnotherProgram,
                         ::testing::Values(kOperations[1], kOperations[2], kOperations[3]),
                         [](const auto& info) { return std::string(info.param.name); });

class FileModes : public ::testing::TestWithParam<Operation> {};

// Whoever may not read a table before may not read it after: each new file
// takes the permission bits of the one it replaces (a new index those of
// the table), whatever the user's umask says.
TEST_P(FileModes, StayAsTheyWereThroughTheSwap)
{
    const Operation& op = GetParam();
    TempFolder folder;
    const std::string table = folder.file("TAB.DBF");
    smallTable(table, op.withTag);
    const std::map<std::string, fs::perms> before{
        {"TAB.DBF", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read},
        {"TAB.FPT", fs::perms::owner_read | fs::perms::owner_write},
        {"TAB.CDX", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::group_write}};
    for (const auto& [name, mode] : before)
        if (fs::exists(folder.file(name))) fs::permissions(folder.file(name), mode);
    std::vector<std::string> args = op.args;
    std::replace(args.begin(), args.end(), std::string("@"), table);
    const kill::Run run = kill::runProgram(op.program, args, {});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    for (const auto& [name, mode] : before) {
        if (!fs::exists(folder.file(name))) continue;
        const fs::perms expected = !op.withTag && name == "TAB.CDX" ? before.at("TAB.DBF") : mode;
        EXPECT_EQ(fs::status(folder.file(name)).permissions(), expected) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, FileModes, ::testing::ValuesIn(kOperations),
                         [](const auto& info) { return std::string(info.param.name); });

class GroupShared : public ::testing::TestWithParam<Operation> {};

// In a folder a group shares (setgid, files 0660, the workers' umask 022),
// a swap killed at any step leaves every file in the folder (the intent
// and the staged copies among them) readable and writable by the group,
// so that any member's next open can finish or undo it.
TEST_P(GroupShared, EveryFileOfASwapKilledAtAnyStepStaysTheGroupsToWrite)
{
    const gid_t group = TempFolder::otherGroup();
    if (group == gid_t(-1)) GTEST_SKIP() << "SKIPPED LOUDLY: this user belongs to no group besides its own";
    const Operation& op = GetParam();
    TempFolder folder, pristineFolder;
    const std::string table = folder.file("TAB.DBF");
    smallTable(table, op.withTag);
    folder.shareWithGroup(group);
    const fs::path& pristine = pristineFolder.path();
    for (const auto& e : fs::directory_iterator(folder.path()))
        fs::copy_file(e.path(), pristine / e.path().filename(), fs::copy_options::copy_symlinks);
    auto restore = [&] {
        restoreFolder(folder.path(), pristine);
        folder.shareWithGroup(group);
    };
    std::vector<std::string> args = op.args;
    std::replace(args.begin(), args.end(), std::string("@"), table);
    const mode_t oldMask = ::umask(022);
    const int steps = kill::countSteps(op.program, args, folder.path().string());
    ASSERT_GT(steps, 0);
    for (int n = 1; n <= steps; ++n) {
        SCOPED_TRACE("killed after step " + std::to_string(n) + " of " + std::to_string(steps));
        restore();
        const kill::Run run = kill::runUntilStep(n, op.program, args, folder.path().string());
        ASSERT_TRUE(run.killed) << run.out;
        for (const auto& e : fs::directory_iterator(folder.path())) {
            struct stat st {};
            ASSERT_EQ(::stat(e.path().c_str(), &st), 0);
            const std::string name = e.path().filename().string();
            EXPECT_EQ(st.st_mode & 0660, 0660u) << name;
            EXPECT_EQ(st.st_gid, group) << name;
        }
        if (HasFailure()) break;
    }
    ::umask(oldMask);
}

INSTANTIATE_TEST_SUITE_P(Operations, GroupShared, ::testing::ValuesIn(kOperations),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
