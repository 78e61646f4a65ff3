// zvkilldriver: the operations the kill tests end at every step that the
// engine's own tool does not offer (xbtool runs reindex, pack and zap):
//
//   zvkilldriver append TABLE N [BATCH]
//       appends records "R00001".. "R0000N" with a memo each, in shared use;
//       with BATCH, under the file lock in batches of that many. After each
//       record (or batch) is on disk it prints "flushed <last record>", so a
//       test knows which records must survive a kill.
//   zvkilldriver renew TABLE FIELDS INDEXES
//       renews the table through the table-check library (TabForny).
//   zvkilldriver index TABLE TAG EXPRESSION
//       creates a tag in the table's structural index (made when missing).
//   zvkilldriver work TABLE MODE COUNT SEED [GROUP]
//       the appends and edits of KillWork.h on a table made by
//       createWorkTable: MODE shared (one at a time), batched (GROUP steps
//       under the file lock) or exclusive (GROUP steps, then a flush). After
//       each step or group is on disk it prints "done <last step>".
//   zvkilldriver reindex TABLE
//       rebuilds every tag of the table in shared use (Cursor::reindex).
//   zvkilldriver mend TABLE
//       opens the table for writing in shared use (which mends what a kill
//       left) and closes it; prints "notice <text>" for what the open had to
//       tell the user and "readonly" when it left the table for reading
//       only. Run under otherdevice.c it is the next open of another
//       workstation.
//   zvkilldriver mend-beside TABLE
//       the same while another open of the table (read only, in the same
//       process) stands for a station or program that holds it: a rebuild
//       the mend makes is written into the index file in place.
#include "kill/KillWork.h"
#include "tablecheck/zvcheck.h"
#include "xbase/Cursor.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

std::string code(int i)
{
    char b[16];
    std::snprintf(b, sizeof b, "R%05d", i);
    return b;
}

void appendOne(xb::Cursor& c, int i)
{
    xb::Table& t = c.table();
    xb::Record r = t.blank();
    t.setValue(r, t.schema().find("KODE"), xb::Value::chars(code(i)));
    t.setMemo(r, t.schema().find("NOTAT"), "notat til " + code(i));
    c.append(r);
}

void flushed(int i)
{
    std::printf("flushed %d\n", i);
    std::fflush(stdout);
}

int append(const std::string& path, int n, int batch)
{
    auto c = xb::Cursor::open(path);
    for (int i = 1; i <= n;) {
        if (batch <= 0) {
            // A record another writer holds locked (a mend locks the whole
            // table a moment) is tried again, as a user tries a save again.
            for (int attempt = 0;; ++attempt) {
                try {
                    appendOne(*c, i);
                    break;
                } catch (const xb::Error& e) {
                    if (e.kind() != xb::Error::Kind::Locked || attempt == 2000) throw;
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            }
            flushed(i++);
            continue;
        }
        if (!c->table().lockFile()) return 1;
        const int last = std::min(n, i + batch - 1);
        for (; i <= last; ++i) appendOne(*c, i);
        c->table().unlockFile();
        flushed(last);
    }
    return 0;
}

void doWork(xb::Cursor& c, const zv::testing::kill::WorkOp& op)
{
    xb::Table& t = c.table();
    if (op.recno != 0 && !t.lockRecord(op.recno)) throw xb::Error(xb::Error::Kind::Locked, t.path(), "work", "locked");
    xb::Record rec = op.recno ? t.read(op.recno) : t.blank();
    t.setValue(rec, 0, xb::Value::chars(op.row.kode));
    t.setValue(rec, 1, xb::Value::number(op.row.n));
    t.setMemo(rec, 2, op.row.memo);
    if (op.recno) {
        c.write(rec);
        t.unlockRecord(op.recno);
    } else {
        c.append(rec);
    }
}

void done(int i)
{
    std::printf("done %d\n", i);
    std::fflush(stdout);
}

int work(const std::string& path, const std::string& mode, int count, uint32_t seed, int group)
{
    const bool exclusive = mode == "exclusive", batched = mode == "batched";
    auto c = xb::Cursor::open(path, exclusive ? xb::OpenMode::Exclusive : xb::OpenMode::Shared);
    const std::vector<zv::testing::kill::WorkOp> ops =
        zv::testing::kill::workOps(c->table().recordCount(), count, seed);
    for (size_t i = 0; i < ops.size();) {
        if (!exclusive && !batched) {
            doWork(*c, ops[i]);
            done(int(++i));
            continue;
        }
        if (batched && !c->table().lockFile()) return 1;
        const size_t last = std::min(ops.size(), i + size_t(std::max(group, 1)));
        for (; i < last; ++i) doWork(*c, ops[i]);
        if (batched) c->table().unlockFile();
        c->table().flush();
        done(int(i));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> a(argv + 1, argv + argc);
    try {
        if (a.size() >= 3 && a[0] == "append")
            return append(a[1], std::stoi(a[2]), a.size() > 3 ? std::stoi(a[3]) : 0);
        if (a.size() == 4 && a[0] == "renew")
            return TabForny(a[1].c_str(), a[2].c_str(), a[3].c_str()) >= 0 ? 0 : 1;
        if (a.size() >= 5 && a[0] == "work")
            return work(a[1], a[2], std::stoi(a[3]), uint32_t(std::stoul(a[4])), a.size() > 5 ? std::stoi(a[5]) : 1);
        if (a.size() == 2 && (a[0] == "mend" || a[0] == "mend-beside")) {
            std::unique_ptr<xb::Table> beside;
            if (a[0] == "mend-beside") beside = xb::Table::open(a[1], xb::OpenMode::Shared, true);
            auto c = xb::Cursor::open(a[1]);
            if (!c->notice().empty()) std::printf("notice %s\n", c->notice().c_str());
            if (c->table().readOnly()) std::printf("readonly\n");
            return 0;
        }
        if (a.size() == 2 && a[0] == "reindex") {
            auto c = xb::Cursor::open(a[1]);
            c->reindex();
            return 0;
        }
        if (a.size() == 4 && a[0] == "index") {
            xb::Cursor::open(a[1], xb::OpenMode::Exclusive)->createTag({a[2], a[3], "", false, false});
            return 0;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zvkilldriver: %s\n", e.what());
        return 2;
    }
    std::fprintf(stderr, "bruk: zvkilldriver append TABELL N [BUNT] | renew TABELL FELT INDEKSER | index TABELL TAG UTTRYKK"
                         " | work TABELL shared|batched|exclusive ANTALL FRØ [GRUPPE] | reindex TABELL | mend[-beside] TABELL\n");
    return 2;
}
