// The longer kill campaign: the work of the kill tests (KillWork.h) on a
// table of 20,000 records, killed at every write and at moments no write
// decides, in shared use, under the file lock and in exclusive use; after
// each kill a reader that may not write looks for every record under every
// tag, then the next open is in turn this workstation's, another's (the
// folder under another device number) or one in a copy of the folder, and
// five more appends follow the mend; pack,
// zap and renewal killed at every step with another program (python3-dbf)
// appending right after; and `xbtool check` on damaged copies of a table.
// Prints runs, kills and outcomes. Not run by the tests.
// Usage: kill_bench [records] [steps] [random kills per mode] [damaged files] [folder]
#include "kill/KillHarness.h"
#include "kill/KillWork.h"

#include "xbase/Cursor.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

namespace kill = zv::testing::kill;

// Tallies for one kind of run. In `judge`, each run adds to exactly one of whole, readOnly or
// wrong, while readerWrong is counted apart from them. `faults` groups identical truncated
// messages, so one repeated fault shows as one line with its count.
struct Outcomes {
    int runs = 0, killed = 0, whole = 0, readOnly = 0, wrong = 0, readerWrong = 0;
    std::map<std::string, int> faults;

    // Prints one line of counts, then each fault with its count in the map's sorted key order. The
    // flush makes each line show as soon as its mode ends, even when output goes to a pipe or
    // file.
    void print(const char* what) const
    {
        std::printf("%-34s runs %5d  killed %5d  mended whole %5d  read-only %3d  wrong %3d  reader wrong %3d\n", what,
                    runs, killed, whole, readOnly, wrong, readerWrong);
        for (const auto& [fault, n] : faults) std::printf("    %4d x %s\n", n, fault.c_str());
        std::fflush(stdout);
    }
};

// Reads the whole file as raw bytes. If the file cannot be opened, the result is an empty string.
std::string readAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Owns a work folder with WORK.DBF, WORK.FPT and WORK.CDX and a pristine copy of them made once by
// the constructor. `everyStep` and `atRandom` call `restore` before each driver run, so every kill
// starts from the same table of `records_` records. `judge` then looks at whatever files the kill
// left behind.
class Campaign {
public:
    // `copy_file` throws if the target already exists, so this needs a fresh folder; main supplies
    // one from mkdtemp.
    Campaign(fs::path folder, uint32_t records) : folder_(std::move(folder)), records_(records)
    {
        fs::create_directories(folder_ / "pristine");
        kill::createWorkTable((folder_ / "WORK.DBF").string(), records_);
        for (const char* f : {"WORK.DBF", "WORK.FPT", "WORK.CDX"}) fs::copy_file(folder_ / f, folder_ / "pristine" / f);
    }

    // Removes every regular file, including anything a killed run left beside the three table
    // files, but leaves subfolders such as pristine and copy alone. Without this, the next run
    // would inherit leftovers, and `copy_file` would throw on files that already exist.
    void restore()
    {
        for (const auto& e : fs::directory_iterator(folder_))
            if (e.is_regular_file()) fs::remove(e.path());
        for (const char* f : {"WORK.DBF", "WORK.FPT", "WORK.CDX"}) fs::copy_file(folder_ / "pristine" / f, folder_ / f);
    }

