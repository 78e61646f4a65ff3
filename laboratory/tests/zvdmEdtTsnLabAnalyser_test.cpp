// The analysis modules: numbering of new rows under the semaphore, the result
// of an answer, the limit check over the limit table as it is stored, the
// list's texts and marks, and moving a row within its sample.
#include "LabFixture.h"

#include "laboratory/zvDmLabOppslag.h"
#include "laboratory/zvdmBrwTsnLabAnalyser.h"
#include "laboratory/zvdmEdtTsnLabAnalyser.h"

#include "db/TableDataSet.h"
#include "sys/testing/TestDialogs.h"

using labtest::Row;
using zv::db::TableDataSet;
using zv::sys::DialogButton;

namespace {

// Builds a small laboratory in SetUp: code rows in NMK50, two samples in NMK24, and limit rows in
// NMK66 that the limit check reads.
class AnalysisModule : public labtest::LabTest {
protected:
    void SetUp() override
    {
        LabTest::SetUp();
        // The dictionary tables have to exist before rows can be appended to them.
        createDictionaryTable("NMK66.DBF");
        createDictionaryTable("NMK60.DBF");
        appendTo("NMK50", {{{"T", "I"}, {"KODE", "KBH"}, {"TEKST", "Kari B. Hansen"}, {"TABID", "     41"}},
                           {{"T", "D"}, {"KODE", "DV"}, {"TEKST", "Drikkevann"}, {"TABID", "     51"}},
                           {{"T", "D"}, {"KODE", "DVPRIV"}, {"TEKST", "Drikkevann, privat"}, {"TABID", "     52"}},
                           {{"T", "E"}, {"KODE", "1101"}, {"TEKST", "Koliforme bakterier"}, {"TABID", "     11"},
                            {"PLSU", "/100 ml 99+9                           J"}},
                           {{"T", "E"}, {"KODE", "1203"}, {"TEKST", "pH"}, {"TABID", "     12"}, {"PLSU", "        99.9"}}});
        // Samples store their material by its TABID: sample 1 is material 51 (DV), taken in 2026,
        // and sample 2 is material 52 (DVPRIV), taken in 2015.
        appendTo("NMK24", {{{"PRVID", "      1"}, {"MATERIALE", "     51"}, {"TATTUT", "20260420"}},
                           {{"PRVID", "      2"}, {"MATERIALE", "     52"}, {"TATTUT", "20150101"}}});
        // Coliforms: none allowed (a written 0). pH: acceptable 6.5-9.5 with
        // blank normal values since 2024, an older row before.
        appendTo("NMK66", {{{"MATERIALE", "DV"}, {"ANALYSE", "1101"}, {"DATO", "20170101"}, {"NORMER", "Drikkevann"},
                            {"HAKSEPT", "0"}},
                           {{"MATERIALE", "DV"}, {"ANALYSE", "1203"}, {"DATO", "20240101"}, {"NORMER", "Drikkevann"},
                            {"LAKSEPT", "6.5"}, {"HAKSEPT", "9.5"}, {"VEILNORM", "7-8"}},
                           {{"MATERIALE", "DV"}, {"ANALYSE", "1203"}, {"DATO", "20100101"}, {"NORMER", "Gammel"},
                            {"LAKSEPT", "6"}, {"LNORMAL", "7"}, {"HNORMAL", "8"}, {"HAKSEPT", "9"}}});
    }

    template <class Module>
    std::unique_ptr<Module> openModule()
    {
        // Each module has DoCreate called before it is returned, since every test uses the
        // module's datasets straight away.
        auto module = std::make_unique<Module>();
        module->DoCreate();
        return module;
    }

