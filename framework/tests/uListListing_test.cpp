#include "framework/uListListing.h"

#include <gtest/gtest.h>

TEST(ListListing, SubHeadingNamesDayAndMonthInNorwegian)
{
    const struct {
        QDateTime when;
        const char* text;
    } cases[] = {
        {QDateTime(QDate(2006, 12, 4), QTime(14, 5)), "Utlisting : mandag, 4 desember 2006, kl 14:05"},
        {QDateTime(QDate(2026, 5, 16), QTime(9, 0)), "Utlisting : lørdag, 16 mai 2026, kl 09:00"},
        {QDateTime(QDate(2026, 2, 1), QTime(23, 59)), "Utlisting : søndag, 1 februar 2026, kl 23:59"},
        {QDateTime(), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ListingSubHeading(c.when).toStdString(), c.text);
}