    // After a kill, as the tests judge it: a reader first, then the next
    // open (here, by another workstation or in a copy, in turn), then five
    // more appends.
    void judge(const kill::Run& run, const std::vector<kill::WorkOp>& ops, Outcomes& out)
    {
        ++out.runs;
        if (run.killed) ++out.killed;
        // Used below as the number of ops the model surely applies; the records may hold more of
        // the work than this.
        const int done = kill::lastReported(run.out, "done");
        const std::string table = (folder_ / "WORK.DBF").string();
        // `runs` was already incremented, so the rotation is: run 1 other workstation, run 2 copy,
        // run 3 here, run 4 other workstation again, and so on.
        const int how = out.runs % 3;
        const char* const whose[] = {"here", "other workstation", "copy"};
        try {
            // The reader goes first, before any open that could mend the table. An empty result
            // means every record was found; a message or a throw counts as a reader fault.
            const std::string found = kill::readerFindsEveryRecord(table);
            if (!found.empty()) {
                ++out.readerWrong;
                ++out.faults["reader: " + found.substr(0, 60)];
            }
        } catch (const std::exception& e) {
            ++out.readerWrong;
            ++out.faults["reader: " + std::string(e.what()).substr(0, 60)];
        }
        fs::path where = table;
        // The mend runs under another workstation's identity. A nonzero exit or any output is
        // recorded as a fault, but judging still goes on with the same table.
        if (how == 1) {
            const kill::Run mend = kill::runProgram("zvkilldriver", {"mend", table}, kill::otherWorkstation());
            if (mend.exitCode != 0 || !mend.out.empty()) ++out.faults["other workstation: " + mend.out.substr(0, 60)];
        } else if (how == 2) {
            // Any earlier copy is removed first, since `copy_file` would throw on files already
            // there. The copy takes every regular file the kill left, and the open below then
            // works on the copy instead of the original.
            const fs::path copy = folder_ / "copy";
            fs::remove_all(copy);
            fs::create_directories(copy);
            for (const auto& e : fs::directory_iterator(folder_))
                if (e.is_regular_file()) fs::copy_file(e.path(), copy / e.path().filename());
            where = copy / "WORK.DBF";
        }
        try {
            auto c = xb::Cursor::open(where.string());
            // A notice on open counts as read-only. The run ends here, with no model or index
            // check.
            if (!c->notice().empty()) {
                ++out.readOnly;
                ++out.faults[c->notice().substr(0, 60)];
                return;
            }
            std::vector<kill::WorkRow> rows;
            // Reads records 1 to recordCount in order, to compare them as a whole with the model.
            for (uint32_t r = 1; r <= c->table().recordCount(); ++r) rows.push_back(kill::readWorkRow(*c, r));
            std::vector<kill::WorkRow> model = kill::workStart(records_);
            for (int i = 0; i < done; ++i) kill::applyWork(model, ops[size_t(i)]);
            bool held = false;
            // The records may match any prefix of the work at least `done` ops long. For example,
            // with done 4 and 24 ops, the rows are compared with the model after 4, 5, … and 24
            // ops. The test comes before the end check, so the state after all 24 ops is compared
            // too.
            for (size_t k = size_t(done);; ++k) {
                if (model == rows) {
                    held = true;
                    break;
                }
                if (k == ops.size()) break;
                kill::applyWork(model, ops[k]);
            }
            // Indexes are checked before and after five more appends on this same open. This shows
            // the mended table still takes writes; problems from the second check get a prefix so
            // their fault keys stay apart.
            auto problems = c->checkIndexes();
            kill::appendMoreWork(*c, 5);
            for (const auto& p : c->checkIndexes()) problems.push_back({p.tag, p.file, "after 5 appends: " + p.problem});
            if (!held) ++out.faults[std::string(whose[how]) + ": the records are no prefix of the work"];
            for (const auto& p : problems)
                ++out.faults[std::string(whose[how]) + ": tag " + p.tag + ": " + p.problem.substr(0, 40)];
            // A run is whole only when the records are a prefix of the work and neither index
            // check found a problem.
            if (held && problems.empty()) ++out.whole;
            else ++out.wrong;
        } catch (const std::exception& e) {
            ++out.wrong;
            ++out.faults[std::string(e.what()).substr(0, 80)];
        }
    }

    // `countSteps` runs the work once, unkilled, on a fresh table to learn how many writes it
    // makes. Each n from 1 to that count then gets its own restored table and its own kill. The
    // ops use the same 33 that `work` passes to the driver.
    void everyStep(const char* mode, int steps, int group)
    {
        const std::vector<std::string> args = work(mode, steps, group);
        const auto ops = kill::workOps(records_, steps, 33);
        restore();
        const int writes = kill::countSteps("zvkilldriver", args, folder_.string());
        Outcomes out;
        for (int n = 1; n <= writes; ++n) {
            restore();
            judge(kill::runUntilStep(n, "zvkilldriver", args, folder_.string()), ops, out);
        }
        out.print((std::string(mode) + ", at every write").c_str());
    }

    // Uses a fixed 2000 steps, whatever `steps` main was given.
    void atRandom(const char* mode, int kills, int group)
    {
        constexpr int kSteps = 2000;
        const std::vector<std::string> args = work(mode, kSteps, group);
        const auto ops = kill::workOps(records_, kSteps, 33);
        // Moments within the time the whole work takes.
        restore();
        const auto t0 = std::chrono::steady_clock::now();
        // One unkilled, timed run gives the span the kill moments are drawn from; the table it
        // changed is restored before each kill.
        kill::runProgram("zvkilldriver", args);
        const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
        // A fixed seed draws the same sequence on every invocation, so the moments repeat when the
        // timed run takes the same time.
        std::mt19937 rng(7);
        Outcomes out;
        for (int i = 0; i < kills; ++i) {
            restore();
            // Each kill comes at 500 µs plus a draw below 90% of the whole run, with a range of at
            // least 1000 µs. For example, a 4 s run gives a range of 3,600,000 µs, so kills fall
            // between 500 µs and 3,600,499 µs.
            const auto at = std::chrono::microseconds(500 + rng() % uint64_t(std::max<int64_t>(1000, whole.count() * 9 / 10)));
            judge(kill::runForAWhile(at, "zvkilldriver", args), ops, out);
        }
        out.print((std::string(mode) + ", at random moments").c_str());
    }

private:
    std::vector<std::string> work(const char* mode, int steps, int group) const
    {
        return {"work", (folder_ / "WORK.DBF").string(), mode, std::to_string(steps), "33", std::to_string(group)};
    }

