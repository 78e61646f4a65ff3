#include "core/Money.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>

namespace {

using zv::Money;

TEST(Money, ParsesTheStoredAndTypedForms)
{
    const struct {
        const char* text;
        std::int64_t units;  // ten-thousandths of a krone
    } cases[] = {
        {"1234,50", 12345000},
        {"1234.5", 12345000},
        {" 12,3456 ", 123456},
        {"0", 0},
        {"-0,05", -500},
        {"+7", 70000},
        {",5", 5000},
        {"3,", 30000},
        {"0,00005", 1},     // a fifth decimal rounds, half away from zero
        {"-0,00005", -1},
        {"0,00004999", 0},
        {"100,12345678901234567890123", 1001235},
    };
    for (const auto& c : cases) {
        const auto m = Money::Parse(c.text);
        ASSERT_TRUE(m.has_value()) << c.text;
        EXPECT_EQ(m->Units(), c.units) << c.text;
    }
}

TEST(Money, RefusesWhatIsNoAmount)
{
    for (const char* text : {"", "   ", "-", ",", "1,2,3", "1 234,50", "12kr", "1e3", "--1",
                             "99999999999999999999"})
        EXPECT_FALSE(Money::Parse(text).has_value()) << text;
}

TEST(Money, WritesTwoDecimalsWithAComma)
{
    const struct {
        std::int64_t units;
        const char* text;
    } cases[] = {
        {12345000, "1234,50"}, {0, "0,00"},         {50, "0,01"},    // half an øre rounds up
        {49, "0,00"},          {-50, "-0,01"},      {-49, "0,00"},   // no "-0,00"
        {675000, "67,50"},     {123456789, "12345,68"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Money::FromUnits(c.units).Text(), c.text) << c.units;
    EXPECT_EQ(Money::FromUnits(12345000).Text('.'), "1234.50");
}

TEST(Money, SumsStayExactWhereFloatingPointDrifts)
{
    // Ten times 0,10 in binary floating point is 0.9999999999999999.
    Money sum;
    for (int i = 0; i < 10; ++i)
        sum += *Money::Parse("0,10");
    EXPECT_EQ(sum, Money::FromKroner(1));
    EXPECT_EQ((*Money::Parse("0,30") - *Money::Parse("0,10")).Text(), "0,20");
}

TEST(Money, PercentTakesAHundredthThenMultiplies)
{
    const struct {
        const char* amount;
        int percent;
        const char* result;  // four places shown as units
        std::int64_t units;
    } cases[] = {
        {"300", 25, "75,00", 750000},
        {"270", 25, "67,50", 675000},
        {"0,03", 25, "0,01", 75},      // 0,0003 x 25 = 0,0075
        {"0,0001", 25, "0,00", 0},     // the hundredth rounds to 0 before the product
        {"0,005", 10, "0,00", 10},     // 0,00005 rounds up to 0,0001, times 10
        {"-100", 25, "-25,00", -250000},
    };
    for (const auto& c : cases) {
        const Money m = Money::Parse(c.amount)->Percent(c.percent);
        EXPECT_EQ(m.Units(), c.units) << c.amount << " " << c.percent;
        EXPECT_EQ(m.Text(), c.result) << c.amount << " " << c.percent;
    }
}

TEST(Money, OverflowIsAnErrorNotAWrap)
{
    const Money big = Money::FromUnits(std::numeric_limits<std::int64_t>::max());
    EXPECT_THROW(big + Money::FromUnits(1), std::overflow_error);
    EXPECT_THROW(big.Times(2), std::overflow_error);
    EXPECT_THROW(Money::FromKroner(1).DividedBy(0), std::domain_error);
}

}  // namespace
