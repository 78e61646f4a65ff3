// The filters of the main window's addressee actions, as a table of Tags, and
// the trade filter's test of one addressee.
#include "registers/AdrListFilters.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

TEST(AdrListFilters, EachTagHasItsFilter)
{
    const QString flag = QStringLiteral("(SUBSTR(KATEGORIER,%1,1) $ \"1J\")");
    struct Case {
        int tag;
        QString filter;
    };
    const Case cases[] = {
        {0, {}},
        {1, QStringLiteral("!") + flag.arg(1) + QStringLiteral(" .AND. !") + flag.arg(2) + QStringLiteral(" .AND. !") +
                flag.arg(3)},
        {2, QStringLiteral("(") + flag.arg(1) + QStringLiteral(" .OR. ") + flag.arg(2) + QStringLiteral(" .OR. ") +
                flag.arg(3) + QStringLiteral(")")},
        {3, {}},
        {5, flag.arg(4)},
        {6, flag.arg(5)},
        {7, {}},
        {8, QStringLiteral("INSPSTED = \"H\"")},
        {9, QStringLiteral("REKV = VANNVERK")},
        {10, QStringLiteral("SUBSTR(BRANSJE,1,2)=\"5\"")},
        {11, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(AdrBrowseFilter(c.tag), c.filter) << c.tag;
}

TEST(AdrListFilters, TheTradeFilterMatchesTheAddresseeOrOneOfItsSubunits)
{
    // Sub-units of the addressee "     12": trades "SE01" and "BA07".
    QStringList sought;
    const auto subunits = [&](const QString& key) {
        sought << key;
        const QStringList keys{QStringLiteral("     12SE01"), QStringLiteral("     12BA07")};
        for (const QString& k : keys)
            if (k.startsWith(key)) return true;
        return false;
    };
    struct Case {
        const char* trade;
        const char* bransje;
        bool matches;
        const char* seek;   // the sub-unit key sought, "" when none
    };
    const Case cases[] = {
        {"SE", "SE03", true, ""},       // two characters: the start of the trade
        {"SE", "FI01", true, "     12SE"},
        {"FI", "FI01", true, ""},
        {"BA", "HO01", true, "     12BA"},
        {"KI", "HO01", false, "     12KI"},
        {"SE03", "SE03", true, ""},     // four: only that trade
        {"SE03", "SE04", false, "     12SE03"},
        {"SE01", "HO01", true, "     12SE01"},
        {"SE0", "SE0 ", true, ""},      // three: the addressee only
        {"SE0", "HO01", false, ""},
    };
    for (const Case& c : cases) {
        sought.clear();
        EXPECT_EQ(TradeFilterMatches(QString::fromLatin1(c.trade), QString::fromLatin1(c.bransje),
                                     QStringLiteral("     12"), subunits),
                  c.matches)
            << c.trade << " " << c.bransje;
        EXPECT_EQ(sought.join(QLatin1Char('|')), QString::fromLatin1(c.seek)) << c.trade << " " << c.bransje;
    }
}

} // namespace