    fs::path folder_;
    uint32_t records_;
};

// Pack, zap and renewal of a small table killed at every step; python3-dbf
// appends two records to whatever the kill left; the next open must keep
// them with their memos.
void swapsWithAnotherProgram(const fs::path& folder)
{
    // Without the library the whole section is skipped with a message.
    if (std::system("/usr/bin/python3 -c 'import dbf' >/dev/null 2>&1") != 0) {
        std::printf("swaps with another program: python3-dbf is not installed\n");
        return;
    }
    const fs::path dir = folder / "swap", pristine = folder / "swap-pristine";
    fs::create_directories(dir);
    fs::create_directories(pristine);
    const std::string table = (dir / "TAB.DBF").string();
    {
        xb::Table::create(table, xb::Table::parseFieldDefinitions("KODE,C,6,0,NOTAT,M,10,0"));
        auto c = xb::Cursor::open(table, xb::OpenMode::Exclusive);
        c->createTag({"KODE", "KODE", "", false, false});
        // 500 records with memos of varying length. Every third record, 166 in all, is marked
        // deleted, so pack has records to remove. Record numbers match i because the table starts
        // empty.
        for (int i = 1; i <= 500; ++i) {
            xb::Record r = c->table().blank();
            c->table().setValue(r, 0, xb::Value::chars("R" + std::to_string(i)));
            c->table().setMemo(r, 1, "notat " + std::to_string(i) + std::string(size_t(i % 90), '.'));
            c->append(r);
            if (i % 3 == 0) c->setDeleted(uint32_t(i), true);
        }
    }
    // The cursor closed at the end of the block above, so the pristine copy takes the files as
    // written.
    for (const auto& e : fs::directory_iterator(dir)) fs::copy_file(e.path(), pristine / e.path().filename());
    const std::string script = (folder / "append.py").string();
    // The script appends one record, PY0001, whose memo the check below looks for, opening the
    // table with codepage cp850.
    std::ofstream(script) << "import dbf, sys\n"
                             "t = dbf.Table(sys.argv[1], codepage='cp850'); t.open(dbf.READ_WRITE)\n"
                             "t.append({'kode': 'PY0001', 'notat': 'fra et annet program'})\n"
                             "t.close()\n";
    // Renewal changes the fields: KODE widens to 8 and NYTT is added, while the KODE tag stays.
    const struct {
        const char* name;
        const char* program;
        std::vector<std::string> args;
    } ops[] = {{"pack", "xbtool", {"pack", table}},
               {"zap", "xbtool", {"zap", table}},
               {"renewal", "zvkilldriver", {"renew", table, "KODE,C,8,0,NOTAT,M,10,0,NYTT,N,5,0", "KODE,KODE"}}};
    for (const auto& op : ops) {
        // Unlike `Campaign::restore`, this empties the folder fully, subfolders included, before
        // copying pristine back.
        auto restore = [&] {
            for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
            for (const auto& e : fs::directory_iterator(pristine)) fs::copy_file(e.path(), dir / e.path().filename());
        };
        restore();
        const int steps = kill::countSteps(op.program, op.args, dir.string());
        Outcomes out;
        for (int n = 1; n <= steps; ++n) {
            restore();
            const kill::Run run = kill::runUntilStep(n, op.program, op.args, dir.string());
            ++out.runs;
            if (run.killed) ++out.killed;
            // The other program appends to whatever the kill at step n left. If it fails, the run
            // counts as wrong and the table is not opened.
            if (std::system(("/usr/bin/python3 " + script + " " + table + " >/dev/null 2>&1").c_str()) != 0) {
                ++out.faults["python3-dbf could not append"];
                ++out.wrong;
                continue;
            }
            try {
                auto c = xb::Cursor::open(table);
                bool kept = false;
                for (uint32_t r = 1; r <= c->table().recordCount(); ++r) {
                    const xb::Record rec = c->table().read(r);
                    // `rfind(..., 0) == 0` is a prefix test. `kept` is set anew at each matching
                    // record, so the last record starting with PY0001 decides.
                    if (rec.fieldValue(0).str.rfind("PY0001", 0) == 0)
                        kept = c->table().memo(rec, c->table().schema().find("NOTAT")) == "fra et annet program";
                }
                if (kept) ++out.whole;
                else {
                    ++out.wrong;
                    ++out.faults["the other program's record is gone"];
                }
                // A notice is recorded as a fault key only; it does not change whether the run
                // counts as whole or wrong.
                if (!c->notice().empty()) ++out.faults["told: " + c->notice().substr(0, 70)];
            } catch (const std::exception& e) {
                ++out.wrong;
                ++out.faults[std::string(e.what()).substr(0, 80)];
            }
        }
        out.print((std::string(op.name) + " + another program's append").c_str());
    }
}

