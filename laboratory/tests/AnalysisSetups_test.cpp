// Analysis set-ups on a copy of the demo folder: the set-up found for a
// trade (the trade's own, its group's, every trade's), the analyses it
// offers, and the analyses added to a sample, each once.
#include "LabDemoFixture.h"

#include "laboratory/AnalysisSetups.h"
#include "laboratory/zvdmEdtOppsett.h"
#include "laboratory/zvdmEdtTsnLabAnalyser.h"

#include "db/TableDataSet.h"
#include "sys/testing/TestDialogs.h"

namespace {

class AnalysisSetups : public labtest::LabDemoTest {};

QString Codes(const QList<TSetupAnalysis>& analyses)
{
    QStringList codes;
    for (const TSetupAnalysis& a : analyses)
        codes << a.Code;
    return codes.join(QLatin1Char(' '));
}

TEST(AnalysisSetupKeys, TheTradeItsGroupThenEveryTrade)
{
    EXPECT_EQ(SetupTradeParts(QStringLiteral("ABCD")),
              (QStringList{QStringLiteral("ABCD"), QStringLiteral("AB  "), QStringLiteral("    ")}));
    EXPECT_EQ(SetupTradeParts(QStringLiteral("BAD")),
              (QStringList{QStringLiteral("BAD "), QStringLiteral("BA  "), QStringLiteral("    ")}));
    EXPECT_EQ(SetupTradeParts(QString()), QStringList(3, QStringLiteral("    ")));
    EXPECT_EQ(SetupKey(QStringLiteral("SE  "), QStringLiteral(" 04 ")), QStringLiteral("GSE  04"));
}

TEST_F(AnalysisSetups, TheSetUpOfTheTradeItsGroupOrEveryTrade)
{
    // A set-up whose third slot is empty ends there; a code without an
    // analysis record is left out.
    append("NMK50", {{"T", "G"}, {"KODE", "    06"}, {"TEKST", "14011402    1101"}, {"TABID", "   9001"}});
    append("NMK50", {{"T", "G"}, {"KODE", "    07"}, {"TEKST", "110199991102"}, {"TABID", "   9002"}});
    zv::sys::TestDialogs dialogs;
    QObject owner;
    TdmEdtOppsett module(&owner);
    module.DoCreate();
    const struct {
        const char* trade;
        const char* setup;
        const char* analyses;
    } cases[] = {
        {"", "01", "1101 1102 1104 1203"},                       // every trade's
        {"VANN", "01", "1101 1102 1103 1104 1201 1202 1203"},    // the trade's own
        {"VANX", "01", "1101 1102 1104 1203"},
        {"SEPI", "04", "1401 1402 1105"},                        // the group SE's
        {"SE", "04", "1401 1402 1105"},
        {"", "04", "1401 1402"},
        {"BAD", "03", "1102 1103 1104 1203 1202"},
        {"", "02", "1101 1102 1103 1104 1105 1201 1202 1203 1204 1301 1302"},   // on into PLSU
        {"", "06", "1401 1402"},
        {"", "07", "1101 1102"},
        {"", "09", ""},                                          // no such set-up
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.trade) + "|" + c.setup);
        EXPECT_EQ(Codes(module.SetupAnalyses(QString::fromLatin1(c.trade), QString::fromLatin1(c.setup))),
                  QString::fromLatin1(c.analyses));
    }
    EXPECT_EQ(module.TradeText(QStringLiteral("SEPI")), QStringLiteral("Pizzeria"));
    QStringList names;
    for (const TSetupNameRow& n : module.SetupNames())
        names << n.Code;
    EXPECT_EQ(names.join(QLatin1Char(' ')), QStringLiteral("01 02 03 04 05"));
}

// Applied to a sample: a table of cases, each on what the sample has then.
TEST_F(AnalysisSetups, ASetUpAddsEachAnalysisToASampleOnce)
{
    zv::sys::TestDialogs dialogs;
    QObject owner;
    TdmEdtOppsett setups(&owner);
    setups.DoCreate();
    TdmEdtTsnLabAnalyser adder(&owner);
    adder.DoCreate();
    // A sample of the demo's pool water, with four analyses already.
    const QString prvid = QStringLiteral("      1");
    const auto analysesOf = [&] { return stored("NMK241", "PRVID", prvid); };
    ASSERT_EQ(analysesOf().size(), 4u);
    const auto idsOf = [&](const char* trade, const char* setup) {
        QStringList ids;
        for (const TSetupAnalysis& a : setups.SetupAnalyses(QString::fromLatin1(trade), QString::fromLatin1(setup)))
            ids << a.TabId;
        return ids;
    };
    const struct {
        const char* what;
        QStringList ids;
        int made;
        int told;              // analyses the user is told the sample has already
        size_t rows;           // the sample's analyses afterwards
    } cases[] = {
        {"bath water: 1102 1103 1104 1203 are there, 1202 is new", idsOf("BAD", "03"), 1, 4, 5},
        {"the same set-up again adds nothing", idsOf("BAD", "03"), 0, 5, 5},
        {"raw water: 1101 and 1201 are new", idsOf("", "05"), 2, 1, 7},
        {"blank ids are skipped", {QString(), QStringLiteral("       ")}, 0, 0, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.clear();
        EXPECT_EQ(adder.AddSetupAnalyses(prvid, c.ids), c.made);
        EXPECT_EQ(dialogs.texts().size(), c.told);
        EXPECT_EQ(analysesOf().size(), c.rows);
    }
    const std::vector<labtest::StoredRecord> rows = analysesOf();
    const labtest::StoredRecord& last = rows.back();
    EXPECT_EQ(last.at("PLASS"), QStringLiteral("  7"));
    EXPECT_EQ(last.at("ANALYSE"), tabIdOf("E", "1201"));
    EXPECT_EQ(last.at("BENEVN").trimmed(), QStringLiteral("mg Pt/l"));
    EXPECT_EQ(last.at("USID").size(), 7);
    EXPECT_TRUE(dialogs.texts().isEmpty());
    dialogs.clear();
    adder.AddSetupAnalyses(prvid, idsOf("", "05"));
    EXPECT_EQ(dialogs.texts().first(), QStringLiteral("Du kan bare ha 1101 Koliforme bakterier\r"
                                                      "registrert én gang pr. prøve!\rHopper over denne analysen!"));
}

} // namespace
