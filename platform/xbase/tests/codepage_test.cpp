#include "xbase/CodePage.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using xb::CodePage;

namespace {

constexpr CodePage kPages[] = {CodePage::Cp850, CodePage::Win1252};

std::string allBytes()
{
    std::string s;
    for (int b = 0; b < 256; ++b)
        s += static_cast<char>(b);
    return s;
}

} // namespace

TEST(CodePage, EveryByteRoundTripsThroughUtf8)
{
    for (CodePage cp : kPages) {
        const std::string bytes = allBytes();
        EXPECT_EQ(xb::fromUtf8(xb::toUtf8(bytes, cp), cp), bytes) << int(cp);
        for (int b = 0; b < 256; ++b) {
            const char32_t c = xb::toUnicode(static_cast<uint8_t>(b), cp);
            EXPECT_EQ(xb::fromUnicode(c, cp), b) << int(cp) << " byte " << b;
        }
    }
}

TEST(CodePage, EveryByteHasItsOwnCodePoint)
{
    for (CodePage cp : kPages) {
        std::set<char32_t> seen;
        for (int b = 0; b < 256; ++b)
            seen.insert(xb::toUnicode(static_cast<uint8_t>(b), cp));
        EXPECT_EQ(seen.size(), 256u) << int(cp);
    }
}

struct Mapping {
    CodePage cp;
    uint8_t byte;
    char32_t code;
};

// Norwegian letters and the bytes where the two pages differ most.
const Mapping kMappings[] = {
    {CodePage::Cp850, 0x92, U'Æ'}, {CodePage::Cp850, 0x9D, U'Ø'},
    {CodePage::Cp850, 0x8F, U'Å'}, {CodePage::Cp850, 0x91, U'æ'},
    {CodePage::Cp850, 0x9B, U'ø'}, {CodePage::Cp850, 0x86, U'å'},
    {CodePage::Cp850, 0x80, U'Ç'}, {CodePage::Cp850, 0x9F, U'ƒ'},
    {CodePage::Cp850, 0xB3, U'│'}, {CodePage::Cp850, 0xD5, U'ı'},
    {CodePage::Cp850, 0xE1, U'ß'}, {CodePage::Cp850, 0xF2, U'‗'},
    {CodePage::Cp850, 0xFE, U'■'}, {CodePage::Cp850, 0xFF, U'\u00A0'},
    {CodePage::Cp850, 0x7F, U'\x7F'}, {CodePage::Cp850, 0x00, U'\0'},
    {CodePage::Win1252, 0xC6, U'Æ'}, {CodePage::Win1252, 0xD8, U'Ø'},
    {CodePage::Win1252, 0xC5, U'Å'}, {CodePage::Win1252, 0xE6, U'æ'},
    {CodePage::Win1252, 0xF8, U'ø'}, {CodePage::Win1252, 0xE5, U'å'},
    {CodePage::Win1252, 0x80, U'€'}, {CodePage::Win1252, 0x96, U'–'},
    {CodePage::Win1252, 0x9F, U'Ÿ'}, {CodePage::Win1252, 0x81, U'\u0081'},
    {CodePage::Win1252, 0x8D, U'\u008D'}, {CodePage::Win1252, 0x8F, U'\u008F'},
    {CodePage::Win1252, 0x90, U'\u0090'}, {CodePage::Win1252, 0x9D, U'\u009D'},
};

TEST(CodePage, KnownBytesMapToTheirCodePoints)
{
    for (const Mapping& m : kMappings) {
        EXPECT_EQ(xb::toUnicode(m.byte, m.cp), m.code) << int(m.cp) << " byte " << int(m.byte);
        EXPECT_EQ(xb::fromUnicode(m.code, m.cp), m.byte) << int(m.cp) << " byte " << int(m.byte);
    }
}

TEST(CodePage, NorwegianTextConverts)
{
    const std::string text = "Blåbærsyltetøy ÆØÅ";
    const std::string cp850 = "Bl\x86" "b\x91rsyltet\x9By \x92\x9D\x8F";
    const std::string win = "Bl\xE5" "b\xE6rsyltet\xF8y \xC6\xD8\xC5";
    EXPECT_EQ(xb::fromUtf8(text, CodePage::Cp850), cp850);
    EXPECT_EQ(xb::toUtf8(cp850, CodePage::Cp850), text);
    EXPECT_EQ(xb::fromUtf8(text, CodePage::Win1252), win);
    EXPECT_EQ(xb::toUtf8(win, CodePage::Win1252), text);
}

struct FromUtf8Case {
    const char* name;
    CodePage cp;
    std::string utf8;
    char replacement;
    std::string bytes;
};

const FromUtf8Case kFromUtf8[] = {
    {"missing letter is replaced", CodePage::Cp850, "a€b", '?', "a?b"},
    {"replacement is the caller's", CodePage::Cp850, "€", '_', "_"},
    {"euro exists in 1252", CodePage::Win1252, "a€b", '?', "a\x80" "b"},
    {"box drawing missing in 1252", CodePage::Win1252, "│", '?', "?"},
    {"character beyond the BMP", CodePage::Cp850, "x\xF0\x9F\x98\x80y", '?', "x?y"},
    {"lone Latin-1 byte taken as Latin-1", CodePage::Cp850, "bl\xE5", '?', "bl\x86"},
    {"truncated sequence at end", CodePage::Win1252, "a\xC3", '?', "a\xC3"},
    {"overlong form is malformed", CodePage::Win1252, "\xC0\xAF", '?', "\xC0\xAF"},
    {"surrogate is malformed; U+0080 has no 1252 byte", CodePage::Win1252, "\xED\xA0\x80", '?', "\xED\xA0?"},
    {"embedded NUL kept", CodePage::Cp850, std::string("a\0b", 3), '?', std::string("a\0b", 3)},
    {"empty", CodePage::Cp850, "", '?', ""},
};

TEST(CodePage, FromUtf8HandlesMissingAndMalformedInput)
{
    for (const FromUtf8Case& c : kFromUtf8)
        EXPECT_EQ(xb::fromUtf8(c.utf8, c.cp, c.replacement), c.bytes) << c.name;
}

TEST(CodePage, FromUnicodeReportsMissingCharacters)
{
    EXPECT_EQ(xb::fromUnicode(U'€', CodePage::Cp850), -1);
    EXPECT_EQ(xb::fromUnicode(U'ı', CodePage::Win1252), -1);
    EXPECT_EQ(xb::fromUnicode(U'\U0001F600', CodePage::Cp850), -1);
    EXPECT_EQ(xb::fromUnicode(U'\u0081', CodePage::Cp850), -1);
}

TEST(CodePage, HeaderMarks)
{
    EXPECT_EQ(xb::codePageMark(CodePage::Cp850), 0x02);
    EXPECT_EQ(xb::codePageMark(CodePage::Win1252), 0x03);
    const struct {
        uint8_t mark;
        CodePage cp;
    } marks[] = {
        {0x02, CodePage::Cp850}, {0x03, CodePage::Win1252}, {0x00, CodePage::Cp850},
        {0x01, CodePage::Cp850}, {0x66, CodePage::Cp850}, {0xC8, CodePage::Cp850},
    };
    for (const auto& m : marks)
        EXPECT_EQ(xb::codePageFromMark(m.mark), m.cp) << int(m.mark);
}