    static void storeAnalysis(TdmEdtTsnLabAnalyser& module, const char* prvid, const char* analyse, const char* svar,
                              const char* resultat = "")
    {
        TableDataSet& a = *module.tNmk241;
        a.append();
        a.field(QStringLiteral("PRVID")).setValue(QString::fromLatin1(prvid));
        a.field(QStringLiteral("ANALYSE")).setValue(QString::fromLatin1(analyse));
        a.field(QStringLiteral("SVAR")).setValue(QString::fromUtf8(svar));
        // RESULTAT is set only when one is given, so an empty argument leaves the result for the
        // module to work out from the answer.
        if (*resultat)
            a.field(QStringLiteral("RESULTAT")).setValue(QString::fromUtf8(resultat));
        a.post();
    }
};

TEST_F(AnalysisModule, ANewAnalysisIsNumberedWithinItsSampleAndGetsTheDisplayFormOfItsAnswer)
{
    const struct {
        const char* prvid;
        const char* svar;
        const char* resultat;    // typed without an answer
        const char* usid;
        const char* plass;
        const char* storedSvar;
        const char* storedResult;
        const char* andato;
    } rows[] = {
        {"      1", "3+2", "", "1", "1", "3+2", "300", "20260506"},
        {"      1", "<1+3", "", "2", "2", "<1+3", "<1000", "20260506"},
        {"      2", "+", "", "3", "1", "+", "Påvist", "20260506"},
        {"      1", "7,5", "", "4", "3", "7.5", "7.5", "20260506"},
        {"      2", "", "1,25", "5", "2", "", "1.25", ""},
    };
    zv::sys::TestDialogs dialogs;
    // USID runs on across every row (1 to 5), while PLASS counts within each sample: 1, 2, 3 for
    // sample 1 and 1, 2 for sample 2.
    auto module = openModule<TdmEdtTsnLabAnalyser>();
    for (const auto& r : rows)
        storeAnalysis(*module, r.prvid, "     12", r.svar, r.resultat);
    EXPECT_FALSE(module->Semaphore().Locked());
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].svar);
        EXPECT_EQ(columnOf("NMK241", "USID")[i], rows[i].usid);
        EXPECT_EQ(columnOf("NMK241", "PLASS")[i], rows[i].plass);
        EXPECT_EQ(columnOf("NMK241", "SVAR")[i], rows[i].storedSvar);
        EXPECT_EQ(columnOf("NMK241", "RESULTAT")[i], rows[i].storedResult);
        EXPECT_EQ(columnOf("NMK241", "ANDATO")[i], rows[i].andato);
        // UTFORTAV is 41, the TABID of the KBH user row, and it is set only on rows that also have
        // an analysis date.
        EXPECT_EQ(columnOf("NMK241", "UTFORTAV")[i], *rows[i].andato ? "41" : "");
    }
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(AnalysisModule, AnAnalysisOfNoSampleIsNeverStored)
{
    zv::sys::TestDialogs dialogs;
    auto module = openModule<TdmEdtTsnLabAnalyser>();
    // An empty PRVID makes the post abort with one message, and the following cancel drops the
    // unposted row.
    EXPECT_THROW(storeAnalysis(*module, "", "     12", "7.1"), zv::db::Abort);
    module->tNmk241->cancel();
    EXPECT_TRUE(columnOf("NMK241", "USID").empty());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Analysen er ikke knyttet til en prøve og kan ikke lagres.")});
}

TEST_F(AnalysisModule, ARefusedSemaphoreStoresNoAnalysis)
{
    zv::sys::TestDialogs dialogs;
    auto module = openModule<TdmEdtTsnLabAnalyser>();
    zv::testing::TestModule other;
    other.DoCreate();
    // While another module holds the semaphore, the retry question is answered No, so the post
    // aborts and nothing is stored.
    ASSERT_TRUE(other.LockSemaphore(true));
    dialogs.answer(DialogButton::No);
    EXPECT_THROW(storeAnalysis(*module, "      1", "     12", "7.1"), zv::db::Abort);
    module->tNmk241->cancel();
    EXPECT_TRUE(columnOf("NMK241", "USID").empty());
}

TEST_F(AnalysisModule, TheLimitCheckReadsTheLimitTableAsStored)
{
    const struct {
        const char* what;
        const char* material;
        const char* analysis;
        QDate taken;
        double value;
        char mark;
        const char* norm;
    } cases[] = {
        {"a written 0 is a bound", "DV", "1101", QDate(2026, 4, 20), 2, '*', "Drikkevann"},
        {"blank normal values are no bounds", "DV", "1203", QDate(2026, 4, 20), 7.2, ' ', "Drikkevann (veil.7-8)"},
        {"outside the acceptable values", "DV", "1203", QDate(2026, 4, 20), 9.8, '*', "Drikkevann (veil.7-8)"},
        {"the older row on an older date", "DV", "1203", QDate(2015, 1, 1), 8.5, '!', "Gammel"},
        {"a material found by its first two", "DVPRIV", "1203", QDate(2026, 4, 20), 5, '*', "Drikkevann (veil.7-8)"},
        {"no row in force on the date", "DV", "1101", QDate(2016, 1, 1), 2, ' ', ""},
        {"no limits for the analysis", "DV", "1301", QDate(2026, 4, 20), 2, ' ', ""},
    };
    zv::sys::TestDialogs dialogs;
    auto module = openModule<TdmEdtTsnLabAnalyser>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(module->CheckLimits(QString::fromLatin1(c.material), QString::fromLatin1(c.analysis), c.taken,
                                      c.value),
                  QLatin1Char(c.mark));
        // LastNorm is set by every call, including calls that find no row.
        EXPECT_EQ(module->LastNorm, QString::fromUtf8(c.norm));
    }
}

