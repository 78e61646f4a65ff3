// The active rule: what a save stores, what the "Aktiv" box does to the name,
// when the two agree, and what the repair command writes.
#include "registers/AdrActiveRule.h"

#include <gtest/gtest.h>

namespace {

const QString kMarked = QStringLiteral("÷Berg Bakeri");
const QString kPlain = QStringLiteral("Berg Bakeri");

TEST(AdrActiveRule, ASaveLetsTheFlagWinOverAMarkAndTheNameWinOverAnInactiveFlag)
{
    struct Case {
        TActiveState in;
        TActiveState out;
    };
    const Case cases[] = {
        {{kMarked, "J"}, {kPlain, "J"}},   // the flag wins: the mark goes
        {{kMarked, "N"}, {kMarked, "N"}},  // both say inactive
        {{kMarked, " "}, {kMarked, " "}},  // nothing says active
        {{kPlain, "N"}, {kPlain, "J"}},    // the name wins
        {{kPlain, "J"}, {kPlain, "J"}},
        {{kPlain, " "}, {kPlain, " "}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ActiveRuleAtSave(c.in), c.out) << c.in.Navn.toStdString() << "/" << c.in.Aktiv.toStdString();
}

TEST(AdrActiveRule, TheBoxPutsTheMarkInFrontOnceAndTakesItAway)
{
    EXPECT_EQ(NameForActiveBox(kPlain, false), kMarked);
    EXPECT_EQ(NameForActiveBox(kMarked, false), kMarked);
    EXPECT_EQ(NameForActiveBox(kMarked, true), kPlain);
    EXPECT_EQ(NameForActiveBox(kPlain, true), kPlain);
    EXPECT_EQ(NameForActiveBox(QString(), false), QString());
}

TEST(AdrActiveRule, TheMarkAndTheBoxMustAgree)
{
    EXPECT_TRUE(ActiveBoxAgrees(kMarked, false));
    EXPECT_TRUE(ActiveBoxAgrees(kPlain, true));
    EXPECT_FALSE(ActiveBoxAgrees(kMarked, true));
    EXPECT_FALSE(ActiveBoxAgrees(kPlain, false));
}

TEST(AdrActiveRule, TheRepairMakesTheFlagFollowTheName)
{
    EXPECT_EQ(RepairedAktiv({kMarked, "J"}), QStringLiteral("N"));
    EXPECT_EQ(RepairedAktiv({kMarked, " "}), QStringLiteral("N"));
    EXPECT_EQ(RepairedAktiv({kPlain, "N"}), QStringLiteral("J"));
    EXPECT_EQ(RepairedAktiv({kPlain, ""}), QStringLiteral("J"));
    EXPECT_EQ(RepairedAktiv({kMarked, "N"}), std::nullopt);
    EXPECT_EQ(RepairedAktiv({kPlain, "J"}), std::nullopt);
}

} // namespace
