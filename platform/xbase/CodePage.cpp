#include "CodePage.h"

#include <array>

namespace xb {
namespace {

// Code points of bytes 0x80..0xFF. Bytes below 0x80 are ASCII in both pages.
constexpr std::array<char16_t, 128> kCp850High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// The five bytes Windows leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map
// to the C1 control of the same number, as Windows itself does, so that every
// byte survives a round trip.
constexpr std::array<char16_t, 128> kWin1252High = [] {
    std::array<char16_t, 128> t{};
    constexpr char16_t c1[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    for (int i = 0; i < 32; ++i)
        t[i] = c1[i];
    for (int i = 32; i < 128; ++i)
        t[i] = static_cast<char16_t>(0x80 + i);
    return t;
}();

const std::array<char16_t, 128>& highTable(CodePage cp)
{
    return cp == CodePage::Win1252 ? kWin1252High : kCp850High;
}

// Reverse table over the Basic Multilingual Plane: 0 means "no byte" (U+0000
// is handled before the lookup). Built once per code page on first use.
struct Reverse {
    std::array<uint8_t, 0x10000> byteOf{};
    explicit Reverse(const std::array<char16_t, 128>& high)
    {
        for (int b = 1; b < 0x80; ++b)
            byteOf[b] = static_cast<uint8_t>(b);
        for (int i = 0; i < 128; ++i)
            byteOf[high[i]] = static_cast<uint8_t>(0x80 + i);
    }
};

const Reverse& reverse(CodePage cp)
{
    static const Reverse cp850(kCp850High);
    static const Reverse win1252(kWin1252High);
    return cp == CodePage::Win1252 ? win1252 : cp850;
}

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one well-formed UTF-8 sequence at `pos`; returns its length, or 0
// when the bytes there are not one (overlong forms, surrogates and values
// above U+10FFFF count as malformed).
size_t decodeUtf8(std::string_view s, size_t pos, char32_t& c)
{
    const auto lead = static_cast<uint8_t>(s[pos]);
    size_t len;
    char32_t min;
    if (lead < 0x80) {
        c = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        len = 2; min = 0x80; c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        len = 3; min = 0x800; c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        len = 4; min = 0x10000; c = lead & 0x07;
    } else {
        return 0;
    }
    if (pos + len > s.size())
        return 0;
    for (size_t i = 1; i < len; ++i) {
        const auto cont = static_cast<uint8_t>(s[pos + i]);
        if ((cont & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (cont & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return len;
}

} // namespace

char32_t toUnicode(uint8_t b, CodePage cp)
{
    return b < 0x80 ? char32_t(b) : char32_t(highTable(cp)[b - 0x80]);
}

int fromUnicode(char32_t c, CodePage cp)
{
    if (c == 0)
        return 0;
    if (c >= 0x10000)
        return -1;
    const uint8_t b = reverse(cp).byteOf[c];
    return b == 0 ? -1 : b;
}

std::string toUtf8(std::string_view bytes, CodePage cp)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char ch : bytes)
        appendUtf8(out, toUnicode(static_cast<uint8_t>(ch), cp));
    return out;
}

std::string fromUtf8(std::string_view utf8, CodePage cp, char replacement)
{
    std::string out;
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t c;
        size_t len = decodeUtf8(utf8, pos, c);
        if (len == 0) {
            c = static_cast<uint8_t>(utf8[pos]);
            len = 1;
        }
        const int b = fromUnicode(c, cp);
        out += b < 0 ? replacement : static_cast<char>(b);
        pos += len;
    }
    return out;
}

uint8_t codePageMark(CodePage cp)
{
    return cp == CodePage::Win1252 ? 0x03 : 0x02;
}

CodePage codePageFromMark(uint8_t mark)
{
    return mark == 0x03 ? CodePage::Win1252 : CodePage::Cp850;
}

} // namespace xb
