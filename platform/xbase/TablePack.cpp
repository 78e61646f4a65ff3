// Pack and zap: the two operations that renumber or empty a table. Both need
// exclusive use. Pack never loses data: the live records are written to a copy
// under a private name, the copy is read back and compared, and only then does
// it replace the table; the old files stay under a private name until the new
// ones are in place.
#include "TableImpl.h"

#include "FieldCodec.h"
#include "Path.h"
#include "SystemText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace xb {

namespace {

// Removes the files it names when it goes out of scope, unless released.
class TempFiles {
public:
    void add(const std::string& path) { paths_.push_back(path); }
    void release() { paths_.clear(); }
    ~TempFiles()
    {
        for (const std::string& p : paths_) ::unlink(p.c_str());
    }

private:
    std::vector<std::string> paths_;
};

// A second name for `from`, so the old file survives until the new one is in
// place; a copy where the file system has no hard links.
void keepAs(const std::string& from, const std::string& to)
{
    if (::link(from.c_str(), to.c_str()) == 0) return;
    FileHandle src = FileHandle::open(from, FileHandle::Access::ReadOnly);
    FileHandle dst = FileHandle::createNew(to);
    std::string buf(1 << 20, '\0');
    uint64_t at = 0;
    for (;;) {
        const size_t n = src.readAt(at, buf.data(), buf.size());
        if (n == 0) break;
        dst.writeAt(at, std::string_view(buf.data(), n));
        at += n;
    }
    dst.sync();
}

void renameOver(const std::string& from, const std::string& to)
{
    if (std::rename(from.c_str(), to.c_str()) != 0)
        throw Error(Error::Kind::Io, to, "pakke tabell", std::string("kan ikke erstatte filen: ") + systemText(errno));
}

} // namespace

void Table::pack()
{
    d_->requireExclusive("pakke tabell");
    flush();
    const DbfHeader& h = d_->header;
    const bool binary = h.binaryMemoPointers();
    std::vector<int> memoFields;
    for (size_t i = 0; i < h.fields.size(); ++i)
        if (h.fields[i].isMemo()) memoFields.push_back(int(i));

    TempFiles temps;
    const std::string copyPath = privateSibling(d_->path, ".DBF");
    const std::string copyMemoPath = siblingPath(copyPath, ".FPT");

    // 1. The copy: the same header bytes (type, flags, code page, backlink)
    //    followed by the live records, their memos moved to a fresh memo file.
    std::string head(h.headerLength, '\0');
    d_->dbf.readExact(0, head.data(), head.size(), "tabellhodet");
    FileHandle copy = FileHandle::createNew(copyPath);
    temps.add(copyPath);
    MemoFile copyMemo;
    if (d_->memo.isOpen()) {
        MemoFile::create(copyMemoPath, d_->memo.blockSize());
        temps.add(copyMemoPath);
        copyMemo = MemoFile::open(copyMemoPath, FileHandle::Access::ReadWrite, false);
    }
    std::vector<uint32_t> kept;
    std::string out;
    uint64_t at = h.headerLength;
    for (uint32_t r = 1; r <= h.recordCount; ++r) {
        Record rec = read(r);
        if (rec.deleted()) continue;
        for (int f : memoFields) {
            const Field& field = h.fields[size_t(f)];
            uint32_t block = 0;
            if (!decodeMemoPointer(std::string_view(rec.bytes()).substr(field.offset, field.width), binary, block))
                throw Error(Error::Kind::Damaged, d_->path, "pakke tabell",
                            "post " + std::to_string(r) + " har en ugyldig memopeker");
            uint32_t type = MemoFile::kTextType;
            const std::string text = block ? d_->memo.read(block, &type) : std::string();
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
    ch.setDate(todayJulian(d_->env));
    const std::string rec0 = ch.encodeRecord();
    head.replace(1, 7, rec0.substr(1, 7));
    copy.writeAt(0, head);
    copy.sync();
    if (copyMemo.isOpen()) {
        copyMemo.close();
        FileHandle::open(copyMemoPath, FileHandle::Access::ReadWrite).sync();
    }

    // 2. Read the copy back and compare it with the table, record by record.
    {
        auto check = Table::open(copyPath, OpenMode::Exclusive, true);
        auto mismatch = [&](const std::string& what) {
            return Error(Error::Kind::Io, d_->path, "pakke tabell", "kopien stemmer ikke med tabellen: " + what);
        };
        if (check->recordCount() != kept.size()) throw mismatch("antall poster");
        for (uint32_t i = 0; i < kept.size(); ++i) {
            const Record a = read(kept[i]);
            const Record b = check->read(i + 1);
            for (size_t f = 0; f < h.fields.size(); ++f) {
                const Field& field = h.fields[f];
                if (field.isMemo()) {
                    if (memo(a, int(f)) != check->memo(b, int(f))) throw mismatch("memo i post " + std::to_string(kept[i]));
                } else if (a.bytes().compare(field.offset, field.width, b.bytes(), field.offset, field.width) != 0) {
                    throw mismatch("post " + std::to_string(kept[i]));
                }
            }
        }
    }

    // 3. Replace. The copy's handle takes exclusive use before it gets the
    //    table's name, so nobody opens the new file in between.
    FileHandle replacement = FileHandle::open(copyPath, FileHandle::Access::ReadWrite);
    const LockRange share = LockScheme::share();
    if (!replacement.lockExclusive(share.offset, share.length))
        throw Error(Error::Kind::Locked, copyPath, "pakke tabell", "kopien er i bruk");
    const std::string backupPath = privateSibling(d_->path, ".DBF");
    const std::string backupMemoPath = siblingPath(backupPath, ".FPT");
    const std::string memoPath = d_->memo.isOpen() ? d_->memo.path() : std::string();
    TempFiles backups;
    keepAs(d_->path, backupPath);
    backups.add(backupPath);
    if (!memoPath.empty()) {
        keepAs(memoPath, backupMemoPath);
        backups.add(backupMemoPath);
        renameOver(copyMemoPath, memoPath);
    }
    try {
        renameOver(copyPath, d_->path);
    } catch (...) {
        // The table keeps its old records, so it gets its old memo file back;
        // when even that fails, the old files stay under their private names.
        if (!memoPath.empty() && std::rename(backupMemoPath.c_str(), memoPath.c_str()) != 0) backups.release();
        throw;
    }
    temps.release();
    d_->dbf = std::move(replacement);
    d_->invalidateCache();
    d_->loadHeader();
    if (!memoPath.empty()) {
        d_->memo.close();
        d_->memo = MemoFile::open(memoPath, FileHandle::Access::ReadWrite, false);
    }
    for (IndexHook* hook : d_->hooks) hook->tableRebuilt();
}

void Table::zap()
{
    d_->requireExclusive("tømme tabell");
    d_->pending.clear();
    d_->invalidateCache();
    d_->dbf.truncate(d_->header.headerLength);
    d_->dbf.writeAt(d_->header.headerLength, std::string(1, kEofMark));
    d_->knownSize = d_->header.headerLength + 1u;
    d_->header.recordCount = 0;
    d_->writeHeaderCount();
    if (d_->memo.isOpen()) d_->memo.reset();
    for (IndexHook* hook : d_->hooks) hook->tableRebuilt();
}

} // namespace xb
