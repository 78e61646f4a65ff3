#include "core/Collate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

TEST(Collate, EveryWeightOnce)
{
    const auto& t = NationalSortTable();
    std::set<int> weights(t.begin(), t.end());
    EXPECT_EQ(weights.size(), 256u);
}

TEST(Collate, FixedPoints)
{
    const auto& t = NationalSortTable();
    const struct {
        int byte;
        int weight;
    } cases[] = {
        {0, 0}, {'0', '0'}, {64, 64},                  // bytes 0 to 64 in code order
        {'A', 65}, {0xB5 /*Á*/, 66}, {'B', 67},
        {0x99 /*Ö*/, 100},                               // last of the 36 upper-case letters
        {'[', 101}, {'`', 106},
        {'a', 107}, {0x94 /*ö*/, 142},
        {'{', 143}, {127, 147},
        {128, 148},                                      // first byte not yet placed
        {240, 240}, {255, 255},                          // the top bytes keep their values
    };
    for (const auto& c : cases)
        EXPECT_EQ(t[c.byte], c.weight) << c.byte;
}

TEST(Collate, NorwegianOrder)
{
    // CP850: Ø 0x9D, Å 0x8F, ø 0x9B, å 0x86, Æ 0x92, æ 0x91.
    const std::string sorted[] = {
        "A", "\xB5", "B", "D", "\xD1", "Z", "\x92", "\x99", "a", "z", "\x91", "\x94",
        "\x86" /*å*/, "\x8F" /*Å*/, "\x9B" /*ø*/, "\x9D" /*Ø*/,
    };
    for (size_t i = 0; i + 1 < std::size(sorted); ++i)
        EXPECT_LT(NationalCompare(sorted[i], sorted[i + 1]), 0) << i;
    // Ø, Å, ø and å follow every letter of the sequence, in code order.
    EXPECT_LT(NationalCompare("\x94", "\x86"), 0);
    EXPECT_LT(NationalCompare("ZZ\x92", "ZZ\x9D"), 0);
    EXPECT_LT(NationalCompare("AB", "ABC"), 0);
    EXPECT_EQ(NationalCompare("ABC", "ABC"), 0);
    EXPECT_GT(NationalCompare("b", "Z"), 0);
}

} // namespace
