#include "TableCheck.h"

#include "Date.h"
#include "Error.h"
#include "FieldCodec.h"
#include "Lock.h"
#include "Path.h"
#include "Table.h"
#include "TableSwap.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

namespace xb {

namespace {

constexpr uint8_t kTerminator = 0x0D;

bool isMemoType(char t) { return t == 'M' || t == 'G' || t == 'P' || t == 'W'; }

bool typeHasMemo(uint8_t type)
{
    return type == 0x30 || type == 0x31 || type == 0x32 || type == 0x83 || type == 0x8B || type == 0xF5;
}

class Findings {
public:
    explicit Findings(TableCheckReport& report) : report_(report) {}
    void add(std::string problem)
    {
        if (report_.problems.size() < kMaxProblems) report_.problems.push_back(std::move(problem));
        else ++report_.problemsNotListed;
    }

private:
    TableCheckReport& report_;
};

std::string printable(std::string_view bytes)
{
    std::string out = "\"";
    for (char c : bytes) out += (uint8_t(c) >= 0x20 && uint8_t(c) < 0x7F) ? c : '?';
    return out + "\"";
}

// ---------------------------------------------------------------- descriptors

// What a descriptor of each type may say: FoxPro and Visual FoxPro write no
// other widths, and a reader takes any other for something it is not.
std::optional<std::string> descriptorFault(const Field& f, bool vfp)
{
    const auto width = [&](int w) { return f.width == w ? std::nullopt : std::optional<std::string>("bredde " + std::to_string(f.width)); };
    switch (f.type) {
    case 'C':
        if (f.decimals != 0) return "tegnfelt med desimaler";
        return std::nullopt;
    case 'N':
    case 'F':
        if (f.width > 20) return "bredde " + std::to_string(f.width);
        if (f.decimals != 0 && f.decimals + 2 > f.width) return std::to_string(f.decimals) + " desimaler";
        return std::nullopt;
    case 'D': return width(8);
    case 'L': return width(1);
    case 'M':
    case 'G':
    case 'P': return width(vfp ? 4 : 10);
    case 'W':
    case 'I': return width(4);
    case 'B':
    case 'Y':
    case 'T': return width(8);
    case 'V':
    case 'Q':
    case '0': return std::nullopt;
    default: return "ukjent felttype " + printable(std::string_view(&f.type, 1));
    }
}

bool validFieldName(const std::string& name)
{
    if (name.empty() || name.size() > 10) return false;
    if (name[0] >= '0' && name[0] <= '9') return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

void checkDescriptors(std::string_view head, const DbfHeader& h, Findings& out)
{
    uint32_t length = 1;
    for (const Field& f : h.fields) {
        const std::string name = validFieldName(f.name) ? f.name : printable(f.name);
        if (!validFieldName(f.name)) out.add("feltbeskrivelsen " + name + " har et ugyldig navn");
        if (auto fault = descriptorFault(f, h.isVisualFoxPro()))
            out.add("feltet " + name + " (" + std::string(1, f.type) + ") har " + *fault);
        if (isMemoType(f.type) && !typeHasMemo(h.type))
            out.add("feltet " + name + " er et memofelt, men tabelltypen " + std::to_string(h.type) +
                    " har ingen memofil");
        length += f.width;
    }
    if (length != h.recordLength)
        out.add("postlengden " + std::to_string(h.recordLength) + " er ikke summen av feltene (" +
                std::to_string(length) + ")");
    const size_t end = DbfHeader::kRecordSize * (1 + h.fields.size());
    if (end >= head.size() || uint8_t(head[end]) != kTerminator)
        out.add("feltbeskrivelsene mangler avslutningen (0x0D)");
}

// ---------------------------------------------------------------- records

bool blank(std::string_view b)
{
    return std::all_of(b.begin(), b.end(), [](char c) { return c == ' ' || c == '\0'; });
}

bool validNumberText(std::string_view b)
{
    size_t i = 0;
    while (i < b.size() && b[i] == ' ') ++i;
    size_t end = b.size();
    while (end > i && (b[end - 1] == ' ' || b[end - 1] == '\0')) --end;
    const std::string_view t = b.substr(i, end - i);
    if (t.empty() || std::all_of(t.begin(), t.end(), [](char c) { return c == '*'; })) return true;
    size_t k = 0;
    if (t[k] == '-' || t[k] == '+') ++k;
    bool digits = false, point = false;
    for (; k < t.size(); ++k) {
        if (t[k] >= '0' && t[k] <= '9') digits = true;
        else if (t[k] == '.' && !point) point = true;
        else return false;
    }
    return digits;
}

bool validDateText(std::string_view b)
{
    if (blank(b) || b == "00000000") return true;
    return julianFromDigits(b) != kEmptyDate;
}

bool validLogical(char c)
{
    return std::string_view("TtFfYyNn? ").find(c) != std::string_view::npos || c == '\0';
}

// A memo entry a record points at (the field by its number: a large table
// has millions of these).
struct MemoRef {
    uint32_t block;
    uint32_t recno;
    uint16_t field;
};

// The faults of one record's bytes, each told after "post N: " (after
// `where` when given: a record not yet in the file).
void checkRecord(uint32_t recno, std::string_view rec, const DbfHeader& h, Findings& out,
                 std::vector<MemoRef>& memos, const char* where = nullptr)
{
    const auto fault = [&](const std::string& what) {
        out.add((where ? std::string(where) : "post " + std::to_string(recno) + ": ") + what);
    };
    if (rec[0] != ' ' && rec[0] != '*') fault("slettemerket er " + printable(rec.substr(0, 1)));
    for (size_t i = 0; i < h.fields.size(); ++i) {
        const Field& f = h.fields[i];
        if (f.offset + f.width > rec.size()) continue;
        const std::string_view b = rec.substr(f.offset, f.width);
        switch (f.type) {
        case 'N':
        case 'F':
            if (!validNumberText(b)) fault("feltet " + f.name + " har ikke et tall: " + printable(b));
            break;
        case 'D':
            if (!validDateText(b)) fault("feltet " + f.name + " har ingen gyldig dato: " + printable(b));
            break;
        case 'L':
            if (!validLogical(b[0])) fault("feltet " + f.name + " har ingen logisk verdi: " + printable(b));
            break;
        case 'M':
        case 'G':
        case 'P':
        case 'W': {
            uint32_t block = 0;
            if (!decodeMemoPointer(b, h.binaryMemoPointers(), block)) {
                fault("feltet " + f.name + " har ingen memopeker: " + printable(b));
            } else if (block != 0) {
                memos.push_back({block, recno, uint16_t(i)});
            }
            break;
        }
        default:
            break;
        }
    }
}

// ---------------------------------------------------------------- memo file

uint32_t be32(const char* p)
{
    return (uint32_t(uint8_t(p[0])) << 24) | (uint32_t(uint8_t(p[1])) << 16) | (uint32_t(uint8_t(p[2])) << 8) |
           uint32_t(uint8_t(p[3]));
}

void checkMemoFile(const std::string& path, const DbfHeader& h, std::vector<MemoRef>& memos, Findings& out)
{
    FileHandle fpt;
    try {
        fpt = FileHandle::open(path, FileHandle::Access::ReadOnly);
    } catch (const Error& e) {
        out.add("memofilen kan ikke åpnes: " + e.detail());
        return;
    }
    const uint64_t size = fpt.size();
    char head[8];
    if (fpt.readAt(0, head, sizeof head) != sizeof head) {
        out.add("memofilens hode er for kort");
        return;
    }
    uint32_t bs = (uint32_t(uint8_t(head[6])) << 8) | uint8_t(head[7]);
    if (bs == 0) bs = be32(head + 4);
    if (bs == 0 || bs > 0x10000) {
        out.add("memofilen har ugyldig blokkstørrelse " + std::to_string(bs));
        return;
    }
    const uint64_t firstBlock = (512 + bs - 1) / bs;
    const uint64_t nextFree = be32(head);
    if (nextFree < firstBlock) out.add("memofilens neste ledige blokk " + std::to_string(nextFree) + " ligger i hodet");

    std::sort(memos.begin(), memos.end(), [](const MemoRef& a, const MemoRef& b) {
        return a.block != b.block ? a.block < b.block : a.recno < b.recno;
    });
    const auto name = [&](const MemoRef& m) { return h.fields[m.field].name; };
    uint64_t previousEnd = 0;
    const MemoRef* previous = nullptr;
    for (size_t i = 0; i < memos.size(); ++i) {
        const MemoRef& ref = memos[i];
        const uint32_t block = ref.block;
        const std::string at = "post " + std::to_string(ref.recno) + ": memoen i " + name(ref) + " (blokk " +
                               std::to_string(block) + ") ";
        if (i > 0 && memos[i - 1].block == block) {
            out.add(at + "er den samme memo som post " + std::to_string(memos[i - 1].recno) + " har");
            continue;
        }
        const uint64_t offset = uint64_t(block) * bs;
        if (block < firstBlock) {
            out.add(at + "peker inn i memofilens hode");
            continue;
        }
        char entry[8];
        if (offset + 8 > size || fpt.readAt(offset, entry, 8) != 8) {
            out.add(at + "peker utenfor memofilen");
            continue;
        }
        const uint32_t type = be32(entry), length = be32(entry + 4);
        if (type > 2) {
            out.add(at + "peker ikke på starten av en memo (blokkhodet er ugyldig)");
            continue;
        }
        if (offset + 8 + length > size) {
            out.add(at + "er lengre enn memofilen");
            continue;
        }
        if (block < previousEnd)
            out.add(at + "ligger inne i memoen til post " + std::to_string(previous->recno) + " (" + name(*previous) +
                    ")");
        const uint64_t end = block + (8 + uint64_t(length) + bs - 1) / bs;
        if (end > nextFree)
            out.add(at + "slutter etter memofilens neste ledige blokk " + std::to_string(nextFree) +
                    ": en ny memo ville skrive over den");
        if (end > previousEnd) {
            previousEnd = end;
            previous = &ref;
        }
    }
}

// The count and the size, read under the header lock when it can be had, so
// that another workstation's append (record first, then count) is never
// caught half done.
struct Extent {
    std::string head;
    uint64_t size = 0;
};

Extent readExtent(const FileHandle& dbfIn)
{
    FileHandle& dbf = const_cast<FileHandle&>(dbfIn);
    char first[DbfHeader::kRecordSize] = {};
    dbf.readAt(0, first, sizeof first);
    const bool structural = uint8_t(first[28]) & 0x01;
    const LockRange lock = LockScheme(structural, 0, 0).header();
    bool locked = false;
    for (int attempt = 0; attempt < 100 && !locked; ++attempt) {
        locked = dbf.lockShared(lock.offset, lock.length);
        if (!locked) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Extent e;
    const uint16_t length = DbfHeader::declaredLength(std::string_view(first, sizeof first));
    e.head.resize(std::max<size_t>(length, DbfHeader::kRecordSize));
    e.head.resize(dbf.readAt(0, e.head.data(), e.head.size()));
    e.size = dbf.size();
    if (locked) dbf.unlock(lock.offset, lock.length);
    return e;
}

} // namespace

uint32_t countRecordsPastCount(const FileHandle& dbf, const DbfHeader& h, uint64_t fileSize)
{
    const uint64_t end = uint64_t(h.headerLength) + uint64_t(h.recordCount) * h.recordLength;
    uint32_t whole = 0;
    for (uint64_t at = end; at + h.recordLength <= fileSize && h.recordCount + whole < 0xFFFFFFFFu;
         at += h.recordLength) {
        char flag = 0;
        if (dbf.readAt(at, &flag, 1) != 1 || (flag != ' ' && flag != '*')) break;
        ++whole;
    }
    return whole;
}

TableCheckReport checkTable(const std::string& pathIn)
{
    const std::string given = withTableExtension(pathIn);
    const std::string path = findExisting(given);
    if (path.empty()) throw Error(Error::Kind::NotFound, given, "kontrollere tabell", "filen finnes ikke");
    TableCheckReport report;
    Findings out(report);
    const std::string intent = std::filesystem::path(TableSwap::intentPath(path)).filename().string();
    switch (swapState(path)) {
    case SwapState::None: break;
    case SwapState::Running:
        out.add("tabellens filer legges om nå (" + intent + "); kontroller den igjen etterpå");
        break;
    case SwapState::Abandoned:
        out.add("en avbrutt omlegging av tabellens filer (" + intent + ") er ikke fullført; den fullføres når tabellen åpnes");
        break;
    }
    const FileHandle dbf = FileHandle::open(path, FileHandle::Access::ReadOnly);
    const Extent extent = readExtent(dbf);
    DbfHeader h;
    try {
        h = DbfHeader::parse(extent.head, extent.size, path);
    } catch (const Error& e) {
        if (e.kind() != Error::Kind::Damaged) throw;
        out.add(e.detail());
        return report;
    }
    checkDescriptors(extent.head, h, out);
    report.recordsPastCount = countRecordsPastCount(dbf, h, extent.size);

    std::vector<MemoRef> memos;
    const size_t chunkRecords = std::max<size_t>(1, (1u << 20) / h.recordLength);
    std::string chunk;
    for (uint32_t first = 1; first <= h.recordCount; first += uint32_t(chunkRecords)) {
        const uint32_t n = uint32_t(std::min<uint64_t>(chunkRecords, uint64_t(h.recordCount) - first + 1));
        chunk.resize(size_t(n) * h.recordLength);
        const size_t got =
            dbf.readAt(uint64_t(h.headerLength) + uint64_t(first - 1) * h.recordLength, chunk.data(), chunk.size());
        for (uint32_t i = 0; i < n && (size_t(i) + 1) * h.recordLength <= got; ++i)
            checkRecord(first + i, std::string_view(chunk).substr(size_t(i) * h.recordLength, h.recordLength), h,
                        out, memos);
    }

    const bool anyMemo = std::any_of(h.fields.begin(), h.fields.end(), [](const Field& f) { return isMemoType(f.type); });
    if (anyMemo) {
        const std::string memoPath = findExisting(memoSibling(path));
        if (memoPath.empty()) out.add("memofilen (" + memoSibling(path).substr(memoSibling(path).size() - 4) + ") mangler");
        else checkMemoFile(memoPath, h, memos, out);
    }
    return report;
}

std::vector<std::string> recordFaults(const Table& table, const Record& rec, const std::vector<int>& memosReplaced)
{
    TableCheckReport report;
    Findings out(report);
    DbfHeader h;
    h.type = table.typeByte();
    h.fields = table.schema().fields;
    uint32_t length = 1;
    for (const Field& f : h.fields) length = std::max<uint32_t>(length, f.offset + f.width);
    if (rec.bytes().size() < length) return {"posten har feil lengde"};
    std::vector<MemoRef> memos;
    checkRecord(rec.recno(), rec.bytes(), h, out, memos, "");
    std::erase_if(memos, [&](const MemoRef& m) {
        return std::find(memosReplaced.begin(), memosReplaced.end(), int(m.field)) != memosReplaced.end();
    });
    if (!memos.empty()) {
        const std::string memoPath = findExisting(memoSibling(table.path()));
        if (memoPath.empty()) out.add("tabellen har ingen memofil");
        else checkMemoFile(memoPath, h, memos, out);
    }
    // A record not yet in the file has no number to tell.
    for (std::string& p : report.problems)
        if (p.rfind("post 0: ", 0) == 0) p.erase(0, 8);
    return report.problems;
}

} // namespace xb
