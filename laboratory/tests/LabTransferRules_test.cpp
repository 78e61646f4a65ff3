// The rules of the transfer of answered series that need no tables: which
// series a run picks, and what the invoice line of a series says.
#include "laboratory/LabTransfer.h"
#include "laboratory/zvdmLabInvoiceLines.h"

#include <gtest/gtest.h>

namespace {

// B, O and J transfer when answered, and S counts as written earlier. U, N, M and an empty status
// are confirmable when answered. M unanswered is temporary in either letter case, and any other
// unanswered status gives nothing.
TEST(LabTransferRules, TheFirstLookPicksByStatusAndAnswers)
{
    struct Case {
        const char* status;
        bool answered;
        TFirstLook look;
    };
    const Case cases[] = {
        {"B", true, TFirstLook::Transfer},          {"B", false, TFirstLook::Nothing},
        {"O", true, TFirstLook::Transfer},          {"J", true, TFirstLook::Transfer},
        {"S", true, TFirstLook::WrittenEarlier},    {"S", false, TFirstLook::Nothing},
        {"U", true, TFirstLook::Confirmable},       {"", true, TFirstLook::Confirmable},
        {" ", false, TFirstLook::Nothing},          {"N", true, TFirstLook::Confirmable},
        {"M", true, TFirstLook::Confirmable},       {"M", false, TFirstLook::Temporary},
        {"m", false, TFirstLook::Temporary},        {"F", false, TFirstLook::Nothing},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FirstLook(QString::fromLatin1(c.status), c.answered), c.look) << c.status << " " << c.answered;
}

TEST(LabTransferRules, TheInvoiceLineNamesItsRecipientNumberAndText)
{
    // Leading blanks become zeros up to four characters, so "   7" becomes "0007".
    EXPECT_EQ(SeriesInvoiceNumber(QStringLiteral(" 115")), QStringLiteral("0115"));
    EXPECT_EQ(SeriesInvoiceNumber(QStringLiteral("   7")), QStringLiteral("0007"));
    // The date is written as dd.MM.yyyy after a fixed text.
    EXPECT_EQ(SeriesInvoiceText(QDate(2026, 3, 5)), QStringLiteral("BESVARTE ANALYSER 05.03.2026"));
    struct Case {
        const char *faktaddr, *adrFakt, *kunde, *rekv, *recipient;
    };
    // The recipient is the first of faktaddr, adrFakt, kunde and rekv that is not blank. An
    // all-blank field such as "      " counts as empty.
    const Case cases[] = {
        {"FA0001", "AF0001", "KU0001", "RE0001", "FA0001"},
        {"", "AF0001", "KU0001", "RE0001", "AF0001"},
        {"      ", "", "KU0001", "RE0001", "KU0001"},
        {"", "", "", "RE0001", "RE0001"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SeriesInvoiceRecipient(QString::fromLatin1(c.faktaddr), QString::fromLatin1(c.adrFakt),
                                         QString::fromLatin1(c.kunde), QString::fromLatin1(c.rekv)),
                  QString::fromLatin1(c.recipient));
    // Only F and K are invoiced. Blank or other types are not.
    for (const auto& [type, invoiced] : {std::pair{"F", true}, {"K", true}, {"I", false}, {"", false}, {" ", false}})
        EXPECT_EQ(SeriesInvoiced(QString::fromLatin1(type)), invoiced) << type;
}

} // namespace
