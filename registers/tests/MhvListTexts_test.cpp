// The inspection and order lists name their codes with texts of their own,
// which differ from what the record windows offer.
#include "registers/MhvListTexts.h"

#include "core/MhvPairs.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    QString (*text)(const QString&);
    const char* code;
    const char* shown;
};

TEST(MhvListTexts, EachListNamesItsCodesItsOwnWay)
{
    const Case cases[] = {
        // Inspections: M of older data is named, A (offered as "Annet") is not.
        {MhvKindListText, "B", "Befaring"},
        {MhvKindListText, "M", "Møte"},
        {MhvKindListText, "A", ""},
        {MhvKindListText, "X", ""},
        {MhvKindListText, " ", ""},
        // Orders: the decision P ("Pålegg") shows nothing; the list's spellings stand.
        {MhvDecisionListText, "P", ""},
        {MhvDecisionListText, "S", "Stegning"},
        {MhvDecisionListText, "N", "Nektet godkjent"},
        {MhvMeansListText, "P", ""},
        {MhvMeansListText, "S", "Stengning"},
        {MhvMeansListText, "N", "Nektet godkjenning"},
        {MhvResultListText, "F", "Fhv. etterkommet"},
        {MhvResultListText, "E", "Etterkommet"},
        {MhvResultListText, "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text(QString::fromUtf8(c.code)), QString::fromUtf8(c.shown)) << c.code;
}

TEST(MhvListTexts, TheRecordWindowOffersWhatTheListDoesNotName)
{
    EXPECT_EQ(DecodePair(QStringLiteral("A"), MhvKindPairs()), QStringLiteral("Annet"));
    EXPECT_EQ(DecodePair(QStringLiteral("M"), MhvKindPairs()), QString());
    EXPECT_EQ(DecodePair(QStringLiteral("P"), MhvDecisionPairs()), QStringLiteral("Pålegg"));
    EXPECT_EQ(DecodePair(QStringLiteral("F"), MhvResultPairs()), QStringLiteral("Forhåndsvarsel etterkommet"));
}

} // namespace
