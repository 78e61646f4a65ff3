// xb::CdxTag: the 1024-byte header of one tag of a compound index (and of
// the compound header itself, whose "tag" is the directory of tag names).
// It gives the root page, key length, options, direction and the key and
// FOR expression texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace xb {

struct CdxTag {
    enum Option : uint8_t {
        kUnique = 0x01,
        kHasFor = 0x08,
        kCompact = 0x20,
        kCompound = 0x40,
        kStructure = 0x80,
    };
    static constexpr uint32_t kHeaderSize = 1024;
    static constexpr int kNameLength = 10;

    std::string name;            // upper case, at most 10 characters
    uint32_t header = 0;         // file offset of the header
    uint32_t root = 0;
    int keyLen = 0;
    uint8_t options = kCompact | kCompound;
    bool descending = false;
    std::string keyExpression;
    std::string forExpression;
    char fill = ' ';             // blank for character keys, NUL for numbers, dates, logicals

    bool unique() const { return options & kUnique; }

    // Reads a header; throws std::runtime_error when it cannot be one.
    static CdxTag decode(const uint8_t* bytes, uint32_t offset);
    void encode(uint8_t* bytes) const;
};

// Tag names are upper case and compared on their first 10 characters.
std::string normalTagName(std::string_view name);

} // namespace xb
