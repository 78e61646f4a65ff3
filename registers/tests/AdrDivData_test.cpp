// DIVDATA: every part is written at its own positions, so no other reader's
// positions ever move; an emptied edit box stores blanks, a combo box without
// a choice leaves its positions.
#include "registers/AdrDivData.h"

#include <gtest/gtest.h>

namespace {

// Merge texts at 1-8 and 9-28, the discount at 41-42, the language at 43 and
// text nobody reads at 44-50.
const QString kFull = QStringLiteral("MERGE-01") + QStringLiteral("Flettetekst nr. to  ") +
                      QString(12, QLatin1Char(' ')) + QStringLiteral("15") + QStringLiteral("N") +
                      QStringLiteral("rest789");

TDivDataValue Discount(const QString& text)
{
    return {TDivDataValue::Edit, kDivDiscount, text, false};
}
TDivDataValue Language(const QString& code)
{
    return {TDivDataValue::Combo, kDivLanguage, code, false};
}

TEST(AdrDivData, EachEmptyOrFilledCombinationKeepsEveryOtherPosition)
{
    struct Case {
        const char* discount;
        const char* language;
        const char* wantDiscount;
        const char* wantLanguage;
    };
    const Case cases[] = {
        {"", "", "  ", "N"},      // an emptied discount is stored empty; no language chosen: it stays
        {"7", "", "7 ", "N"},     // a shorter discount is blank-padded
        {"", "E", "  ", "E"},     // an empty discount does not shift the language
        {"30", "B", "30", "B"},
        {"123", "F", "12", "F"},  // a longer text is cut to its width
    };
    for (const Case& c : cases) {
        const QString out = UpdateDivData(kFull, {Discount(QString::fromLatin1(c.discount)),
                                                  Language(QString::fromLatin1(c.language))});
        SCOPED_TRACE(std::string(c.discount) + "/" + c.language);
        ASSERT_EQ(out.size(), kFull.size());
        EXPECT_EQ(DivDataPart(out, kDivDiscount), QString::fromLatin1(c.wantDiscount));
        EXPECT_EQ(DivDataPart(out, kDivLanguage), QString::fromLatin1(c.wantLanguage));
        EXPECT_EQ(out.left(40), kFull.left(40));
        EXPECT_EQ(out.mid(43), kFull.mid(43));
    }
}

TEST(AdrDivData, AShortTextIsPaddedUpToTheSlotAndNeverGrowsBeyondFifty)
{
    EXPECT_EQ(UpdateDivData(QStringLiteral("MERGE"), {Language(QStringLiteral("S"))}),
              QStringLiteral("MERGE") + QString(37, QLatin1Char(' ')) + QStringLiteral("S"));
    EXPECT_EQ(UpdateDivData(QString(), {}), QString());
    EXPECT_EQ(UpdateDivData(QString(60, QLatin1Char('x')), {}).size(), kDivDataWidth);
    // A slot outside the text's width writes nothing.
    EXPECT_EQ(UpdateDivData(QStringLiteral("abc"), {{TDivDataValue::Edit, {50, 2}, QStringLiteral("zz"), false}}),
              QStringLiteral("abc"));
}

TEST(AdrDivData, ACheckBoxWritesJOrN)
{
    const TDivDataSlot slot{45, 1};
    EXPECT_EQ(DivDataPart(UpdateDivData(kFull, {{TDivDataValue::Check, slot, {}, true}}), slot), QStringLiteral("J"));
    EXPECT_EQ(DivDataPart(UpdateDivData(kFull, {{TDivDataValue::Check, slot, {}, false}}), slot), QStringLiteral("N"));
}

TEST(AdrDivData, APartOfAShortTextReadsAsBlanks)
{
    EXPECT_EQ(DivDataPart(QStringLiteral("abc"), kDivDiscount), QStringLiteral("  "));
    EXPECT_EQ(DivDataPart(kFull, {1, 8}), QStringLiteral("MERGE-01"));
}

} // namespace
