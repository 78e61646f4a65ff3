// The addressee code: how a typed code is stored, and the proposal of the
// next free code under a group and a place.
#include "registers/AdrCode.h"

#include <gtest/gtest.h>

namespace {

TEST(AdrCode, ATypedCodeIsPaddedCutAndUpperCased)
{
    EXPECT_EQ(NormalisedRekv(QStringLiteral("ab01")), QStringLiteral("AB01  "));
    EXPECT_EQ(NormalisedRekv(QStringLiteral("ab0115x")), QStringLiteral("AB0115"));
    EXPECT_EQ(NormalisedRekv(QStringLiteral("øy0103")), QStringLiteral("ØY0103"));
    EXPECT_TRUE(AsksForCodeProposal(QStringLiteral("AB01")));
    EXPECT_FALSE(AsksForCodeProposal(QStringLiteral("AB0")));
    EXPECT_FALSE(AsksForCodeProposal(QStringLiteral("AB012")));
}

TEST(AdrCode, TheProposalFollowsTheLastCodeInTheCodePage)
{
    struct Case {
        const char* prefix;
        std::optional<QString> last;
        const char* proposal;
    };
    const Case cases[] = {
        {"ab01", std::nullopt, "AB0101"},       // none in use
        {"AB01", QStringLiteral("AB0115"), "AB0116"},
        {"AB01", QStringLiteral("AB011Z"), "AB011["},   // the code page's own order
        {"AB01", QStringLiteral("AB011Å"), "AB011É"},   // Å (0x8F) is followed by É (0x90)
        {"AB01", QStringLiteral("AB01Å9"), "AB01Å:"},
    };
    for (const Case& c : cases) {
        const TCodeProposal p = ProposeRekv(QString::fromLatin1(c.prefix), c.last);
        EXPECT_EQ(p.result, TCodeProposal::Proposed) << c.proposal;
        EXPECT_EQ(p.code, QString::fromUtf8(c.proposal));
    }
}

TEST(AdrCode, ALastCodeEndingInTwoAaUsesUpThePrefix)
{
    const TCodeProposal p = ProposeRekv(QStringLiteral("AB01"), QStringLiteral("AB01ÅÅ"));
    EXPECT_EQ(p.result, TCodeProposal::UsedUp);
    EXPECT_EQ(CodesUsedUpText(QStringLiteral("AB01")),
              QStringLiteral("Du har brukt opp alle kodene under AB01 og må velge en annen bransje eller "
                             "kommunegruppe!"));
}

} // namespace
