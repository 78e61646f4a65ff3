// Index key encodings: a key is a byte string compared with memcmp
// (MACHINE collation). Numbers and dates become 8-byte ordered doubles.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace xb {

// IEEE double in big-endian order; sign bit flipped for values >= 0 (-0 as +0),
// every byte inverted for negative values. memcmp order == numeric order.
inline std::string numberKey(double v)
{
    if (v == 0) v = 0; // maps -0 to +0
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    std::string out(8, '\0');
    for (int i = 0; i < 8; ++i) out[i] = char((bits >> (56 - 8 * i)) & 0xFF);
    if (!(v < 0)) {
        out[0] = char(uint8_t(out[0]) ^ 0x80);
    } else {
        for (auto& c : out) c = char(~uint8_t(c));
    }
    return out;
}

inline double numberFromKey(const std::string& key)
{
    std::string b = key;
    if (uint8_t(b[0]) & 0x80) {
        b[0] = char(uint8_t(b[0]) ^ 0x80);
    } else {
        for (auto& c : b) c = char(~uint8_t(c));
    }
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = (bits << 8) | uint8_t(b[i]);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

// A date key is its Julian day number as an ordered double; the empty date is 0.
inline std::string dateKey(int32_t julian) { return numberKey(double(julian)); }

inline std::string logicalKey(bool b) { return std::string(1, b ? 'T' : 'F'); }

} // namespace xb
