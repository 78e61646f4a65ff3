/*
 * Reads, checks and writes the header at the front of a table file, and lays out the fields of a
 * new table. parse takes the leading kRecordSize-byte record, then walks kRecordSize-byte field
 * descriptors up to the 0x0D terminator or the declared header length, giving each field its
 * offset within the record and throwing a Damaged error for anything that does not fit the file.
 * encode writes the same layout back and pads it to headerLength. layoutFields upper-cases and
 * checks new fields, then assigns their flags and offsets.
 */
#include "DbfHeader.h"

#include "Date.h"
#include "Error.h"

#include <cstring>

namespace xb {

namespace {

uint16_t u16(std::string_view b, size_t at)
{
    // Little-endian. The casts through uint8_t keep a byte above 0x7F from being sign-extended;
    // the caller must ensure both bytes lie inside b.
    return uint16_t(uint8_t(b[at]) | (uint8_t(b[at + 1]) << 8));
}

uint32_t u32(std::string_view b, size_t at)
{
    return uint32_t(uint8_t(b[at])) | (uint32_t(uint8_t(b[at + 1])) << 8) |
           (uint32_t(uint8_t(b[at + 2])) << 16) | (uint32_t(uint8_t(b[at + 3])) << 24);
}

void put16(std::string& b, size_t at, uint16_t v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

void put32(std::string& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}

bool knownType(uint8_t t)
{
    // Only these leading type bytes are accepted; any other makes parse throw.
    switch (t) {
    case 0x02: case 0x03: case 0x30: case 0x31: case 0x32:
    case 0x83: case 0x8B: case 0xF5: case 0xFB:
        return true;
    default:
        return false;
    }
}

[[noreturn]] void damaged(const std::string& path, const std::string& detail)
{
    throw Error(Error::Kind::Damaged, path, "lese tabellhode", detail);
}

// Widths a new field may have, per type.
bool validWidth(const Field& f, bool vfp)
{
    switch (f.type) {
    case 'C': return f.width >= 1 && f.width <= 254 && f.decimals == 0;
    case 'N':
    // Decimals must leave two bytes of the width free: width 10 with 2 decimals passes (4 <= 10),
    // width 3 with 2 decimals fails.
    case 'F': return f.width >= 1 && f.width <= 20 && (f.decimals == 0 || f.decimals + 2 <= f.width);
    case 'D': return f.width == 8 && f.decimals == 0;
    case 'L': return f.width == 1 && f.decimals == 0;
    // Memo width depends on the table kind, and I, B, Y and T are accepted only in Visual FoxPro
    // tables.
    case 'M': return f.width == (vfp ? 4 : 10) && f.decimals == 0;
    case 'I': return vfp && f.width == 4 && f.decimals == 0;
    case 'B': return vfp && f.width == 8;
    case 'Y': return vfp && f.width == 8;
    case 'T': return vfp && f.width == 8 && f.decimals == 0;
    default: return false;
    }
}

bool validName(const std::string& name)
{
    // Only upper-case letters are accepted, which is why layoutFields upper-cases names before it
    // checks them.
    if (name.empty() || name.size() > 10) return false;
    if (!(name[0] >= 'A' && name[0] <= 'Z') && name[0] != '_') return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

} // namespace

uint16_t DbfHeader::declaredLength(std::string_view first32)
{
    // Bytes 8 and 9 hold the length, so fewer than 12 bytes yields 0.
    return first32.size() < 12 ? 0 : u16(first32, 8);
}

DbfHeader DbfHeader::parse(std::string_view b, uint64_t fileSize, const std::string& path)
{
    if (b.size() < kRecordSize || fileSize < kRecordSize) damaged(path, "tabellhodet er for kort");
    DbfHeader h;
    h.type = uint8_t(b[0]);
    if (!knownType(h.type)) damaged(path, "ukjent tabelltype " + std::to_string(h.type));
    const int yy = uint8_t(b[1]);
    // A byte of 24 gives 2024, 80 gives 1980, and 124 gives 2024, so both year encodings read back
    // the same.
    h.year = yy >= 100 ? 1900 + yy : (yy < 80 ? 2000 + yy : 1900 + yy);
    h.month = uint8_t(b[2]);
    h.day = uint8_t(b[3]);
    h.recordCount = u32(b, 4);
    h.headerLength = u16(b, 8);
    h.recordLength = u16(b, 10);
    h.flags = uint8_t(b[28]);
    h.codePageMark = uint8_t(b[29]);

    // The header must at least hold the leading record plus a terminator byte.
    if (h.headerLength < kRecordSize + 1) damaged(path, "ugyldig lengde på tabellhodet");
    if (h.headerLength > fileSize || h.headerLength > b.size())
        damaged(path, "tabellhodet er lengre enn filen");
    if (h.recordLength < 1) damaged(path, "ugyldig postlengde");

    uint32_t offset = 1;
    size_t pos = kRecordSize;
    bool terminated = false;
    // A trailing part too short for a whole descriptor ends the walk without error.
    while (pos < h.headerLength) {
        if (uint8_t(b[pos]) == 0x0D) { terminated = true; break; }
        if (pos + kRecordSize > h.headerLength) break;
        if (h.fields.size() == kMaxFields) damaged(path, "for mange feltbeskrivelser");
        Field f;
        const char* name = b.data() + pos;
        // The name stops at the first NUL or after 11 bytes.
        f.name.assign(name, strnlen(name, 11));
        f.type = b[pos + 11];
        f.width = uint8_t(b[pos + 16]);
        f.decimals = uint8_t(b[pos + 17]);
        f.flags = uint8_t(b[pos + 18]);
        if ((f.flags & 0x08) && f.type == 'I')
            h.autoIncrements.push_back({int(h.fields.size()), u32(b, pos + 19), uint8_t(b[pos + 23])});
        f.offset = offset;
        if (f.width == 0) damaged(path, "feltet " + f.name + " har bredde 0");
        // Offsets start at 1. Widths 10 and 5 in a 16-byte record give offsets 1 and 11, and 11 +
        // 5 = 16 still fits.
        if (uint32_t(offset) + f.width > h.recordLength)
            damaged(path, "feltet " + f.name + " går utenfor posten");
        offset += f.width;
        h.fields.push_back(std::move(f));
        pos += kRecordSize;
    }
    // With no terminator, the fields-missing message applies; a terminator right after the leading
    // record gives the no-fields message instead.
    if (!terminated && h.fields.empty()) damaged(path, "tabellhodet mangler feltbeskrivelser");
    if (h.fields.empty()) damaged(path, "tabellen har ingen felt");

    // The product is taken in 64 bits, since a 32-bit count times a 16-bit length can overflow 32
    // bits.
    const uint64_t needed = uint64_t(h.headerLength) + uint64_t(h.recordCount) * h.recordLength;
    if (needed > fileSize)
        damaged(path, "postantallet " + std::to_string(h.recordCount) + " passer ikke med filstørrelsen " +
                          std::to_string(fileSize));
    return h;
}

uint8_t DbfHeader::encodedYear() const
{
    // Year 2024 is stored as 24 in Visual FoxPro tables and as 124 otherwise; years outside
    // 1900..2155 are clamped in the second case.
    if (isVisualFoxPro()) return uint8_t(year % 100);
    const int y = year - 1900;
    return uint8_t(y < 0 ? 0 : (y > 255 ? 255 : y));
}

void DbfHeader::setDate(int32_t julian)
{
    ymdFromJulian(julian, year, month, day);
}

std::string DbfHeader::encodeRecord() const
{
    std::string r(kRecordSize, '\0');
    r[0] = char(type);
    r[1] = char(encodedYear());
    r[2] = char(month);
    r[3] = char(day);
    // Every byte not set here stays zero.
    put32(r, 4, recordCount);
    put16(r, 8, headerLength);
    put16(r, 10, recordLength);
    r[28] = char(flags);
    r[29] = char(codePageMark);
    return r;
}

std::string DbfHeader::encode() const
{
    std::string out = encodeRecord();
    for (const Field& f : fields) {
        std::string d(kRecordSize, '\0');
        std::memcpy(d.data(), f.name.data(), std::min<size_t>(f.name.size(), 10));
        d[11] = f.type;
        put32(d, 12, f.offset);
        d[16] = char(f.width);
        d[17] = char(f.decimals);
        d[18] = char(f.flags);
        out += d;
    }
    out += char(0x0D);
    // After the terminator comes kBacklinkSize zero bytes for Visual FoxPro, or one zero byte
    // otherwise. The resize then pads with zeros up to headerLength, or cuts down to it.
    if (isVisualFoxPro()) out += std::string(kBacklinkSize, '\0');
    else out += '\0';
    out.resize(headerLength, '\0');
    return out;
}

void layoutFields(std::vector<Field>& fields, bool visualFoxPro, const std::string& path)
{
    if (fields.empty()) throw Error(Error::Kind::Invalid, path, "opprette tabell", "ingen felt");
    if (fields.size() > DbfHeader::kMaxFields)
        throw Error(Error::Kind::Invalid, path, "opprette tabell", "for mange felt");
    uint32_t offset = 1;
    for (size_t i = 0; i < fields.size(); ++i) {
        Field& f = fields[i];
        for (char& c : f.name)
            if (c >= 'a' && c <= 'z') c = char(c - 32);
        if (f.type >= 'a' && f.type <= 'z') f.type = char(f.type - 32);
        // Visual FoxPro memos are forced to width 4 before validWidth runs, so any width given for
        // them passes.
        if (f.type == 'M' && visualFoxPro) f.width = 4;
        if (!validName(f.name))
            throw Error(Error::Kind::Invalid, path, "opprette tabell", "ugyldig feltnavn \"" + f.name + "\"");
        for (size_t k = 0; k < i; ++k)
            if (fields[k].name == f.name)
                throw Error(Error::Kind::Invalid, path, "opprette tabell", "feltet " + f.name + " finnes to ganger");
        if (!validWidth(f, visualFoxPro))
            throw Error(Error::Kind::Invalid, path, "opprette tabell",
                        "feltet " + f.name + " har ugyldig type eller bredde (" + std::string(1, f.type) + "," +
                            std::to_string(f.width) + "," + std::to_string(f.decimals) + ")");
        f.flags = 0;
        if (visualFoxPro && (f.type == 'I' || f.type == 'B' || f.type == 'Y' || f.type == 'T')) f.flags = 0x04;
        f.offset = offset;
        offset += f.width;
    }
    // offset now equals 1 plus the sum of all widths, which is the record length.
    if (offset > DbfHeader::kMaxRecordLength)
        throw Error(Error::Kind::Invalid, path, "opprette tabell", "posten blir for lang");
}

} // namespace xb
