// The fold of MyUpper, byte by byte and on the names the offices search for.
#include "textfold/textfold.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// The key of every code from 32 to 255, sixteen to a line.
const std::string kExpectedFrom32 =
    " !\"#$%& ()*+,-./"  // 32-47
    "0123456789:;<=>?"  // 48-63
    "@ABCDEFGHIJKLMNO"  // 64-79
    "PQRSTUVWXYZ[\\] _" // 80-95
    " ABCDEFGHIJKLMNO"  // 96-111
    "PQRSTUVWXYZ[\\]  " // 112-127
    "CUEA[A]CE[EIII[]"  // 128-143
    "E[[O\\OUUY\\U\\ \\XF" // 144-159
    "AIOUNNAO        "  // 160-175
    "     AAA     C  "  // 176-191
    "      AA        "  // 192-207
    "DDEEE1III     I "  // 208-223
    "OBOOOOUPPUUUYY  "  // 224-239
    "      \367    132  "; // 240-255

// Copies the result into a std::string at once, because MyUpper returns its one shared buffer and
// the next call overwrites it.
std::string fold(const std::string& s) { return MyUpper(s.c_str()); }

TEST(MyUpper, FoldsEveryByteByTheTable)
{
    // The 224 entries cover codes 32 to 255, so this check keeps the code - 32 index below in
    // range.
    ASSERT_EQ(kExpectedFrom32.size(), 224u);
    // Code 0 is left out: a one-byte string holding it reads as empty text and gives an empty key,
    // not a blank.
    for (int code = 1; code < 256; ++code) {
        const std::string in(1, char(code));
        const char expected = code < 32 ? ' ' : kExpectedFrom32[size_t(code - 32)];
        EXPECT_EQ(fold(in), std::string(1, expected)) << "code " << code;
    }
}

// The name becomes the test's parameter name through the lambda below, so each must be unique and
// made of letters and digits only.
struct FoldCase {
    const char* name;
    std::string input;   // code page 850 bytes
    std::string key;
};

class MyUpperCases : public ::testing::TestWithParam<FoldCase> {};

TEST_P(MyUpperCases, GivesTheKey)
{
    EXPECT_EQ(fold(GetParam().input), GetParam().key);
}

INSTANTIATE_TEST_SUITE_P(
    Names, MyUpperCases,
    ::testing::Values(
        FoldCase{"NorwegianLetters", "\222r\233", "[R\\"},          // Ærø
        FoldCase{"RingA", "\206sen", "]SEN"},                        // åsen
        FoldCase{"Umlaut", "M\201ller", "MULLER"},                   // Müller
        FoldCase{"UpperNorwegian", "\222\235\217", "[\\]"},          // ÆØÅ
        FoldCase{"SwedishLetters", "\216\204\231\224", "[[\\\\"},    // ÄäÖö
        FoldCase{"Accents", "\202\212\240\242\243", "EEAOU"},        // éèáóú
        FoldCase{"Braces", "{|}", "[\\]"},
        FoldCase{"ApostropheIsBlank", "O'Neil", "O NEIL"},
        FoldCase{"TildeIsBlank", "a~b", "A B"},
        FoldCase{"ControlIsBlank", "a\tb", "A B"},
        FoldCase{"Empty", "", ""},
        FoldCase{"DigitsStay", "Gnr 12/3", "GNR 12/3"}),
    [](const ::testing::TestParamInfo<FoldCase>& i) { return std::string(i.param.name); });

TEST(MyUpper, ApostropheAndBlankShareAKey)
{
    EXPECT_EQ(fold("D'Angelo"), fold("D Angelo"));
}

// Only the first 255 bytes are folded and the rest are dropped without an error, so 300 input
// bytes give a 255-byte key.
TEST(MyUpper, UsesTheFirst255Bytes)
{
    const std::string key = fold(std::string(300, 'a'));
    EXPECT_EQ(key, std::string(255, 'A'));
}

// A null text is folded like empty text, to the terminating zero alone.
TEST(MyUpper, NullGivesEmptyKey)
{
    EXPECT_STREQ(MyUpper(nullptr), "");
}

// Both calls return the same buffer, so after the second call first also reads "X"; a caller that
// keeps a key must copy it.
TEST(MyUpper, EachCallOverwritesTheResult)
{
    const char* first = MyUpper("abc");
    const char* second = MyUpper("x");
    EXPECT_EQ(first, second);
    EXPECT_STREQ(second, "X");
}

TEST(TextfoldLibrary, ExportsByNameWithAVersionThatComparesAsText)
{
    const std::string path = std::string(ZV_BIN_DIR) + "/libtextfold.so";
    // Loads the built library by its path, so the exported names are found as another program
    // would find them.
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    using Fn = const char* (*)(const char*);
    using Ver = const char* (*)();
    // dlsym finds these names only because they are exported with C linkage and default
    // visibility.
    auto up = reinterpret_cast<Fn>(dlsym(lib, "MyUpper"));
    auto ver = reinterpret_cast<Ver>(dlsym(lib, "ZvFileVersion"));
    ASSERT_NE(up, nullptr);
    ASSERT_NE(ver, nullptr);
    EXPECT_STREQ(up("\206l"), "]L");
    // Every part of the version is one digit, so the program's version text
    // ("1.001") orders by text as it does by number.
    const std::string v = ver();
    // Seven characters holds only for one digit per part; the text "a.b.c.d" becomes "a.bcd" below
    // and is compared as text.
    ASSERT_EQ(v.size(), 7u);
    const std::string text = v.substr(0, 1) + "." + v.substr(2, 1) + v.substr(4, 1) + v.substr(6, 1);
    EXPECT_GE(text, std::string("1.001"));
    dlclose(lib);
}

} // namespace
