// The sample modules: numbering of own samples and their series, the kind
// taken from the owner, the lock against the import, deleting a sample with
// its analyses, the laboratory's own texts, and the changes of several
// samples at once with samples other workstations hold left alone.
#include "LabFixture.h"

#include "laboratory/SampleKind.h"
#include "laboratory/zvdmBrwTsnLab.h"
#include "laboratory/zvdmEdtTsnLab.h"

#include "core/tests/Workstations.h"

#include "db/TableDataSet.h"
#include "sys/testing/TestDialogs.h"

#include <set>

using labtest::Row;
using zv::db::TableDataSet;
using zv::sys::DialogButton;

namespace {

const QString kSameSeries = QStringLiteral("Er dette en ny prøve i samme prøveserie?");

// Dialogs that also note whether the semaphore was held when a question came.
class WatchingDialogs : public zv::sys::TestDialogs {
public:
    std::function<bool()> semaphoreHeld;
    int askedWhileHeld = 0;

protected:
    zv::sys::DialogButton show(const zv::sys::DialogMessage& message) override
    {
        if (semaphoreHeld && semaphoreHeld())
            ++askedWhileHeld;
        return TestDialogs::show(message);
    }
};

class SampleModule : public labtest::LabTest {
protected:
    void SetUp() override
    {
        LabTest::SetUp();
        appendTo("NMK50", {{{"T", "I"}, {"KODE", "KBH"}, {"TEKST", "Kari B. Hansen"}, {"TABID", "     41"}},
                           {{"T", "I"}, {"KODE", "OLS"}, {"TEKST", "Ola L. Sundby"}, {"TABID", "     42"}},
                           {{"T", "D"}, {"KODE", "DV"}, {"TEKST", "Drikkevann"}, {"TABID", "     51"},
                            {"PLSU", " A0101"}},
                           {{"T", "*"}, {"KODE", "MHVKUN"}, {"TEKST", "100200"}, {"TABID", "     61"}}});
        appendTo("NMKADR", {{{"REKV", "100110"}, {"VIRID", "0100110"}, {"NAVN", "Krøderen Camping"}},
                            {{"REKV", "100112"}, {"VIRID", "0100112"}, {"NAVN", "Pizzeria Roma"}},
                            {{"REKV", "100200"}, {"VIRID", "0100200"}, {"NAVN", "Mattilsynet"}}});
        appendTo("NMKMHT", {{{"TSNID", "    501"}, {"VIRID", "0100112"}, {"TSNDATO", "20260415"}, {"SAKSBEH", "OLS"}}});
    }

    // A module owned by a window whose Tag is `kind`.
    template <class Module>
    std::unique_ptr<Module> openModule(int kind = 0)
    {
        SetComponentTag(&owner, kind);
        auto module = std::make_unique<Module>(&owner);
        module->DoCreate();
        return module;
    }

    // A new sample stored as the record window stores it.
    static void storeSample(TdmEdtTsnLab& module, const char* virid,
                            const std::vector<std::pair<const char*, const char*>>& values = {})
    {
        TableDataSet& s = *module.tNmk24;
        s.append();
        s.field(QStringLiteral("VIRID")).setValue(QString::fromLatin1(virid));
        s.field(QStringLiteral("MATERIALE")).setValue(QStringLiteral("     51"));
        for (const auto& [field, value] : values)
            s.field(QString::fromLatin1(field)).setValue(QString::fromUtf8(value));
        s.post();
    }

    static QString journal(const TableDataSet& s)
    {
        return TdmEdtTsnLab::JournalNumberText(s.field(QStringLiteral("AAR")).asString(),
                                               s.field(QStringLiteral("JRNLNR")).asString(),
                                               s.field(QStringLiteral("PRONR")).asString());
    }