// `xbtool check` on copies of a table with bytes overwritten at random:
// every run must end in a verdict line and exit 0 or 1.
void damagedFiles(const fs::path& folder, int files)
{
    const fs::path dir = folder / "damaged";
    fs::create_directories(dir);
    const std::string table = (dir / "D.DBF").string();
    // A 200-record table; its three files are kept in memory as the undamaged bytes.
    kill::createWorkTable(table, 200);
    std::map<std::string, std::string> pristine;
    for (const char* f : {"D.DBF", "D.FPT", "D.CDX"}) pristine[f] = readAll(dir / f);
    // A fixed seed gives the same damage on every invocation.
    std::mt19937 rng(3000);
    std::map<std::string, int> outcomes;
    for (int i = 0; i < files; ++i) {
        for (const auto& [name, bytes] : pristine) {
            std::string b = bytes;
            // Each file is damaged on its own with chance 1 in 3: 1 to 8 bytes are overwritten at
            // random places. In 1 of 10 of those cases the file is also cut to a random shorter
            // length. Files left undamaged are still rewritten from the pristine bytes, so each
            // round starts clean.
            if (rng() % 3 == 0) {
                for (int k = 1 + int(rng() % 8); k > 0; --k) b[rng() % b.size()] = char(rng());
                if (rng() % 10 == 0) b.resize(rng() % b.size());
            }
            std::ofstream(dir / name, std::ios::binary | std::ios::trunc).write(b.data(), std::streamsize(b.size()));
        }
        // Files with these extensions are removed before each check, so none from an earlier round
        // is seen by the next.
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".ZIX" || e.path().extension() == ".ZSW") fs::remove(e.path());
        const kill::Run run = kill::runProgram("xbtool", {"check", table});
        // A verdict is an output line marker "OK\t" or "DAMAGED\t".
        const bool verdict = run.out.find("OK\t") != std::string::npos || run.out.find("DAMAGED\t") != std::string::npos;
        std::string outcome = "exit " + std::to_string(run.exitCode) + (verdict ? " with a verdict" : " WITHOUT a verdict");
        // A negative exit code replaces the outcome with "crashed". Outcomes are counted by their
        // text.
        if (run.exitCode < 0) outcome = "crashed";
        ++outcomes[outcome];
    }
    std::printf("%-34s files %5d\n", "xbtool check of damaged copies", files);
    for (const auto& [o, n] : outcomes) std::printf("    %5d x %s\n", n, o.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    // A non-numeric argument reads as 0 through strtoul or atoi.
    const uint32_t records = argc > 1 ? uint32_t(std::strtoul(argv[1], nullptr, 10)) : 20000;
    const int steps = argc > 2 ? std::atoi(argv[2]) : 24;
    const int randomKills = argc > 3 ? std::atoi(argv[3]) : 60;
    const int damaged = argc > 4 ? std::atoi(argv[4]) : 3000;
    std::string base = argc > 5 ? argv[5] : fs::temp_directory_path().string();
    std::string folder = base + "/zv_kill_bench_XXXXXX";
    // mkdtemp replaces the six X's in place and creates a unique folder. The string's own buffer
    // is writable through `data()`.
    if (!::mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    try {
        std::printf("kill campaign on a table of %u records, %d steps of work\n", records, steps);
        Campaign campaign(fs::path(folder) / "work", records);
        // The same Campaign serves all three modes, so its pristine table is made only once; each
        // mode is killed at every write and then at random moments.
        for (const auto& [mode, group] : {std::pair{"shared", 1}, std::pair{"batched", 5}, std::pair{"exclusive", 5}}) {
            campaign.everyStep(mode, steps, group);
            campaign.atRandom(mode, randomKills, group);
        }
        // These two sections work in their own subfolders of the temporary folder, outside the
        // campaign's work folder.
        swapsWithAnotherProgram(folder);
        damagedFiles(folder, damaged);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kill_bench: %s\n", e.what());
        fs::remove_all(folder);
        return 1;
    }
    fs::remove_all(folder);
    std::printf("%.1f s in all\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return 0;
}
