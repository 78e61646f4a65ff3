// What an inspection must hold to be saved, and the addressee block of an order.
#include "registers/MhvRules.h"

#include <gtest/gtest.h>

namespace {

// An inspection is complete only with a non-blank addressee (Virid), kind (Gjelder), valid date
// and case officer. Fields holding only spaces count as missing, and a default entry is
// incomplete.
TEST(MhvRules, AnInspectionNeedsItsAddresseeKindDateAndCaseOfficer)
{
    const QDate day(2026, 3, 4);
    struct Case {
        TInspectionEntry entry;
        bool complete;
    } const cases[] = {
        {{"0100105", "B", day, "KBH"}, true},
        {{"       ", "B", day, "KBH"}, false},
        {{"0100105", " ", day, "KBH"}, false},
        {{"0100105", "B", QDate(), "KBH"}, false},
        {{"0100105", "B", day, "   "}, false},
        {{}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InspectionComplete(c.entry), c.complete) << c.entry.Virid.toStdString() << c.entry.Gjelder.toStdString();
    // The message lists the required fields on lines separated by carriage returns.
    EXPECT_EQ(InspectionIncompleteText(), QStringLiteral("Du må minst fylle ut:\rBedrift\rGjelder\rSaksbehander\rTilsynsdato"));
}

// Each part is trimmed. The two names join with a space, and the address and the postcode with its
// place each take their own line. An empty second name or place still leaves its joining space, as
// in "Kiosken " and "9999 ".
TEST(MhvRules, TheAddresseeBlockPutsTheAddressAndPlaceOnLinesOfTheirOwn)
{
    EXPECT_EQ(MhvAddressBlock(QStringLiteral("Bakeriet på Torget AS   "), QStringLiteral("avd. Hønefoss "),
                              QStringLiteral("Søndre torg 5  "), QStringLiteral("3510"), QStringLiteral("HØNEFOSS")),
              QStringLiteral("Bakeriet på Torget AS avd. Hønefoss\nSøndre torg 5\n3510 HØNEFOSS"));
    // An unknown postcode leaves the place empty.
    EXPECT_EQ(MhvAddressBlock(QStringLiteral("Kiosken"), QString(), QStringLiteral("Kaia 1"), QStringLiteral("9999"),
                              QString()),
              QStringLiteral("Kiosken \nKaia 1\n9999 "));
}

} // namespace
