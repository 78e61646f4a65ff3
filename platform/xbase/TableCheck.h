// xb::checkTable: walks a table's DBF and FPT files as they lie on disk and
// names everything that would make a reader give wrong data: a header or a
// field descriptor no FoxPro-family program writes, a record count that does
// not fit the file, whole records past the count (an append cut off before it
// wrote the count), deletion flags and field contents that are no value of
// their field's type, memo pointers that lead outside the memo file, into
// its header, into the middle of another memo or to a block whose header is
// no memo header, memos that overlap, and a next-free block that would let
// a new memo overwrite an old one, and a swap of the table's files
// (TableSwap.h) that is under way or was cut off. Indexes are checked by
// Cursor::checkIndexes().
//
// The check only reads. It takes the table's header lock for a moment while
// it reads the count and the file size, so an append of another workstation
// in between is never taken for a fault.
#pragma once

#include "DbfHeader.h"
#include "FileHandle.h"

#include <cstdint>
#include <string>
#include <vector>

namespace xb {

class Record;
class Table;

struct TableCheckReport {
    // Each fault in Norwegian, as shown to support ("post 12: feltet DATO har
    // ingen gyldig dato"). At most kMaxProblems are listed; the rest are counted.
    std::vector<std::string> problems;
    uint32_t problemsNotListed = 0;
    // Whole records after the count (an append cut off before its count):
    // the next writer cuts off those the index's journal names
    // (Table::cutOffUnreportedAppends); reindex takes the others in.
    uint32_t recordsPastCount = 0;

    bool damaged() const { return !problems.empty() || recordsPastCount > 0; }
};

constexpr size_t kMaxProblems = 50;

// Checks the table at `path` (found without regard to case; ".DBF" when it
// has no extension). Throws Error(NotFound) for a missing table and
// Error(Io) when it cannot be read; a damaged file is a finding, never a throw.
TableCheckReport checkTable(const std::string& path);

// What is wrong with a record's bytes before it is written, as checkTable()
// would find it in the file: its deletion mark, numbers, dates, logicals and
// memo pointers that lead nowhere in the table's memo file (the memo fields
// in `memosReplaced` get a new memo first and are not looked at). Each fault
// in Norwegian; empty when nothing is wrong.
std::vector<std::string> recordFaults(const Table& table, const Record& rec, const std::vector<int>& memosReplaced = {});

// Whole records after the header's count in a DBF file of `fileSize` bytes:
// full record lengths whose first byte is a deletion flag (' ' or '*').
uint32_t countRecordsPastCount(const FileHandle& dbf, const DbfHeader& header, uint64_t fileSize);

} // namespace xb
