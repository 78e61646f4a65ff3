// Pack and zap: the two operations that renumber or empty a table. Both need
// exclusive use and go the same way: the records to keep are written to new
// files under private names (with their memos moved to a fresh memo file),
// read back and compared with the table, the indexes are written anew from
// them, and one swap (TableSwap.h) puts all of these in the table's place.
// A kill at any moment leaves the old table or the new one.
#include "TableImpl.h"

#include "FieldCodec.h"
#include "Path.h"
#include "TableSwap.h"

namespace xb {

namespace {

// The new DBF: the old header's bytes (type, flags, code page, backlink)
// with the new count, followed by the records `keep` takes, their memos
// copied into the new memo file. Returns the numbers of the records kept.
std::vector<uint32_t> writeCopy(Table& table, Table::Impl& d, const TableSwap& swap, const std::string& copyPath,
                                const std::string& copyMemoPath, bool keepLive, const std::string& op)
{
    const DbfHeader& h = d.header;
    const bool binary = h.binaryMemoPointers();
    std::vector<int> memoFields;
    for (size_t i = 0; i < h.fields.size(); ++i)
        if (h.fields[i].isMemo()) memoFields.push_back(int(i));

    std::string head(h.headerLength, '\0');
    d.dbf.readExact(0, head.data(), head.size(), "tabellhodet");
    FileHandle copy = FileHandle::createNew(copyPath, swap.modeFor(d.path));
    MemoFile copyMemo;
    if (d.memo.isOpen()) {
        MemoFile::create(copyMemoPath, d.memo.blockSize(), swap.modeFor(d.memo.path()));
        copyMemo = MemoFile::open(copyMemoPath, FileHandle::Access::ReadWrite, false);
    }
    std::vector<uint32_t> kept;
    std::string out;
    uint64_t at = h.headerLength;
    for (uint32_t r = 1; keepLive && r <= h.recordCount; ++r) {
        Record rec = table.read(r);
        if (rec.deleted()) continue;
        for (int f : memoFields) {
            const Field& field = h.fields[size_t(f)];
            uint32_t block = 0;
            if (!decodeMemoPointer(std::string_view(rec.bytes()).substr(field.offset, field.width), binary, block))
                throw Error(Error::Kind::Damaged, d.path, op, "post " + std::to_string(r) + " har en ugyldig memopeker");
            uint32_t type = MemoFile::kTextType;
            const std::string text = block ? d.memo.read(block, &type) : std::string();
            const uint32_t newBlock = block ? copyMemo.append(text, type) : 0;
            encodeMemoPointer(newBlock, binary, rec.bytes().data() + field.offset, field.width);
        }
        out += rec.bytes();
        kept.push_back(r);
        if (out.size() >= (1u << 20)) {
            copy.writeAt(at, out);
            at += out.size();
            out.clear();
        }
    }
    out += kEofMark;
    copy.writeAt(at, out);
    DbfHeader ch = h;
    ch.recordCount = uint32_t(kept.size());
    ch.setDate(todayJulian(d.env));
    const std::string rec0 = ch.encodeRecord();
    head.replace(1, 7, rec0.substr(1, 7));
    copy.writeAt(0, head);
    if (copyMemo.isOpen()) copyMemo.close();
    return kept;
}

// The copy read back and compared with the table, record by record.
void compareCopy(Table& table, Table::Impl& d, const Table& copy, const std::vector<uint32_t>& kept,
                 const std::string& op)
{
    auto mismatch = [&](const std::string& what) {
        return Error(Error::Kind::Io, d.path, op, "kopien stemmer ikke med tabellen: " + what);
    };
    if (copy.recordCount() != kept.size()) throw mismatch("antall poster");
    const auto& fields = d.header.fields;
    for (uint32_t i = 0; i < kept.size(); ++i) {
        const Record a = table.read(kept[i]);
        const Record b = copy.read(i + 1);
        for (size_t f = 0; f < fields.size(); ++f) {
            const Field& field = fields[f];
            if (field.isMemo()) {
                if (table.memo(a, int(f)) != copy.memo(b, int(f))) throw mismatch("memo i post " + std::to_string(kept[i]));
            } else if (a.bytes().compare(field.offset, field.width, b.bytes(), field.offset, field.width) != 0) {
                throw mismatch("post " + std::to_string(kept[i]));
            }
        }
    }
}

} // namespace

void Table::rewrite(bool keepLive, const std::string& op)
{
    d_->requireExclusive(op);
    flush();
    Impl& d = *d_;
    const std::string memoPath = d.memo.isOpen() ? d.memo.path() : std::string();
    FileHandle replacement;
    {
        TableSwap swap(d.path);
        const std::string copyPath = swap.stage(d.path);
        const std::string copyMemoPath = memoPath.empty() ? std::string() : swap.stage(memoPath);
        const std::vector<uint32_t> kept = writeCopy(*this, d, swap, copyPath, copyMemoPath, keepLive, op);
        {
            auto copy = Table::open(copyPath, OpenMode::Exclusive, true);
            compareCopy(*this, d, *copy, kept, op);
            for (IndexHook* hook : d.hooks) hook->stageRebuild(swap, *copy);
        }
        replacement = swap.commit();
    }
    d.dbf = std::move(replacement);
    d.pending.clear();
    d.invalidateCache();
    d.loadHeader();
    if (!memoPath.empty()) {
        d.memo.close();
        d.memo = MemoFile::open(memoPath, FileHandle::Access::ReadWrite, false);
    }
    for (IndexHook* hook : d.hooks) hook->tableRebuilt();
}

void Table::pack() { rewrite(true, "pakke tabell"); }

void Table::zap() { rewrite(false, "tømme tabell"); }

} // namespace xb