    QObject owner;
};

// ---------------------------------------------------------------- numbering

struct NumberCase {
    const char* what;
    std::vector<Row> samples;   // already on file
    const char* prvid;
    const char* journal;
};

TEST_F(SampleModule, ANewOwnSampleIsNumberedWithinTheYearAndNotAssessed)
{
    const NumberCase cases[] = {
        {"the first sample ever", {}, "      1", "26/   1-  1"},
        {"the first own sample of the year after last year's and another laboratory's",
         {{{"PRVID", "     17"}, {"LABID", "EGEN"}, {"AAR", "25"}, {"JRNLNR", "  40"}, {"PRONR", "  1"}},
          {{"PRVID", "     18"}, {"LABID", "MATL"}, {"AAR", "26"}, {"JRNLNR", " 900"}, {"PRONR", "  1"}}},
         "     19", "26/   1-  1"},
        {"the next own sample of the year",
         {{{"PRVID", "      9"}, {"LABID", "EGEN"}, {"AAR", "26"}, {"JRNLNR", "  11"}, {"PRONR", "  3"}},
          {{"PRVID", "      3"}, {"LABID", "EGEN"}, {"AAR", "26"}, {"JRNLNR", "   2"}, {"PRONR", "  1"}}},
         "     10", "26/  12-  1"},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* ext : {".DBF", ".CDX", ".FPT"})
            QFile::remove(QString::fromStdString(dataFile(std::string("NMK24") + ext)));
        createDictionaryTable("NMK24.DBF");
        TdmStandard::CheckedTables().clear();
        appendTo("NMK24", c.samples);
        zv::sys::TestDialogs dialogs;
        auto module = openModule<TdmEdtTsnLab>();
        storeSample(*module, "0100110");
        const TableDataSet& s = *module->tNmk24;
        EXPECT_EQ(s.field(QStringLiteral("PRVID")).asString(), QString::fromLatin1(c.prvid));
        EXPECT_EQ(journal(s), QString::fromLatin1(c.journal));
        EXPECT_EQ(s.field(QStringLiteral("LABID")).asString(), QStringLiteral("EGEN"));
        for (const char* v : {"V1", "V2", "V3", "V4", "V5"})
            EXPECT_EQ(s.field(QString::fromLatin1(v)).asString(), QStringLiteral("0")) << v;
        EXPECT_EQ(s.field(QStringLiteral("STATUS")).asString(), QStringLiteral("3"));
        EXPECT_FALSE(module->Semaphore().Locked());
        EXPECT_TRUE(dialogs.texts().isEmpty());
        EXPECT_TRUE(indexProblems(dataFile("NMK24.DBF")).empty());
    }
}

