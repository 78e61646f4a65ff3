// How an addressee is shown: status texts, the internal id, the list name and
// the colours of rows and approved-until dates.
#include "registers/AdrDisplay.h"

#include <gtest/gtest.h>

namespace {

TEST(AdrDisplay, StatusLettersHaveTheirTexts)
{
    EXPECT_EQ(AdrStatusName(QStringLiteral("F")), QStringLiteral("Foreløpig reg."));
    EXPECT_EQ(AdrStatusName(QStringLiteral("O ")), QStringLiteral("Opphørt"));
    EXPECT_EQ(AdrStatusName(QStringLiteral("X")), QString());
    EXPECT_EQ(AdrStatusName(QString()), QString());
}

TEST(AdrDisplay, TheInternalIdCarriesTheOfficesMunicipality)
{
    EXPECT_EQ(AdrIdText(QStringLiteral("3007"), QStringLiteral("     42")), QStringLiteral("ZorID: 30070000042"));
    EXPECT_EQ(AdrIdText(QStringLiteral("3007"), QString()), QStringLiteral("ZorID: 30070000000"));
}

TEST(AdrDisplay, InactiveRowsAreGreyAndAttachedOnesBlue)
{
    EXPECT_EQ(AdrRowColor(QStringLiteral("÷Kafé"), QStringLiteral("HO0101")), QColor(Qt::gray));
    EXPECT_EQ(AdrRowColor(QStringLiteral("Kro"), QStringLiteral("HO0101")), QColor(Qt::blue));
    EXPECT_FALSE(AdrRowColor(QStringLiteral("Kro"), QStringLiteral("      ")).isValid());
    EXPECT_EQ(AdrListName(QStringLiteral("Kro"), QStringLiteral("HO0101")), QStringLiteral("..Kro"));
    EXPECT_EQ(AdrListName(QStringLiteral("Kro"), QString()), QStringLiteral("Kro"));
}

TEST(AdrDisplay, AnApprovalThatRanOutYesterdayIsRedAndOneOfTodayBlue)
{
    const QDate today(2026, 3, 10);
    EXPECT_EQ(GodkjTilColor(today.addDays(-1), today), QColor(Qt::red));
    EXPECT_EQ(GodkjTilColor(today, today), QColor(Qt::blue));
    EXPECT_EQ(GodkjTilColor(QDate(), today), QColor(Qt::blue));
}

} // namespace
