// The account overview's rules: the years offered, the view's filter, amounts
// as the table keeps them, and totals summed exactly.
#include "registers/KontoOverRules.h"

#include <gtest/gtest.h>

namespace {

// Worked case: from 1 June 2024 the list runs 2021 to 2026, and kKontoOverCurrentYearIndex points
// at 2024.
TEST(KontoOverRules, TheYearsRunFromThreeBackToTwoAheadWithThisYearFourth)
{
    const QStringList years = KontoOverYears(QDate(2024, 6, 1));
    EXPECT_EQ(years, (QStringList{"2021", "2022", "2023", "2024", "2025", "2026"}));
    EXPECT_EQ(years.at(kKontoOverCurrentYearIndex), QStringLiteral("2024"));
}

// The filter keeps the last two digits of the year and pads the account to eight characters for an
// exact == match. <ALLE> drops the account condition entirely.
TEST(KontoOverRules, TheFilterTakesTheYearsLastTwoDigitsAndTheWholeAccount)
{
    const struct {
        const char* year;
        const char* account;
        const char* filter;
    } cases[] = {
        {"2024", "3000", "(AAR='24') and (KONTO=='3000    ')"},
        {"2024", "<ALLE>", "(AAR='24')"},
        {"1999", "30", "(AAR='99') and (KONTO=='30      ')"},
        {"2024", "30'0", "(AAR='24') and (KONTO==\"30'0    \")"},
        {"2024", "3'\"0", "(AAR='24') and (KONTO==[3'\"0    ])"},
        {"2024", "'\"]", "(AAR='24') and (KONTO=='\"]     ')"},
    };
    // An account containing a single quote is delimited with double quotes, and one containing
    // both kinds is wrapped in brackets.
    for (const auto& c : cases)
        EXPECT_EQ(KontoOverFilter(QString::fromLatin1(c.year), QString::fromLatin1(c.account)), QString::fromLatin1(c.filter))
            << c.account;
}

// KontoAmountText accepts a comma or a dot and trims the text, then writes two decimals with a
// comma, so 0,005 becomes 0,01. A blank entry gives a null QString, meaning an empty stored value.
// Letters or an inner space give nullopt, meaning the entry is refused.
TEST(KontoOverRules, AmountsAreStoredWithTwoDecimalsAndADecimalComma)
{
    const struct {
        const char* typed;
        std::optional<QString> stored;
    } cases[] = {
        {"1500", QStringLiteral("1500,00")}, {"12,5", QStringLiteral("12,50")}, {"7.25", QStringLiteral("7,25")},
        {" -3 ", QStringLiteral("-3,00")},   {"0,005", QStringLiteral("0,01")}, {"", QString()},
        {"   ", QString()},                  {"12a", std::nullopt},             {"1 500", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(KontoAmountText(QString::fromLatin1(c.typed)), c.stored) << c.typed;
}

// Totals are kept in whole øre, so a thousand entries of 0,10 sum to exactly 100,00.
TEST(KontoOverRules, TotalsAddEveryOereExactly)
{
    TKontoTotals t;
    // A thousand entries of 0,10 make 100,00, not 99,99999...
    for (int i = 0; i < 1000; ++i) t.Add(QStringLiteral("0,10"), QString());
    // A leading space and a dot decimal in the out amount are still read, giving 0,30 + 0,20 =
    // 0,50.
    t.Add(QString(), QStringLiteral("  0,30"));
    // The unreadable in amount "x" raises Unreadable by one, while the same call's out amount is
    // still added.
    t.Add(QStringLiteral("x"), QStringLiteral("0.20"));
    EXPECT_EQ(KontoTotalText(t.In), QStringLiteral("100,00"));
    EXPECT_EQ(KontoTotalText(t.Out), QStringLiteral("0,50"));
    // Difference is in minus out: 100,00 - 0,50 = 99,50.
    EXPECT_EQ(KontoTotalText(t.Difference()), QStringLiteral("99,50"));
    EXPECT_EQ(t.Unreadable, 1);
}

} // namespace
