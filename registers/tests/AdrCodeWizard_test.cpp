// The code wizard's proposals: serials step through digits and then letters
// and never out of the code alphabet; each kind of proposal takes the next
// free code or says why there is none.
#include "registers/AdrCodeWizard.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

TEST(AdrCodeWizard, ASerialStepsThroughDigitsThenLettersAndStopsAtTheLast)
{
    const struct {
        const char* serial;
        const char* next;
    } cases[] = {
        {"00", "01"}, {"09", "10"}, {"98", "99"}, {"99", "9A"}, {"9A", "9B"}, {"9Y", "9Z"},
        {"9Z", ""},   {"A9", "B0"}, {"AZ", "B0"}, {"ZZ", ""},   {"Z9", ""},   {"", ""},
        {"9a", ""},   {"Å1", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NextSerial(QString::fromUtf8(c.serial)), QString::fromLatin1(c.next)) << c.serial;
}

TEST(AdrCodeWizard, EachKindOfProposalTakesTheNextFreeCodeOrSaysWhy)
{
    QSet<QString> used{QStringLiteral("000041"), QStringLiteral("000042")};
    const TCodeExists exists = [&](const QString& code) { return used.contains(code); };

    EXPECT_EQ(ProposeAfterLast(QStringLiteral("000042"), exists).code, QStringLiteral("000043"));
    EXPECT_EQ(ProposeAfterLast(std::nullopt, exists).code, QStringLiteral("000001"));
    const TWizardProposal letters = ProposeAfterLast(QStringLiteral("SE0501"), exists);
    EXPECT_TRUE(letters.code.isEmpty());
    EXPECT_TRUE(letters.message.startsWith(QStringLiteral("Det finnes bokstaver i nummerstrukturen.")));
    EXPECT_EQ(ProposeAfterLast(QStringLiteral("000040"), exists).message.left(23), QStringLiteral("Feil i REKV-strukturen."));

    EXPECT_EQ(ProposeInGroup(QStringLiteral("KI"), std::nullopt)->code, QStringLiteral("KI0001"));
    EXPECT_EQ(ProposeInGroup(QStringLiteral("SE"), QStringLiteral("SE0099"))->code, QStringLiteral("SE0100"));
    EXPECT_FALSE(ProposeInGroup(QStringLiteral("SE"), QStringLiteral("SE05A1")).has_value());

    // A prefix whose serials up to 99 are used goes on with 9A; up to 9Z it is used up.
    for (int i = 0; i < 100; ++i) used.insert(QStringLiteral("HO05") + QString::number(i).rightJustified(2, QLatin1Char('0')));
    EXPECT_EQ(ProposeFirstFree(QStringLiteral("HO05"), exists).code, QStringLiteral("HO059A"));
    for (char c = 'A'; c <= 'Z'; ++c) used.insert(QStringLiteral("HO059") + QLatin1Char(c));
    const TWizardProposal none = ProposeFirstFree(QStringLiteral("HO05"), exists);
    EXPECT_TRUE(none.code.isEmpty());
    EXPECT_EQ(none.message, QStringLiteral("Det er ikke flere ledige koder i denne serien!"));
    EXPECT_EQ(ProposeFirstFree(QStringLiteral("BA05"), exists).code, QStringLiteral("BA0500"));

    EXPECT_EQ(CodeRefusal(QStringLiteral("AB1"), exists),
              QStringLiteral("AB1\rDette nummeret kan ikke brukes.\rEn REKV må ha 6 tegn."));
    EXPECT_EQ(CodeRefusal(QStringLiteral("000042"), exists),
              QStringLiteral("000042\rDette nummeret kan ikke brukes.\rREKV skal være et unikt nummer\rog dette "
                             "nummeret finnes fra før."));
    EXPECT_EQ(CodeRefusal(QStringLiteral("KI0001"), exists), QString());
}

} // namespace
