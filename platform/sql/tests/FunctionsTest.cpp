#include "sql/Functions.h"

#include "xbase/Date.h"

#include <gtest/gtest.h>

namespace zv::sql {
namespace {

TEST(Machine, ComparesLikeBlankPaddedCodePageBytes)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"AB", "AB", 0},
        {"AB", "AB    ", 0},          // trailing blanks do not count
        {"", "   ", 0},
        {"AB", "ABC", -1},
        {"AB ", "AB\t", 1},            // a character below the blank sorts before the padding
        {"Z", "a", -1},                // capitals before small letters
        {"a", "å", -1},                // ASCII before the code page's letters
        {"å", "Å", -1},                // 0x86 < 0x8F
        {"Å", "æ", -1},                // 0x8F < 0x91
        {"æ", "Æ", -1},                // 0x91 < 0x92
        {"Æ", "ø", -1},                // 0x92 < 0x9B
        {"ø", "Ø", -1},                // 0x9B < 0x9D
        {"Bodø", "Bodo", 1},
        {"Øya kafé", "Øya kafe", 1},
        {"x€", "xÿ", 1},               // a character the code page lacks comes after all of them
        {"Tromsø   ", "Tromsø", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const int r = compareMachine(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
        const int back = compareMachine(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign);
    }
}

TEST(Dates, IsoTextAndTheEmptyDate)
{
    EXPECT_EQ(isoFromJulian(xb::kEmptyDate), "");
    EXPECT_EQ(isoFromJulian(xb::julianFromYmd(2005, 3, 1)), "2005-03-01");
    EXPECT_EQ(julianFromIso(""), xb::kEmptyDate);
    EXPECT_EQ(julianFromIso("        "), xb::kEmptyDate);
    EXPECT_EQ(julianFromIso("2004-02-29"), xb::julianFromYmd(2004, 2, 29));
    EXPECT_EQ(julianFromIso("2005-02-29"), -1);
    EXPECT_EQ(julianFromIso("20050301"), -1);
    EXPECT_EQ(julianFromIso("abcd-ef-gh"), -1);
}

TEST(Dates, CtodReadsTheMonthFirst)
{
    struct Case {
        const char* text;
        int y, m, d;   // 0 = the empty date
    };
    const Case cases[] = {
        {"03.01.2005", 2005, 3, 1},
        {"3/1/2005", 2005, 3, 1},
        {"12-31-1999", 1999, 12, 31},
        {"03.01.05", 2005, 3, 1},
        {"03.01.95", 1995, 3, 1},      // two-digit years from 1960 on (the window below)
        {"03.01.59", 2059, 3, 1},
        {"30.12.1899", 0, 0, 0},       // day first is no date: the empty date
        {"02.30.2004", 0, 0, 0},
        {"", 0, 0, 0},
        {"  /  /    ", 0, 0, 0},
        {"03.01.2005x", 0, 0, 0},
        {"^2005-03-01", 2005, 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const int32_t expected = c.y ? xb::julianFromYmd(c.y, c.m, c.d) : xb::kEmptyDate;
        EXPECT_EQ(julianFromCtod(c.text, 1960), expected);
    }
}

} // namespace
} // namespace zv::sql
