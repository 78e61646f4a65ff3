// xb::DbfHeader: the header of a DBF file (header record, field descriptors,
// terminator and, in Visual FoxPro tables, the database backlink), read from
// bytes with every consistency check and written back byte for byte.
#pragma once

#include "Field.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xb {

struct DbfHeader {
    static constexpr size_t kRecordSize = 32;      // header record and each descriptor
    static constexpr size_t kBacklinkSize = 263;   // Visual FoxPro database backlink
    static constexpr uint32_t kMaxRecordLength = 65500;
    static constexpr size_t kMaxFields = 255;

    uint8_t type = 0x03;
    int year = 0, month = 0, day = 0;  // date of last update (full year)
    uint32_t recordCount = 0;
    uint16_t headerLength = 0;
    uint16_t recordLength = 0;
    uint8_t flags = 0;                 // byte 28
    uint8_t codePageMark = 0;          // byte 29
    std::vector<Field> fields;         // every descriptor, _NullFlags included
    // Autoincrementing fields (flag 0x08, Visual FoxPro): their next value and
    // step, kept in the field descriptors.
    struct AutoIncrement {
        int field;
        uint32_t next;
        uint8_t step;
    };
    std::vector<AutoIncrement> autoIncrements;
    // File offset of the next value of a field's descriptor.
    static uint64_t autoIncrementOffset(int field) { return kRecordSize * (1 + uint64_t(field)) + 19; }

    bool isVisualFoxPro() const { return type == 0x30 || type == 0x31 || type == 0x32; }
    // Memo pointers are 4-byte block numbers in VFP tables, 10 digits otherwise.
    bool binaryMemoPointers() const { return isVisualFoxPro(); }
    bool hasStructuralIndex() const { return flags & 0x01; }

    // Parses the header from the first bytes of the file. `fileSize` is the
    // size of the whole file; a header that disagrees with it is damaged.
    // Throws Error(Damaged) naming `path`.
    static DbfHeader parse(std::string_view bytes, uint64_t fileSize, const std::string& path);
    // How many bytes parse() needs at least: the header length field's value
    // once the first 32 bytes are known.
    static uint16_t declaredLength(std::string_view first32);

    // The 32-byte header record as it stands.
    std::string encodeRecord() const;
    // The whole header (record, descriptors, terminator, backlink) for a new file.
    std::string encode() const;

    // Sets the date of last update to `julian`.
    void setDate(int32_t julian);
    // Byte 1 as this type of table writes it: years since 1900 for FoxPro 2
    // tables, year modulo 100 for Visual FoxPro ones.
    uint8_t encodedYear() const;
};

// Checks a field list for a new table and fills in the offsets. Throws
// Error(Invalid) naming the first field that cannot be stored.
void layoutFields(std::vector<Field>& fields, bool visualFoxPro, const std::string& path);

} // namespace xb
