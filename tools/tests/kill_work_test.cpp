// Appends and edits of a table of a few thousand records, in shared use,
// under the file lock and in exclusive use, killed at every write and at
// moments no write decides: a reader that may not write finds every record
// under every tag at once, before anyone has mended anything; the next open
// mends what the kill cut off, whether it is this workstation's, another's
// (the folder under another device number) or one of a copy of the folder;
// and then every record, memo and tag is as the work left it after some
// number of its steps, at least all those it had reported done, and the work
// goes on. Another FoxPro-family engine (python3-dbf) reads the mended files
// too.
#include "kill/KillHarness.h"
#include "kill/KillWork.h"

#include "xbase/Cursor.h"
#include "xbase/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <sstream>

namespace {

namespace fs = std::filesystem;
namespace kill = zv::testing::kill;
using xb::testing::TempFolder;

constexpr uint32_t kRecords = 3000;
constexpr uint32_t kSeed = 33;

struct Mode {
    const char* name;
    int steps;   // of the work
    int group;   // steps written together (batched, exclusive)
};

void PrintTo(const Mode& m, std::ostream* os) { *os << m.name; }

// The work's steps 1..k for the first k at or after `done` whose table the
// rows are; -1 when none is.
int prefixHeld(const std::vector<kill::WorkRow>& rows, const std::vector<kill::WorkOp>& ops, int done)
{
    std::vector<kill::WorkRow> model = kill::workStart(kRecords);
    for (int i = 0; i < done; ++i) kill::applyWork(model, ops[size_t(i)]);
    for (int k = done;; ++k) {
        if (model == rows) return k;
        if (k == int(ops.size())) return -1;
        kill::applyWork(model, ops[size_t(k)]);
    }
}

// What python3-dbf reads of the table: one line per record, KODE|N|memo.
std::string readByPython(const TempFolder& folder, const std::string& table)
{
    const std::string script = folder.file("les.py");
    TempFolder::writeAll(script,
                         "import dbf, sys\n"
                         "t = dbf.Table(sys.argv[1], codepage='cp850'); t.open()\n"
                         "out = open(sys.argv[2], 'w', encoding='utf-8')\n"
                         "for r in t:\n"
                         "    out.write('%s|%d|%s\\n' % (r.kode, int(r.n), r.notat))\n");
    const std::string out = folder.file("les.txt");
    const std::string cmd = "/usr/bin/python3 " + script + " " + table + " " + out + " 2>&1";
    if (std::system(cmd.c_str()) != 0) return "python3-dbf kunne ikke lese tabellen";
    return TempFolder::readAll(out);
}

std::string asText(const std::vector<kill::WorkRow>& rows)
{
    std::string s;
    for (const kill::WorkRow& r : rows) s += r.kode + "|" + std::to_string(r.n) + "|" + r.memo + "\n";
    return s;
}

class KilledWork : public ::testing::TestWithParam<Mode> {
protected:
    void SetUp() override
    {
        kill::createWorkTable(table, kRecords);
        fs::create_directory(pristine);
        for (const char* f : {"WORK.DBF", "WORK.FPT", "WORK.CDX"}) fs::copy_file(folder.file(f), pristine / f);
        args = {"work", table, GetParam().name, std::to_string(GetParam().steps), std::to_string(kSeed),
                std::to_string(GetParam().group)};
        ops = kill::workOps(kRecords, GetParam().steps, kSeed);
    }

    void restore()
    {
        for (const auto& e : fs::directory_iterator(folder.path()))
            if (e.is_regular_file()) fs::remove(e.path());
        for (const char* f : {"WORK.DBF", "WORK.FPT", "WORK.CDX"}) fs::copy_file(pristine / f, folder.file(f));
    }

    enum class Reopen { Here, OtherWorkstation, CopiedFolder };

    // The kills take turns at who opens next.
    static Reopen reopenFor(int n) { return Reopen(n % 3); }

