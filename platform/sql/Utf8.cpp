/*
 * Converts between UTF-8 text and UTF-32 code points so the SQL functions can count and cut
 * characters rather than bytes. decode never fails: a byte that does not begin a complete,
 * well-formed sequence is kept as the code point of the same value. length skips decoding when
 * every byte is ASCII, and mid decodes, slices and re-encodes. upper and lower change only ASCII
 * and Latin-1 letters.
 */
#include "Utf8.h"

namespace zv::sql::utf8 {

std::u32string decode(std::string_view s)
{
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the number of continuation bytes: F0..F7 three, E0..EF two, C2..DF
        // one. C0, C1 and 80..BF get none, so they take the single-byte path.
        int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : 0;
        // Bytes F8..FF also pass the E0 test above, so they are set back to a single byte here.
        if (c >= 0xF8) extra = 0;
        // A sequence cut off by the end of the text is taken byte by byte as well.
        if (c < 0x80 || extra == 0 || i + size_t(extra) >= s.size()) {
            out.push_back(c);
            ++i;
            continue;
        }
        // Keeps the lead byte's payload bits with the mask 0x1F, 0x0F or 0x07. For C3 A9 that
        // gives 0x03, and the loop then makes (0x03 << 6) | 0x29 = 0xE9.
        char32_t cp = c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // On a bad continuation byte only the lead byte is used up, and the bytes after it are
        // read again on their own.
        if (!ok) {
            out.push_back(c);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

std::string encode(std::u32string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s) {
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

size_t length(std::string_view s)
{
    bool ascii = true;
    for (char c : s) if (static_cast<unsigned char>(c) >= 0x80) { ascii = false; break; }
    return ascii ? s.size() : decode(s).size();
}

std::string mid(std::string_view s, size_t start, size_t count)
{
    const std::u32string u = decode(s);
    // A start past the end gives empty text, and substr clips count to what is left.
    if (start >= u.size()) return {};
    return encode(std::u32string_view(u).substr(start, count));
}

char32_t upper(char32_t c)
{
    if (c >= U'a' && c <= U'z') return c - 32;
    // Latin-1 letters à..þ (not ÷) have their capitals 0x20 below; ÿ has none here.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    return c;
}

char32_t lower(char32_t c)
{
    if (c >= U'A' && c <= U'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    return c;
}

} // namespace zv::sql::utf8
