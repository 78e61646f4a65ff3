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

} // namespace zv::testing::kill