TEST_F(SampleModule, SamplesOfOneAddresseeMayFormASeriesAndTheQuestionComesBeforeTheSemaphore)
{
    WatchingDialogs dialogs;
    auto module = openModule<TdmEdtTsnLab>();
    dialogs.semaphoreHeld = [&] { return module->Semaphore().Locked(); };
    const TableDataSet& s = *module->tNmk24;

    storeSample(*module, "0100110");   // a new series: nobody is asked
    EXPECT_EQ(journal(s), QStringLiteral("26/   1-  1"));
    dialogs.answer(DialogButton::Yes);
    storeSample(*module, "0100110");
    EXPECT_EQ(journal(s), QStringLiteral("26/   1-  2"));
    storeSample(*module, "0100112");   // another addressee: a series of its own
    EXPECT_EQ(journal(s), QStringLiteral("26/   2-  1"));
    dialogs.answer(DialogButton::Yes);
    storeSample(*module, "0100112");
    EXPECT_EQ(journal(s), QStringLiteral("26/   2-  2"));
    dialogs.answer(DialogButton::No);  // the same addressee, but a new series
    storeSample(*module, "0100112");
    EXPECT_EQ(journal(s), QStringLiteral("26/   3-  1"));
    dialogs.answer(DialogButton::Yes);
    storeSample(*module, "0100112");
    EXPECT_EQ(journal(s), QStringLiteral("26/   3-  2"));

    EXPECT_EQ(dialogs.texts(), QStringList(4, kSameSeries));
    EXPECT_EQ(dialogs.shown().front().message.caption, QStringLiteral("Prøveregistrering"));
    EXPECT_EQ(dialogs.askedWhileHeld, 0);
    EXPECT_EQ(columnOf("NMK24", "PRVID"),
              (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
}

TEST_F(SampleModule, ASeriesBegunLastYearKeepsItsYear)
{
    zv::sys::TestDialogs dialogs;
    auto module = openModule<TdmEdtTsnLab>();
    clock.emplace(QDateTime(QDate(2025, 12, 31), QTime(23, 50)));
    useClock.emplace(*clock);
    storeSample(*module, "0100110");
    EXPECT_EQ(journal(*module->tNmk24), QStringLiteral("25/   1-  1"));
    clock.emplace(QDateTime(QDate(2026, 1, 1), QTime(0, 10)));
    useClock.emplace(*clock);
    dialogs.answer(DialogButton::Yes);
    storeSample(*module, "0100110");
    EXPECT_EQ(journal(*module->tNmk24), QStringLiteral("25/   1-  2"));
    storeSample(*module, "0100112");
    EXPECT_EQ(journal(*module->tNmk24), QStringLiteral("26/   1-  1"));
}

TEST_F(SampleModule, ARefusedSemaphoreStoresNothing)
{
    zv::sys::TestDialogs dialogs;
    auto module = openModule<TdmEdtTsnLab>();
    zv::testing::TestModule other;
    other.DoCreate();
    ASSERT_TRUE(other.LockSemaphore(true));

    dialogs.answer(DialogButton::No);   // "Posten er opptatt ... Prøve igjen?"
    EXPECT_THROW(storeSample(*module, "0100110"), zv::db::Abort);
    module->tNmk24->cancel();
    EXPECT_TRUE(columnOf("NMK24", "PRVID").empty());

    other.LockSemaphore(false);
    storeSample(*module, "0100110");
    EXPECT_EQ(columnOf("NMK24", "PRVID"), std::vector<std::string>{"1"});
}

constexpr int kSamplesPerStation = 100;

int storeSamples(const char* virid)
{
    QObject owner;
    TdmEdtTsnLab module(&owner);
    module.DoCreate();
    for (int i = 0; i < kSamplesPerStation; ++i) {
        module.tNmk24->append();
        module.tNmk24->field(QStringLiteral("VIRID")).setValue(QString::fromLatin1(virid) + QString::number(i));
        module.tNmk24->post();
    }
    return module.Semaphore().Locked() ? 2 : 0;
}

TEST_F(SampleModule, TwoWorkstationsNumberingAtOnceNeverShareAnIdOrAJournalNumber)
{
    {
        // The first module examines the files and adds the semaphore record,
        // so both workstations start from the same folder.
        zv::sys::TestDialogs dialogs;
        openModule<TdmEdtTsnLab>();
    }
    zv::testing::RunAsWorkstations({[] { return storeSamples("A"); }, [] { return storeSamples("B"); }});

    const std::vector<std::string> ids = columnOf("NMK24", "PRVID");
    const std::vector<std::string> journals = columnOf("NMK24", "JRNLNR");
    ASSERT_EQ(ids.size(), 2u * kSamplesPerStation);
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
    std::set<int> distinct;
    for (const std::string& j : journals)
        distinct.insert(std::stoi(j));
    EXPECT_EQ(distinct.size(), journals.size());
    EXPECT_EQ(*distinct.begin(), 1);
    EXPECT_EQ(*distinct.rbegin(), 2 * kSamplesPerStation);
    EXPECT_TRUE(indexProblems(dataFile("NMK24.DBF")).empty());
}

// ---------------------------------------------------------------- kind and status

TEST_F(SampleModule, AListOfInspectionSamplesShowsThatKindAndStampsANewSampleFromTheInspection)
{
    appendTo("NMK24", {{{"PRVID", "      1"}, {"TYPE", "3"}, {"AAR", "26"}, {"JRNLNR", "   1"}, {"PRONR", "  1"},
                        {"MATERIALE", "     51"}, {"VIRID", "0100110"}},
                       {{"PRVID", "      2"}, {"TYPE", "2"}, {"AAR", "26"}, {"JRNLNR", "   2"}, {"PRONR", "  1"}},
                       {{"PRVID", "      3"}, {"TYPE", "3"}, {"AAR", "26"}, {"JRNLNR", "   3"}, {"PRONR", "  1"},
                        {"MATERIALE", "     99"}}});
    zv::sys::TestDialogs dialogs;
    openLookup();
    auto list = openModule<TdmBrwTsnLab>(skMhv);
    TableDataSet& s = *list->tNmk24;
    EXPECT_EQ(s.recordCount(), 2);
    // The list's texts, computed from the first row read on.
    QStringList texts;
    for (s.first(); !s.eof(); s.next())
        texts << QStringList{s.field(QStringLiteral("Adressat")).asString(), s.field(QStringLiteral("Prøvemateriale")).asString(),
                             s.field(QStringLiteral("EUKode")).asString(), s.field(QStringLiteral("Journalnummer")).asString(),
                             s.field(QStringLiteral("Opprdagsgiver")).asString()}
                     .join(QLatin1Char('|'));
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Krøderen Camping|Drikkevann|A010|26/   1-  1|MHV"),
                                  QStringLiteral("|Ikke tilordnet?|INGEN|26/   3-  1|MHV")}));
    EXPECT_FALSE(s.field(QStringLiteral("V1")).visible()) << "MHV samples are not assessed";
    EXPECT_FALSE(s.field(QStringLiteral("Opprdagsgiver")).visible());

    s.append();
    EXPECT_EQ(s.field(QStringLiteral("TYPE")).asString(), QStringLiteral("3"));
    s.cancel();
    // A sample made in a sub-list of an inspection gets the link first.
    s.append();
    s.field(QStringLiteral("LINKID")).setValue(QStringLiteral("    501"));
    s.cancel();

    auto window = openModule<TdmEdtTsnLab>(skMhv);
    TableDataSet& w = *window->tNmk24;
    QObject::connect(&w, &zv::db::DataSet::stateChanged, &w, [&w] {
        if (w.state() == zv::db::DataSetState::Insert)
            w.field(QStringLiteral("LINKID")).setValue(QStringLiteral("    501"));
    });
    w.append();
    EXPECT_EQ(w.field(QStringLiteral("TYPE")).asString(), QStringLiteral("3"));
    EXPECT_EQ(w.field(QStringLiteral("VIRID")).asString(), QStringLiteral("0100112"));
    EXPECT_EQ(w.field(QStringLiteral("TATTUT")).asDate(), QDate(2026, 4, 15));
    EXPECT_EQ(w.field(QStringLiteral("SAKSBEH")).asString(), QStringLiteral("     42"));
    w.post();
    s.refresh();
    EXPECT_EQ(s.recordCount(), 3);
}