    // After a kill: a reader finds every record under every tag; then the
    // next open (here, by another workstation or in a copy of the folder)
    // mends what the kill cut off, and the table holds a whole prefix of the
    // work, its tags every key; five more appends go in.
    void expectMended(const kill::Run& run, bool withPython, Reopen how)
    {
        SCOPED_TRACE(how == Reopen::Here ? "reopened here" : how == Reopen::OtherWorkstation ? "reopened by another workstation" : "reopened in a copy");
        EXPECT_EQ(kill::readerFindsEveryRecord(table), "") << "a reader before any writer";
        std::string where = table;
        if (how == Reopen::OtherWorkstation) {
            const kill::Run mend = kill::runProgram("zvkilldriver", {"mend", table}, kill::otherWorkstation());
            EXPECT_EQ(mend.exitCode, 0) << mend.out;
            EXPECT_EQ(mend.out, "") << "the other workstation mends without a word";
        } else if (how == Reopen::CopiedFolder) {
            fs::remove_all(copy);
            fs::create_directory(copy);
            for (const auto& e : fs::directory_iterator(folder.path()))
                if (e.is_regular_file()) fs::copy_file(e.path(), copy / e.path().filename());
            where = (copy / "WORK.DBF").string();
        }
        const int done = kill::lastReported(run.out, "done");
        std::vector<kill::WorkRow> rows;
        {
            auto c = xb::Cursor::open(where);
            EXPECT_EQ(c->notice(), "");
            EXPECT_FALSE(c->table().readOnly());
            for (uint32_t r = 1; r <= c->table().recordCount(); ++r) rows.push_back(kill::readWorkRow(*c, r));
            const std::vector<xb::TagProblem> problems = c->checkIndexes();
            for (const xb::TagProblem& p : problems) ADD_FAILURE() << p.tag << ": " << p.problem;
        }
        EXPECT_GE(prefixHeld(rows, ops, done), done) << "done " << done << ", records " << rows.size();
        if (withPython && kill::pythonDbf()) {
            EXPECT_EQ(readByPython(folder, where), asText(rows));
        }
        EXPECT_FALSE(fs::exists(fs::path(where).parent_path() / "WORK.ZIX")) << "the journal goes once nothing is left in it";
        {
            auto c = xb::Cursor::open(where);
            ASSERT_NO_THROW(kill::appendMoreWork(*c, 5));
            EXPECT_EQ(c->table().recordCount(), rows.size() + 5);
            const std::vector<xb::TagProblem> problems = c->checkIndexes();
            for (const xb::TagProblem& p : problems) ADD_FAILURE() << "after five more appends: " << p.tag << ": " << p.problem;
        }
    }

    TempFolder folder;
    const std::string table = folder.file("WORK.DBF");
    const fs::path pristine = folder.path() / "pristine";
    const fs::path copy = folder.path() / "copy";
    std::vector<std::string> args;
    std::vector<kill::WorkOp> ops;
};

TEST_P(KilledWork, AtEveryWriteLeavesATableTheNextOpenMendsWhole)
{
    const int steps = kill::countSteps("zvkilldriver", args, folder.path().string());
    ASSERT_GT(steps, 0);
    for (int n = 1; n <= steps; ++n) {
        SCOPED_TRACE("killed after step " + std::to_string(n) + " of " + std::to_string(steps));
        restore();
        const kill::Run run = kill::runUntilStep(n, "zvkilldriver", args, folder.path().string());
        ASSERT_TRUE(run.killed) << run.out;
        expectMended(run, n % 40 == 1, reopenFor(n));
        if (HasFailure()) break;
    }
}

TEST_P(KilledWork, AtMomentsNoWriteDecidesLeavesATableTheNextOpenMendsWhole)
{
    std::vector<std::string> longer = args;
    longer[3] = "400";
    ops = kill::workOps(kRecords, 400, kSeed);
    // Moments within the time the whole work takes here.
    restore();
    const auto t0 = std::chrono::steady_clock::now();
    kill::runProgram("zvkilldriver", longer);
    const int64_t whole =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
    std::mt19937 rng(kSeed);
    for (int round = 0; round < 8; ++round) {
        const auto after = std::chrono::microseconds(500 + rng() % uint64_t(std::max<int64_t>(1000, whole * 9 / 10)));
        SCOPED_TRACE("killed after " + std::to_string(after.count()) + " µs");
        restore();
        const kill::Run run = kill::runForAWhile(after, "zvkilldriver", longer);
        expectMended(run, round == 0, reopenFor(round));
        if (HasFailure()) break;
    }
}

INSTANTIATE_TEST_SUITE_P(Work, KilledWork,
                         ::testing::Values(Mode{"shared", 8, 1}, Mode{"batched", 12, 4}, Mode{"exclusive", 12, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
