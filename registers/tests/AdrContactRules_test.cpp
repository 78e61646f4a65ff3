// The contact log's numbers and reminder letters, the status mirrored on the
// addressee, and the texts the small registers' lists show.
#include "registers/AdrContactRules.h"
#include "registers/AdrStatusHistory.h"

#include <gtest/gtest.h>

namespace {

TEST(AdrContactRules, TheNextContactNumberFollowsTheLastOrStartsAtOne)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", "0001"}, {"0007", "0008"}, {"0099", "0100"}, {"  12", "0013"}, {"AB", "0001"}};
    for (const auto& [last, next] : cases) EXPECT_EQ(NextContactNo(QString::fromLatin1(last)), QString::fromLatin1(next)) << last;
}

TEST(AdrContactRules, TickingAReminderAddsItsLetterOnceAndUntickingRemovesIt)
{
    const struct {
        const char* popup;
        char letter;
        bool on;
        const char* result;
    } cases[] = {{" B ", 'L', true, "BL"}, {"BL", 'B', false, "L"}, {"L", 'L', true, "L"},
                 {"LAL", 'L', false, "A"}, {"", 'A', true, "A"},   {"", 'B', false, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(TogglePopupLetter(QString::fromLatin1(c.popup), QLatin1Char(c.letter), c.on),
                  QString::fromLatin1(c.result))
            << c.popup << c.letter << c.on;
}

TEST(AdrContactRules, ListsShowTheirCodesAsTexts)
{
    EXPECT_EQ(ContactTypeListText(QStringLiteral("E")), QStringLiteral("Epost"));
    EXPECT_EQ(YesNoText(QStringLiteral("J")), QStringLiteral("Ja"));
    EXPECT_EQ(YesNoText(QStringLiteral("N")), QStringLiteral("Nei"));
    EXPECT_EQ(YesNoText(QStringLiteral("X")), QString());
    EXPECT_EQ(InspectionClassItems(QStringLiteral("  6 12 24 36 48")).value(1),
              QStringLiteral("2 - Betydelig helserisiko (12 mnd)"));
    EXPECT_EQ(AdrStatusCodeText(QStringLiteral("M")), QStringLiteral("Meldt"));
}

TEST(AdrStatusHistory, TheAddresseeMirrorsTheNewestRecordOfTheBusinessItself)
{
    const QDate jan(2026, 1, 10), feb(2026, 2, 1), may(2025, 5, 1);
    const struct {
        std::vector<TStatusRecord> records;
        const char* status;   // "" none
    } cases[] = {
        {{}, ""},
        {{{may, "S", {}, ""}, {jan, "G", {}, ""}}, "G"},
        // A sub-unit's newer status is not the addressee's.
        {{{jan, "G", {}, ""}, {feb, "N", {}, "      3"}}, "G"},
        {{{feb, "N", {}, "      3"}}, ""},
        // The same day: the one written last.
        {{{jan, "G", {}, ""}, {jan, "O", {}, ""}}, "O"},
    };
    for (const auto& c : cases) {
        const auto m = MirroredStatus(c.records);
        EXPECT_EQ(m ? m->status : QString(), QString::fromLatin1(c.status));
    }
}

} // namespace