TEST_F(AnalysisModule, TheListShowsNamesAccreditationAndTheMarksOfItsResults)
{
    appendTo("NMK241", {{{"USID", "      1"}, {"PRVID", "      1"}, {"PLASS", "  1"}, {"ANALYSE", "     11"},
                         {"SVAR", "12"}, {"RESULTAT", "12"}},
                        {{"USID", "      2"}, {"PRVID", "      1"}, {"PLASS", "  2"}, {"ANALYSE", "     12"},
                         {"SVAR", "7.1"}, {"RESULTAT", "7.1"}},
                        {{"USID", "      3"}, {"PRVID", "      2"}, {"PLASS", "  1"}, {"ANALYSE", "     12"},
                         {"SVAR", "-"}, {"RESULTAT", "Ikke påvist"}}});
    zv::sys::TestDialogs dialogs;
    openLookup();
    TdmLabOppslag lookups;
    lookups.DoCreate();
    for (const bool limits : {true, false}) {
        SCOPED_TRACE(limits ? "limits in use" : "no limits");
        // UseLimits is set before the module is opened, and the Merk and Grense fields are visible
        // only when it is true.
        UseLimits = limits;
        auto module = openModule<TdmBrwTsnLabAnalyser>();
        TableDataSet& a = *module->tNmk241;
        EXPECT_EQ(a.field(QStringLiteral("Merk")).visible(), limits);
        EXPECT_EQ(a.field(QStringLiteral("Grense")).visible(), limits);
        QStringList shown;
        for (a.first(); !a.eof(); a.next()) {
            QStringList values;
            for (const char* f : {"AnText", "Akkr", "RESULTAT", "Merk", "GrenseMerk", "Grense"})
                values << a.field(QString::fromLatin1(f)).asString().trimmed();
            shown << values.join(QLatin1Char('|'));
        }
        // An answer is compared in the number it stands for: "-" (Ikke
        // påvist) is 0, below what the pH limits accept.
        if (limits)
            EXPECT_EQ(shown, (QStringList{QStringLiteral("Koliforme bakterier|Ja|12|*|*|Drikkevann"),
                                          QStringLiteral("pH|Nei|7.1|||Drikkevann (veil.7-8)"),
                                          QStringLiteral("pH|Nei|Ikke påvist|*|*|Gammel")}));
        else
            EXPECT_EQ(shown, (QStringList{QStringLiteral("Koliforme bakterier|Ja|12|||"),
                                          QStringLiteral("pH|Nei|7.1|||"), QStringLiteral("pH|Nei|Ikke påvist|||")}));
    }
    // UseLimits is reset so that tests run afterwards do not see it switched on.
    UseLimits = false;
}

TEST_F(AnalysisModule, ARowMovesWithinItsSampleAndAnUnnumberedSampleIsNumberedFirst)
{
    appendTo("NMK241", {{{"USID", "      1"}, {"PRVID", "      1"}, {"ANALYSE", "     11"}},
                        {{"USID", "      2"}, {"PRVID", "      1"}, {"ANALYSE", "     12"}},
                        {{"USID", "      3"}, {"PRVID", "      1"}, {"ANALYSE", "     13"}},
                        {{"USID", "      4"}, {"PRVID", "      2"}, {"PLASS", "  1"}, {"ANALYSE", "     11"}}});
    zv::sys::TestDialogs dialogs;
    auto module = openModule<TdmBrwTsnLabAnalyser>();
    TableDataSet& a = *module->tNmk241;
    // The ASSERT in the lambda returns only from the lambda, so a failed locate does not stop the
    // test.
    const auto goToRow = [&](const char* usid) { ASSERT_TRUE(a.locate({QStringLiteral("USID")}, {QString::fromLatin1(usid)})); };

    goToRow("      1");
    // The first row of sample 1 cannot move up, but the move still numbers the unnumbered sample
    // as 1, 2, 3 in USID order.
    EXPECT_FALSE(module->MoveAnalysis(-1)) << "the top row stays";
    EXPECT_EQ(columnOf("NMK241", "PLASS"), (std::vector<std::string>{"1", "2", "3", "1"})) << "but is numbered";
    goToRow("      1");
    // Moving row 1 down swaps its PLASS with the next row's (1 and 2), and the moved row stays
    // current, so the next move carries it on to 3.
    EXPECT_TRUE(module->MoveAnalysis(+1));
    EXPECT_EQ(columnOf("NMK241", "PLASS"), (std::vector<std::string>{"2", "1", "3", "1"}));
    EXPECT_EQ(a.field(QStringLiteral("USID")).asString(), QStringLiteral("      1")) << "the row stays current";
    EXPECT_TRUE(module->MoveAnalysis(+1));
    EXPECT_EQ(columnOf("NMK241", "PLASS"), (std::vector<std::string>{"3", "1", "2", "1"}));
    EXPECT_FALSE(module->MoveAnalysis(+1)) << "the last row stays";
    goToRow("      4");
    // Row 4 is the only row of sample 2, so it cannot move, and no PLASS changes.
    EXPECT_FALSE(module->MoveAnalysis(+1)) << "the only row of its sample";
    EXPECT_EQ(columnOf("NMK241", "PLASS"), (std::vector<std::string>{"3", "1", "2", "1"}));
}

} // namespace