TEST_F(SampleModule, OnlyTheRecordWindowAndAListInSpeedEditLockASampleAgainstTheImport)
{
    appendTo("NMK24", {{{"PRVID", "      1"}, {"STATUS", "2"}, {"AAR", "26"}, {"JRNLNR", "   1"}}});
    zv::sys::TestDialogs dialogs;
    const struct {
        const char* what;
        bool list;
        bool speedEdit;
        const char* status;
    } cases[] = {
        {"the list, not in speed edit", true, false, "2"},
        {"the list in speed edit", true, true, "3"},
        {"the record window", false, false, "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        appendTo("NMK24", {});
        std::unique_ptr<TdmEdtTsnLab> module;
        if (c.list)
            module = openModule<TdmBrwTsnLab>();
        else
            module = openModule<TdmEdtTsnLab>();
        const bool speedEdit = c.speedEdit;
        module->OwnerSpeedEditing = [speedEdit] { return speedEdit; };
        TableDataSet& s = *module->tNmk24;
        ASSERT_TRUE(s.locate({QStringLiteral("PRVID")}, {QStringLiteral("      1")}));
        s.edit();
        s.field(QStringLiteral("STATUS")).setValue(QStringLiteral("2"));
        s.field(QStringLiteral("MERKET")).setValue(QString::fromLatin1(c.what).left(12));
        s.post();
        EXPECT_EQ(columnOf("NMK24", "STATUS"), std::vector<std::string>{c.status});
    }
}

// ---------------------------------------------------------------- delete

TEST_F(SampleModule, ASampleWithAnalysesIsDeletedOnlyWithThemWhenTheUserSaysSo)
{
    appendTo("NMK24", {{{"PRVID", "      1"}, {"AAR", "26"}, {"JRNLNR", "   1"}},
                       {{"PRVID", "      2"}, {"AAR", "26"}, {"JRNLNR", "   2"}}});
    appendTo("NMK241", {{{"USID", "      1"}, {"PRVID", "      1"}, {"ANALYSE", "     11"}},
                        {{"USID", "      2"}, {"PRVID", "      1"}, {"ANALYSE", "     12"}},
                        {{"USID", "      3"}, {"PRVID", "      2"}, {"ANALYSE", "     11"}}});
    const QString question =
        QStringLiteral("Alle analysene må slettes før du kan slette prøven. Vil du slette analysene?");
    zv::sys::TestDialogs dialogs;
    auto module = openModule<TdmEdtTsnLab>();
    TableDataSet& s = *module->tNmk24;
    ASSERT_TRUE(s.findKey(QStringLiteral("      1"), true));

    dialogs.answer(DialogButton::No);
    EXPECT_THROW(s.deleteRecord(), zv::db::Abort);
    EXPECT_EQ(columnOf("NMK24", "PRVID").size(), 2u);
    EXPECT_EQ(columnOf("NMK241", "USID").size(), 3u);
    ASSERT_EQ(dialogs.shown().size(), 1u) << dialogs.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(dialogs.shown()[0].message.caption, QStringLiteral("Slette")) << dialogs.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(dialogs.shown()[0].message.preselected, DialogButton::No);

    // An analysis another workstation holds keeps the sample.
    TableDataSet elsewhere;
    elsewhere.setDatabaseName(dataDir);
    elsewhere.setTableName(QStringLiteral("NMK241.DBF"));
    elsewhere.open();
    ASSERT_TRUE(elsewhere.lockRecord(2));
    dialogs.answer(DialogButton::Yes);
    ASSERT_TRUE(s.findKey(QStringLiteral("      1"), true));
    EXPECT_THROW(s.deleteRecord(), zv::db::Abort);
    EXPECT_EQ(columnOf("NMK24", "PRVID").size(), 2u);
    EXPECT_TRUE(dialogs.texts().back().startsWith(QStringLiteral("Analysene ble ikke slettet")));
    elsewhere.unlockRecord(2);

    dialogs.answer(DialogButton::Yes);
    ASSERT_TRUE(s.findKey(QStringLiteral("      1"), true));
    s.deleteRecord();
    EXPECT_EQ(columnOf("NMK24", "PRVID"), std::vector<std::string>{"2"});
    EXPECT_EQ(columnOf("NMK241", "PRVID"), std::vector<std::string>{"2"});
    EXPECT_EQ(dialogs.texts().back(), question);
}

// ---------------------------------------------------------------- texts

TEST_F(SampleModule, TheLaboratorysOwnViewAndTheCustomerOfAKind)
{
    appendTo("NMKK51", {{{"LABID", "MAT"}, {"FRAID", "    77"}, {"NAVN", "KRØDEREN CAMP"}, {"NAVN2", "AS"},
                         {"ADRESSE", "Sjøveien 2"}, {"POSTNR", "3536"}}});
    appendTo("NMKK50", {{{"LABID", "MAT"}, {"FRAID", "     9"}, {"KODE", "DW"}, {"TEKST", "Drinking water"}}});
    appendTo("NMK24", {{{"PRVID", "      1"}, {"LABID", "MAT"}, {"ORG_VIRID", "    77"}, {"ORG_MATID", "     9"}},
                       {{"PRVID", "      2"}, {"LABID", "EGEN"}}});
    zv::sys::TestDialogs dialogs;
    openLookup();
    auto module = openModule<TdmEdtTsnLab>();
    ASSERT_TRUE(module->tNmk24->findKey(QStringLiteral("      1"), true));
    QString text;
    module->LabOriginText(text);
    EXPECT_EQ(text, QStringLiteral("Adressat på lab: \rKRØDEREN CAMP AS\rSjøveien 2\r3536\r\r"
                                   "Materiale på lab: \rDW Drinking water"));
    ASSERT_TRUE(module->tNmk24->findKey(QStringLiteral("      2"), true));
    module->LabOriginText(text);
    EXPECT_EQ(text, QString());

    const struct {
        int kind;
        const char* id;
    } customers[] = {{skMhv, "0100200"}, {skTilsyn, " "}, {skOppdrag, " "}};
    for (const auto& c : customers) {
        QString id;
        module->CustomerOfKind(c.kind, id);
        EXPECT_EQ(id, QString::fromLatin1(c.id)) << c.kind;
    }
}

// ---------------------------------------------------------------- several samples

TEST_F(SampleModule, ChangesOfSeveralSamplesLeaveThoseAnotherWorkstationHoldsAndNameThem)
{
    appendTo("NMK24", {{{"PRVID", "      1"}, {"AAR", "26"}, {"JRNLNR", "   1"}, {"PRONR", "  1"}, {"STATUS", "2"}},
                       {{"PRVID", "      2"}, {"AAR", "26"}, {"JRNLNR", "   1"}, {"PRONR", "  2"}, {"STATUS", "2"}},
                       {{"PRVID", "      3"}, {"AAR", "26"}, {"JRNLNR", "   2"}, {"PRONR", "  1"}, {"STATUS", "2"}}});
    zv::sys::TestDialogs dialogs;
    openLookup();
    auto list = openModule<TdmBrwTsnLab>();
    TableDataSet elsewhere;
    elsewhere.setDatabaseName(dataDir);
    elsewhere.setTableName(QStringLiteral("NMK24.DBF"));
    elsewhere.open();
    ASSERT_TRUE(elsewhere.lockRecord(2));

    const TSampleChange read = list->MarkRead({1, 2, 3});
    EXPECT_EQ(read.Changed, 2);
    EXPECT_EQ(read.Skipped, QStringList{QStringLiteral("26/   1-  2")});
    EXPECT_EQ(SkippedSamplesText(read),
              QStringLiteral("Disse prøvene ble ikke endret fordi en annen bruker holder dem:\r26/   1-  2"));
    EXPECT_EQ(columnOf("NMK24", "STATUS"), (std::vector<std::string>{"3", "2", "3"}));
    EXPECT_EQ(columnOf("NMK24", "VURDAV"), (std::vector<std::string>{"KBH", "", "KBH"}));
    EXPECT_EQ(columnOf("NMK24", "LEST"), (std::vector<std::string>{"20260506", "", "20260506"}));
    elsewhere.unlockRecord(2);

    const TSampleChange kind = list->DefineKind({1, 3}, skMhv);
    EXPECT_EQ(kind.Changed, 2);
    EXPECT_EQ(columnOf("NMK24", "TYPE"), (std::vector<std::string>{"3", "", "3"}));
    EXPECT_EQ(columnOf("NMK24", "KUNDEID"), (std::vector<std::string>{"0100200", "", "0100200"}));

    list->UnlockForImport({1});
    EXPECT_EQ(columnOf("NMK24", "STATUS"), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(columnOf("NMK24", "VURDAV"), (std::vector<std::string>{"", "", "KBH"}));
    EXPECT_EQ(columnOf("NMK24", "LEST"), (std::vector<std::string>{"", "", "20260506"}));

    // A whole series gets the assessment; the one held is reported at once.
    TSampleAssessment a;
    a.V = {QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2")};
    a.Vedtak = QStringLiteral("J");
    a.Vurdav = QStringLiteral("OLS");
    a.Type = QStringLiteral("2");
    ASSERT_TRUE(elsewhere.lockRecord(1));
    const TSampleChange series = list->CopyAssessmentToSeries(QStringLiteral("26   1"), a, true);
    EXPECT_EQ(series.Changed, 1);
    EXPECT_EQ(dialogs.texts().back(), QStringLiteral("Kunne ikke låse posten i NMK24!"));
    EXPECT_EQ(columnOf("NMK24", "V2"), (std::vector<std::string>{"", "3", ""}));
    EXPECT_EQ(columnOf("NMK24", "VEDTAK"), (std::vector<std::string>{"", "J", ""}));
    EXPECT_EQ(columnOf("NMK24", "STATUS"), (std::vector<std::string>{"1", "3", "3"}));
}

} // namespace
