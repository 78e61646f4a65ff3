// The work the kill tests end in the middle of (zvkilldriver "work", the
// campaign in bench/), and the table it starts from: a table of a few
// thousand records (KODE, N, NOTAT memo) with a tag on KODE and a unique tag
// on its first three letters; appends and edits of the newest records in a
// sequence that a seed decides, so that a test can play the same sequence
// on a model and tell which prefix of it the files hold.
#pragma once

#include "xbase/Cursor.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace zv::testing::kill {

struct WorkRow {
    std::string kode;   // 8 characters
    int n = 0;
    std::string memo;

    bool operator==(const WorkRow& o) const { return kode == o.kode && n == o.n && memo == o.memo; }
};

struct WorkOp {
    uint32_t recno = 0;   // 0: an append; else the record it changes
    WorkRow row;
};

// The row a record gets from step `n` of the work (n = 0 for the records
// the table starts with, told apart by `salt`).
inline WorkRow workRow(uint32_t salt, int n)
{
    std::mt19937 g(salt * 7919u + uint32_t(n) * 104729u + 17u);
    char kode[16];
    std::snprintf(kode, sizeof kode, "%c%c%c%05u", char('A' + g() % 6), char('A' + g() % 4), char('A' + g() % 3),
                  unsigned(g() % 100000));
    WorkRow r{kode, n, {}};
    // Memos of one to a few blocks, so that entries cross block ends.
    r.memo = std::string("notat ") + kode + " " + std::string(g() % 150, char('a' + g() % 26));
    return r;
}

inline std::vector<WorkRow> workStart(uint32_t records)
{
    std::vector<WorkRow> rows;
    for (uint32_t r = 1; r <= records; ++r) rows.push_back(workRow(r, 0));
    return rows;
}

// `count` steps from a table of `records` records: about half appends, the
// rest changes of one of the eight newest records.
inline std::vector<WorkOp> workOps(uint32_t records, int count, uint32_t seed)
{
    std::vector<WorkOp> ops;
    std::mt19937 g(seed);
    uint32_t now = records;
    for (int i = 1; i <= count; ++i) {
        WorkOp op;
        if (g() % 2 == 0) {
            ++now;
        } else {
            op.recno = now - g() % 8;
        }
        op.row = workRow(seed + 1000003u, i);
        ops.push_back(op);
    }
    return ops;
}

inline void applyWork(std::vector<WorkRow>& rows, const WorkOp& op)
{
    if (op.recno == 0) rows.push_back(op.row);
    else rows[op.recno - 1] = op.row;
}

// Creates the table the work starts from at `path` (DBF, FPT and CDX).
inline void createWorkTable(const std::string& path, uint32_t records)
{
    xb::Table::create(path, xb::Table::parseFieldDefinitions("KODE,C,8,0,N,N,7,0,NOTAT,M,10,0"));
    auto c = xb::Cursor::open(path, xb::OpenMode::Exclusive);
    xb::Record rec = c->table().blank();
    for (const WorkRow& w : workStart(records)) {
        c->table().setValue(rec, 0, xb::Value::chars(w.kode));
        c->table().setValue(rec, 1, xb::Value::number(w.n));
        c->table().setMemo(rec, 2, w.memo);
        c->append(rec);
    }
    c->createTag({"KODE", "KODE", "", false, false});
    c->createTag({"KODE3", "LEFT(KODE,3)", "", true, false});
}

// One record as the work table stores it.
inline WorkRow readWorkRow(xb::Cursor& c, uint32_t recno)
{
    const xb::Record rec = c.table().read(recno);
    return {rec.fieldValue(0).str, int(rec.fieldValue(1).num), c.table().memo(rec, 2)};
}

// What a reader that may not write finds of the work table at `path` (shared
// use, read only), before any writer has mended it: "" when each tag holds
// every record under its own key (the unique tag each key once, held by a
// record with that key) and a seek of each record's key finds it; else what
// it found wrong.
inline std::string readerFindsEveryRecord(const std::string& path)
{
    auto c = xb::Cursor::open(path, xb::OpenMode::Shared, true);
    const uint32_t count = c->table().recordCount();
    std::vector<std::string> kode(count + 1);
    for (uint32_t r = 1; r <= count; ++r) kode[r] = c->table().read(r).fieldValue(0).str;
    for (const char* tag : {"KODE", "KODE3"}) {
        const bool unique = std::string(tag) == "KODE3";
        auto keyOf = [&](uint32_t r) { return unique ? kode[r].substr(0, 3) : kode[r]; };
        c->setOrder(tag);
        std::vector<bool> seen(count + 1, false);
        std::string last;
        uint32_t walked = 0;
        for (bool ok = c->first(); ok; ok = c->next()) {
            const uint32_t r = c->recno();
            if (r == 0 || r > count || seen[r]) return std::string(tag) + ": post " + std::to_string(r) + " to ganger eller utenfor";
            seen[r] = true;
            const std::string k = keyOf(r);
            if (walked > 0 && (k < last || (unique && k == last)))
                return std::string(tag) + ": post " + std::to_string(r) + " står feil i rekkefølgen";
            last = k;
            ++walked;
        }
        if (!unique && walked != count)
            return std::string(tag) + ": " + std::to_string(walked) + " av " + std::to_string(count) + " poster i taggen";
        for (uint32_t r = 1; r <= count; ++r) {
            if (!c->seek(xb::Value::chars(keyOf(r)))) return std::string(tag) + ": fant ikke post " + std::to_string(r);
            bool found = false;
            for (bool ok = true; ok && !found; ok = c->next()) {
                if (keyOf(c->recno()) != keyOf(r)) break;
                found = unique || c->recno() == r;
            }
            if (!found) return std::string(tag) + ": fant ikke post " + std::to_string(r) + " under sin nøkkel";
        }
    }
    return {};
}

// Whether python3-dbf, another FoxPro-family engine, is there to read tables.
inline bool pythonDbf()
{
    static const bool there = std::system("/usr/bin/python3 -c 'import dbf' >/dev/null 2>&1") == 0;
    return there;
}

// Appends `n` more records to the work table through `c` (the work goes on
// after a mend): rows of step 100000 + i.
inline void appendMoreWork(xb::Cursor& c, int n)
{
    for (int i = 1; i <= n; ++i) {
        const WorkRow w = workRow(4242u, 100000 + i);
        xb::Record rec = c.table().blank();
        c.table().setValue(rec, 0, xb::Value::chars(w.kode));
        c.table().setValue(rec, 1, xb::Value::number(w.n));
        c.table().setMemo(rec, 2, w.memo);
        c.append(rec);
    }
    c.table().flush();
}

} // namespace zv::testing::kill
