// The rules of invoices and their lines: the number within the year, a
// line's amounts (tax rates, rounding, discounts), the totals, the rate of
// the settings, the printed kroner and øre and an account entry's checks.
#include "registers/InvoiceRules.h"

#include <gtest/gtest.h>

namespace {

// The cases show that NextInvoiceNumber counts on from the highest stored FNR read as a number,
// not from the last one in the list, so "00001", "00017", "00009" give "00018". The result is
// padded to five digits but grows past them, so "99999" gives "100000". FirstOfTheYear is true
// only for an empty list. Entries that cannot be read give "00001" without counting as the first.
TEST(InvoiceRules, TheNumberCountsOnWithinItsYear)
{
    const struct {
        QStringList stored;   // FNR of the year's invoices
        const char* fnr;
        bool first;
    } cases[] = {
        {{}, "00001", true},
        {{"00001"}, "00002", false},
        {{"00001", "00017", "00009"}, "00018", false},   // the highest, not the last
        {{"00009", "00010"}, "00011", false},            // compared as numbers
        {{"99999"}, "100000", false},                    // never a number taken twice
        {{"     ", "abc"}, "00001", false},              // nothing to count on, yet not the first
    };
    // Each case checks both the number and the first-of-year flag, with the stored list joined by
    // commas as the failure message.
    for (const auto& c : cases) {
        const TInvoiceNumber n = NextInvoiceNumber(c.stored);
        EXPECT_EQ(n.Fnr, QString::fromLatin1(c.fnr)) << c.stored.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(n.FirstOfTheYear, c.first) << c.stored.join(QLatin1Char(',')).toStdString();
    }
    // InvoiceYear keeps the last two digits of the year, so 2100 gives "00".
    EXPECT_EQ(InvoiceYear(QDate(2024, 12, 31)), QStringLiteral("24"));
    EXPECT_EQ(InvoiceYear(QDate(2025, 1, 1)), QStringLiteral("25"));
    EXPECT_EQ(InvoiceYear(QDate(2100, 6, 1)), QStringLiteral("00"));
    // The printed number is the two-digit year and the FNR joined by " / ".
    EXPECT_EQ(InvoiceNumberText(QStringLiteral("24"), QStringLiteral("00017")), QStringLiteral("24 / 00017"));
}

TEST(InvoiceRules, ALineIsNetLessDiscountPlusTaxAtTheRate)
{
    // The rate is optional because its absence matters only when vat is true.
    const struct {
        const char* quantity;
        const char* price;
        const char* discount;
        bool vat;
        // A missing rate is an error only for a taxed line, as the next test shows.
        std::optional<int> rate;
        const char* net;
        const char* tax;
        const char* gross;
    } cases[] = {
        {"3", "100", "0", true, 25, "300,00", "75,00", "375,00"},
        {"3", "100", "10", true, 25, "270,00", "67,50", "337,50"},
        {"3", "100", "0", false, 25, "300,00", "0,00", "300,00"},
        {"2", "99,90", "", true, 15, "199,80", "29,97", "229,77"},
        {"1", "1250.5", "0", true, 25, "1250,50", "312,63", "1563,13"},   // tax rounded half up, gross from it
        {"7", "0,33", "33", true, 25, "1,55", "0,39", "1,94"},              // 2,31 less 0,7623
        {"1", "0,01", "0", true, 12, "0,01", "0,00", "0,01"},
        {"10", "19,99", "100", true, 25, "0,00", "0,00", "0,00"},
        {"1", "100", "0", true, 0, "100,00", "0,00", "100,00"},
        {"-2", "150", "0", true, 25, "-300,00", "-75,00", "-375,00"},     // a credit line
        {" 4 ", " 12,5 ", " 0 ", true, 25, "50,00", "12,50", "62,50"},
    };
    // Traced case: 1 x "1250.5" accepts a dot as the decimal mark and gives net 1250,50. Tax at
    // 25% is 312,625, rounded half up to 312,63, and gross 1563,13 is net plus the rounded tax.
    // For 7 x 0,33 less 33%, 2,31 less 0,7623 is 1,5477, shown as 1,55. The tax is 0,39, and gross
    // 1,94 is the sum of the rounded parts rather than 1,93 from the unrounded ones.
    for (const auto& c : cases) {
        const TLineResult r = ComputeLineAmounts({c.quantity, c.price, c.discount, c.vat, c.rate});
        // ASSERT ends the whole test at the first line that reports an error, so amounts are read
        // only from a result without one.
        ASSERT_EQ(r.Error, TLineError::None) << c.quantity << " x " << c.price;
        // Text() writes two decimals with a decimal comma, and a negative quantity carries its
        // sign into all three amounts.
        EXPECT_EQ(r.Amounts.Net.Text(), c.net) << c.quantity << " x " << c.price;
        EXPECT_EQ(r.Amounts.Tax.Text(), c.tax) << c.quantity << " x " << c.price;
        EXPECT_EQ(r.Amounts.Gross.Text(), c.gross) << c.quantity << " x " << c.price;
    }
}

// A quantity must be a whole number, and a price may hold no letters. A discount must lie between
// 0 and 100, though an empty discount is accepted as the earlier "" case shows.
TEST(InvoiceRules, ALineThatCannotBeComputedSaysWhy)
{
    const struct {
        const char* quantity;
        const char* price;
        const char* discount;
        bool vat;
        std::optional<int> rate;
        TLineError error;
    } cases[] = {
        {"1,5", "100", "0", false, 25, TLineError::BadNumber},   // a quantity is whole
        {"", "100", "0", false, 25, TLineError::BadNumber},
        {"2", "kr 100", "0", false, 25, TLineError::BadNumber},
        {"2", "100", "101", false, 25, TLineError::BadNumber},
        {"2", "100", "-5", false, 25, TLineError::BadNumber},
        {"2", "100", "0", true, std::nullopt, TLineError::NoVatRate},   // never a silent 0
        {"2", "100", "0", false, std::nullopt, TLineError::None},       // no tax, no rate needed
    };
    // Only the error kind is compared, and quantity, price and discount make the failure message.
    for (const auto& c : cases)
        EXPECT_EQ(ComputeLineAmounts({c.quantity, c.price, c.discount, c.vat, c.rate}).Error, c.error)
            << c.quantity << " x " << c.price << " - " << c.discount;
}

// VatRateFromText accepts only a trimmed whole number from 0 to 100. Decimals, blanks, letters,
// 101 and -1 all give no rate.
TEST(InvoiceRules, TheRateOfTheSettingsIsAWholePercentage)
{
    const struct {
        const char* stored;
        std::optional<int> rate;
    } cases[] = {{"25", 25}, {" 15 ", 15}, {"0", 0}, {"25,5", std::nullopt}, {"", std::nullopt},
                 {"abc", std::nullopt}, {"101", std::nullopt}, {"-1", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(VatRateFromText(QString::fromLatin1(c.stored)), c.rate) << c.stored;
    // The message for a missing rate quotes the stored text as it stands.
    EXPECT_TRUE(MissingVatRateText(QStringLiteral("25,5")).contains(QStringLiteral("\"25,5\"")));
}

// Worked totals: ten lines of 0,10 / 0,03 / 0,13 plus 270,00 / 67,50 / 337,50 give 271,00, 67,80
// and 338,80 with no rounding drift.
TEST(InvoiceRules, TotalsAddTheStoredAmountsExactly)
{
    TInvoiceTotals t;
    for (int i = 0; i < 10; ++i) t.Add(QStringLiteral("0,10"), QStringLiteral("0,03"), QStringLiteral("0,13"));
    t.Add(QStringLiteral("270,00"), QStringLiteral("67,50"), QStringLiteral("337,50"));
    // Blank or null fields add nothing and are not counted as skipped. Only the unreadable "abc"
    // raises Skipped.
    t.Add(QStringLiteral("      "), QString(), QStringLiteral("abc"));   // blank counts nothing; a non-number is skipped
    EXPECT_EQ(t.Net.Text(), "271,00");
    EXPECT_EQ(t.Tax.Text(), "67,80");
    EXPECT_EQ(t.Gross.Text(), "338,80");
    EXPECT_EQ(t.Skipped, 1);
}

// SplitKronerOre splits at the comma and pads øre to two digits, so "1234" gives øre "00" and
// "0,05" gives "0" and "05". An empty amount gives empty kroner with øre "00".
TEST(InvoiceRules, PrintedKronerAndOre)
{
    const struct {
        const char* gross;
        const char* kroner;
        const char* ore;
    } cases[] = {{"1234,50", "1234", "50"}, {"1234", "1234", "00"}, {"0,05", "0", "05"}, {"", "", "00"}};
    for (const auto& c : cases) {
        const TKronerOre k = SplitKronerOre(QString::fromLatin1(c.gross));
        EXPECT_EQ(k.Kroner, QString::fromLatin1(c.kroner)) << c.gross;
        EXPECT_EQ(k.Ore, QString::fromLatin1(c.ore)) << c.gross;
    }
    // The document name is the prefix, the year, an underscore and the FNR, with ".doc" appended.
    EXPECT_EQ(InvoiceDocumentName(QStringLiteral("Kop"), QStringLiteral("24"), QStringLiteral("00017")),
              QStringLiteral("Kop24_00017.doc"));
}

// PaymentYear reads a dd.MM.yyyy date and gives its last two year digits. An impossible day such
// as 31.02 or a blank date mask gives nullopt.
TEST(InvoiceRules, AnEntryFromAPaidLine)
{
    EXPECT_EQ(PaymentYear(QStringLiteral("05.03.2024")), QStringLiteral("24"));
    EXPECT_EQ(PaymentYear(QStringLiteral("31.02.2024")), std::nullopt);
    EXPECT_EQ(PaymentYear(QStringLiteral("  .  .    ")), std::nullopt);
    const struct {
        const char* konto;
        const char* endsum;
        bool ok;
    } cases[] = {{"3000", "375,00", true}, {"", "375,00", false}, {"<ALLE>", "375,00", false},
                 {"<alle>", "1", false},   {"3000", "tre", false}, {"3000", "", true}};
    // TransferLineProblem returns an empty text when the entry is acceptable. An empty account or
    // <ALLE> in any case is refused, as is an end sum that is not a number, while an empty end sum
    // passes.
    for (const auto& c : cases)
        EXPECT_EQ(TransferLineProblem(2, QString::fromLatin1(c.konto), QString::fromLatin1(c.endsum)).isEmpty(), c.ok)
            << c.konto << " " << c.endsum;
}

} // namespace
