// The rules of the laboratory's small registers: the position of a reply
// text on the letter, its whole text, and the e-mail addresses kept in an
// online client's remarks.
#include "laboratory/LabRegisterRules.h"

#include <gtest/gtest.h>

namespace {

TEST(LabRegisterRules, AReplyTextsCodeIsItsLineThenItsColumn)
{
    struct Case {
        const char* kode;
        const char* line;
        const char* column;
    };
    const Case cases[] = {{"0423", "04", "23"}, {"5810", "58", "10"}, {"04", "04", ""}, {"", "", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(ReplyTextLine(QString::fromLatin1(c.kode)), QString::fromLatin1(c.line)) << c.kode;
        EXPECT_EQ(ReplyTextColumn(QString::fromLatin1(c.kode)), QString::fromLatin1(c.column)) << c.kode;
    }
}

TEST(LabRegisterRules, AReplyTextGoesOnFromTekstIntoDiverse)
{
    struct Case {
        const char* tekst;
        const char* diverse;
        const char* whole;
    };
    const Case cases[] = {
        {"Ringerike interkommunale labor", "atorium", "Ringerike interkommunale laboratorium"},
        // A word that ended TEKST before its 30 characters keeps the blanks
        // that stood after it.
        {"Akkreditert etter", "NS-EN ISO", "Akkreditert etter             NS-EN ISO"},
        {"Miljørettet helsevern", "", "Miljørettet helsevern"},
        {"", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplyTextWhole(QString::fromUtf8(c.tekst), QString::fromUtf8(c.diverse)), QString::fromUtf8(c.whole))
            << c.tekst;
}

TEST(LabRegisterRules, TheRemarksGiveOneAddressALineAndSortThemByTheSyntaxTest)
{
    TOnlineAddressCheck check;
    CheckOnlineAddresses(QStringLiteral("Hole vannverk"),
                         QStringLiteral("drift@hole.example.no\r\n\r\n   \r\n  lab@hole.example.no  \nkjokken@hole"), check);
    CheckOnlineAddresses(QStringLiteral("Berg, Kari"), QStringLiteral("\r\nkari.berg@example.no"), check);
    CheckOnlineAddresses(QStringLiteral("Tom kunde"), QString(), check);
    ASSERT_EQ(check.Approved.size(), 3u);
    EXPECT_EQ(check.Approved[1].Address, QStringLiteral("lab@hole.example.no"));
    EXPECT_EQ(OnlineAddressLine(check.Approved[2]), QStringLiteral("Kari Berg <kari.berg@example.no>"));
    ASSERT_EQ(check.Faulty.size(), 1u);
    EXPECT_EQ(check.Faulty[0].Address, QStringLiteral("kjokken@hole"));
    EXPECT_EQ(check.Faulty[0].Name, QStringLiteral("Hole vannverk"));
}

} // namespace
