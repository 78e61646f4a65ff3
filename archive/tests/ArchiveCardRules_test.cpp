// The card rules that decide from a card's values alone.
#include "archive/ArchiveCardRules.h"
#include "core/UserDirectory.h"
#include "core/uSecClass.h"

#include <gtest/gtest.h>

using namespace ArchiveCard;

namespace {

TEST(ArchiveCardRules, TheCardRightBelongsToTheCaseOfficerOrTheSystemRight)
{
    const struct {
        uint8_t rights;
        const char* saksbeh;
        const char* user;
        bool expected;
    } cases[] = {
        {rtStatus, "KBH", "KBH", true},           {rtStatus, "KBH ", " KBH", true},
        {rtStatus, "KBH", "OLS", false},          {rtStatus | rtSystem, "KBH", "OLS", true},
        {rtRead, "KBH", "KBH", false},            {rtRead | rtSystem, "KBH", "OLS", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rights) + " " + c.saksbeh + "/" + c.user);
        EXPECT_EQ(HasCardRight(c.rights, rtStatus, QString::fromLatin1(c.saksbeh), QString::fromLatin1(c.user)),
                  c.expected);
    }
}

TEST(ArchiveCardRules, ACardMayBeDeletedOnlyAsTheLastOneWithoutStatusKindOrDocumentAgainstIt)
{
    const struct {
        bool last;
        const char* status;
        const char* innut;
        bool document;
        const char* refusal;
    } cases[] = {
        {false, "U", "I", false, "Du kan kun slette siste kort/dokumentet."},
        {true, "B", "I", false, "Du kan ikke slette et kort/dokument med status 'Behandlet'"},
        {true, "U", "B", false, "Denne posten kan bare slettes fra tilsynsdelen."},
        {true, "U", "M", true, "Du kan ikke slette et arkivkort \rfør du har slettet dokumentet."},
        {true, "U", "M", false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeleteRefusal(c.last, QString::fromLatin1(c.status), QString::fromLatin1(c.innut), c.document),
                  QString::fromUtf8(c.refusal));
}

TEST(ArchiveCardRules, KindsDecideAnswersDocumentsAndStatus)
{
    EXPECT_EQ(AnswerKind(QStringLiteral("I")), QStringLiteral("M"));
    EXPECT_EQ(AnswerKind(QStringLiteral("X")), QStringLiteral("Y"));
    EXPECT_TRUE(OffersAnswer(QStringLiteral("X"), QStringLiteral("S")));
    EXPECT_FALSE(OffersAnswer(QStringLiteral("I"), QStringLiteral("U")));
    EXPECT_FALSE(OffersAnswer(QStringLiteral("M"), QStringLiteral("S")));
    const struct {
        const char* innut;
        bool menu;
        bool menuAfterChange;
    } kinds[] = {{"I", true, false}, {"M", true, true}, {"U", true, false}, {"X", true, true},
                 {"G", false, false}, {"P", false, false}, {"", false, false}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.innut);
        EXPECT_EQ(HasDocumentMenu(QString::fromLatin1(k.innut)), k.menu);
        EXPECT_EQ(HasDocumentMenu(QString::fromLatin1(k.innut), true), k.menuAfterChange);
    }
    EXPECT_EQ(StatusForKind(QStringLiteral("I")), QStringLiteral("S"));
    EXPECT_EQ(StatusForKind(QStringLiteral("M")), QStringLiteral("U"));
    EXPECT_EQ(StatusForKind(QStringLiteral("N")), QString());
}

TEST(ArchiveCardRules, TheKCodeFrameGivesWayToAFilledArchiveKey)
{
    const struct {
        const char* setting;
        bool browsing;
        const char* arksak;
        QStringList kcodes;
        bool shown;
    } cases[] = {
        {"", true, "", {"", "", ""}, true},          {"J", true, "420", {"", "", ""}, false},
        {"J", true, "420", {"", "M41", ""}, true},   {"J", false, "420", {"", "", ""}, true},
        {"N", true, "", {"233", "", ""}, false},     {"nei", false, "", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + "/" + c.arksak);
        EXPECT_EQ(ShowKCodeFrame(SettingFlagOn(QStringLiteral("KKODER"), QString::fromLatin1(c.setting)), c.browsing,
                                 QString::fromLatin1(c.arksak), c.kcodes),
                  c.shown);
    }
}

} // namespace
