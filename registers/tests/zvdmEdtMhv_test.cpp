// The inspection modules: keys under the semaphore, the delete check, the
// sub-units of the inspected addressee and the list's columns.
#include "MhvFixture.h"

#include "core/tests/Workstations.h"

#include "registers/zvdmBrwMhvTsn.h"
#include "registers/zvdmEdtMhv.h"

#include "sys/testing/TestDialogs.h"

#include <set>

using zv::sys::DialogButton;
using zv::sys::TestDialogs;

namespace {

// Before each test: a practice and three inspections, keys 11, 12 and 9, two of them for addressee
// 0100105; the lookup module is opened last.
class Inspections : public zv::mhvtest::MhvTest {
protected:
    void SetUp() override
    {
        MhvTest::SetUp();
        addPractice();
        // Key 9 is the last row, so the next key expected below, 13, follows the highest key and
        // not the last row written.
        appendRows("NMKMHT", {{{"TSNID", "     11"}, {"VIRID", "0100105"}, {"TSNDATO", "20260105"}, {"GJELDER", "B"},
                               {"SAKSBEH", "KBH"}, {"OMRADE", "Produksjonslokaler"}},
                              {{"TSNID", "     12"}, {"VIRID", "0100112"}, {"TSNDATO", "20260210"}, {"GJELDER", "A"},
                               {"SAKSBEH", "OLS"}},
                              {{"TSNID", "      9"}, {"VIRID", "0100105"}, {"TSNDATO", "20251120"}, {"GJELDER", "M"},
                               {"SAKSBEH", "KBH"}}});
        openLookup();
    }

    // Sets the addressee, a fixed date, GJELDER and SAKSBEH; TSNID is left unset for the module to
    // give on post.
    static void fillInspection(zv::db::TableDataSet& mht, const char* virid)
    {
        mht.field(QStringLiteral("VIRID")).setValue(QString::fromLatin1(virid));
        mht.field(QStringLiteral("TSNDATO")).setValue(QDate(2026, 3, 4));
        mht.field(QStringLiteral("GJELDER")).setValue(QStringLiteral("I"));
        mht.field(QStringLiteral("SAKSBEH")).setValue(QStringLiteral("KBH"));
    }
};

TEST_F(Inspections, ANewInspectionAndANewDocumentRowTakeTheNextKeyUnderTheSemaphore)
{
    TestDialogs dialogs;
    TdmEdtMhv dm;
    dm.DoCreate();
    dm.tNMkMht->append();
    fillInspection(*dm.tNMkMht, "0100120");
    dm.tNMkMht->post();
    // Highest key 12 plus one gives 13, right-aligned in seven characters like the stored keys,
    // and the semaphore is free again once the post returns.
    EXPECT_EQ(dm.tNMkMht->field(QStringLiteral("TSNID")).asString(), QStringLiteral("     13"));
    EXPECT_FALSE(dm.Semaphore().Locked());

    // An edited inspection keeps its key.
    dm.tNMkMht->edit();
    dm.tNMkMht->field(QStringLiteral("OMRADE")).setValue(QStringLiteral("Lager"));
    dm.tNMkMht->post();
    // Still four rows in file order with the new one last: the edit took no new key.
    EXPECT_EQ(column("NMKMHT", "TSNID"), (std::vector<std::string>{"     11", "     12", "      9", "     13"}));

    // NMKMHR is empty in the fixture, so the first document row gets key 1 from the same
    // semaphore, which again ends released.
    dm.tNMkMhr->append();
    dm.tNMkMhr->field(QStringLiteral("TSNID")).setValue(QStringLiteral("     13"));
    dm.tNMkMhr->post();
    EXPECT_EQ(column("NMKMHR", "RAPID"), std::vector<std::string>{"      1"});
    EXPECT_FALSE(dm.Semaphore().Locked());
}

TEST_F(Inspections, ASemaphoreTheUserGivesUpLeavesTheInspectionUnsavedWithoutAWord)
{
    TdmEdtMhv dm;
    dm.DoCreate();
    // The semaphore is taken before the dialogs are installed, so the only text recorded is the
    // retry question the post asks.
    holdSemaphoreElsewhere();
    TestDialogs dialogs;
    dialogs.answer(DialogButton::No);   // "Prøve igjen?" of the semaphore
    dm.tNMkMht->append();
    fillInspection(*dm.tNMkMht, "0100120");
    // Answering No aborts the post; the single recorded text shows that no further message follows
    // the abort.
    EXPECT_THROW(dm.tNMkMht->post(), zv::db::Abort);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Posten er opptatt av en annen bruker\rPrøve igjen?")});
    // The record stays in insert mode, so what the user typed is kept; cancel drops it and the
    // file still holds its three rows.
    EXPECT_TRUE(dm.tNMkMht->editing());
    dm.tNMkMht->cancel();
    EXPECT_EQ(column("NMKMHT", "TSNID").size(), 3u);
}

TEST_F(Inspections, AnInspectionWithFindingsOrdersOrDocumentsIsNotDeleted)
{
    // Each table that refers to an inspection through TSNID, paired with its own key field.
    const struct {
        const char* table;
        const char* key;
    } dependants[] = {{"NMKMHD", "MHDID"}, {"NMKMHP", "PLGID"}, {"NMKMHR", "RAPID"}};
    for (const auto& d : dependants) {
        SCOPED_TRACE(d.table);
        // One row pointing at inspection 11 is enough to block its deletion.
        appendRows(d.table, {{{d.key, "      1"}, {"TSNID", "     11"}}});
        TdmEdtMhv dm;
        dm.DoCreate();
        ASSERT_TRUE(dm.tNMkMht->findKey(QStringLiteral("     11"), true));
        TestDialogs dialogs;
        // The refusal names the dependant's file in its message and leaves all three inspections
        // in place.
        EXPECT_THROW(dm.tNMkMht->deleteRecord(), zv::db::Abort);
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Du kan ikke slette denne posten fordi den refererer til data i ")
                                               + QString::fromLatin1(d.table) + QStringLiteral(".DBF!")});
        EXPECT_EQ(column("NMKMHT", "TSNID").size(), 3u);
        // The dependant goes, so the next case sees only its own.
        auto cursor = xb::Cursor::open(dataFile(std::string(d.table) + ".DBF"));
        ASSERT_TRUE(cursor->first());
        cursor->setDeleted(cursor->recno(), true);
    }
    // Without dependants the inspection goes.
    TdmEdtMhv dm;
    dm.DoCreate();
    ASSERT_TRUE(dm.tNMkMht->findKey(QStringLiteral("     11"), true));
    // With all three dependants marked deleted, the delete goes through and 12 and 9 remain in
    // file order.
    dm.tNMkMht->deleteRecord();
    EXPECT_EQ(column("NMKMHT", "TSNID"), (std::vector<std::string>{"     12", "      9"}));
}

TEST_F(Inspections, TheSubUnitsOfferedAreThoseOfTheInspectedAddressee)
{
    appendRows("NMKUEH", {{{"UEHID", "      1"}, {"VIRID", "0100105"}, {"NAVN", "Bakeriet, utsalg"}, {"BRANSJE", "BAKE"}},
                          {{"UEHID", "      2"}, {"VIRID", "0100112"}, {"NAVN", "Pizzeria, kjøkken"}, {"BRANSJE", "SERV"}},
                          {{"UEHID", "      3"}, {"VIRID", "0100105"}, {"NAVN", "Bakeriet, kafé"}, {"BRANSJE", "SERV"}},
                          {{"UEHID", "      4"}, {"VIRID", "0100105"}, {"NAVN", "Bakeriet, lager"}}});
    TdmEdtMhv dm;
    dm.DoCreate();
    // Walks the sub-unit dataset from the top and collects pairs of trimmed name and branch text.
    // It is called again after each move, because the dataset follows the current inspection.
    auto units = [&] {
        std::vector<std::pair<QString, QString>> out;
        for (dm.tNMkueh->first(); !dm.tNMkueh->eof(); dm.tNMkueh->next())
            out.emplace_back(dm.tNMkueh->field(QStringLiteral("NAVN")).asString().trimmed(),
                             dm.tNMkueh->field(QStringLiteral("BranText")).asString());
        return out;
    };
    ASSERT_TRUE(dm.tNMkMht->findKey(QStringLiteral("     11"), true));
    // Only units of addressee 0100105 appear. The unit without BRANSJE comes first with an empty
    // text, then BAKE as "Bakerier" and SERV as "Serveringssteder", so the order is not UEHID
    // order.
    EXPECT_EQ(units(), (std::vector<std::pair<QString, QString>>{{"Bakeriet, lager", ""},
                                                                 {"Bakeriet, utsalg", "Bakerier"},
                                                                 {"Bakeriet, kafé", "Serveringssteder"}}));
    ASSERT_TRUE(dm.tNMkMht->findKey(QStringLiteral("     12"), true));
    EXPECT_EQ(units(), (std::vector<std::pair<QString, QString>>{{"Pizzeria, kjøkken", "Serveringssteder"}}));
    // A new inspection has no addressee yet, and so no sub-units; the window
    // lets them follow the addressee the user picks.
    dm.tNMkMht->append();
    EXPECT_TRUE(units().empty());
    dm.ScopeSubUnits(QStringLiteral("0100112"));
    EXPECT_EQ(units().size(), 1u);
    dm.tNMkMht->cancel();
}

TEST_F(Inspections, TheListShowsTheAddresseeAndTheKindUnderItsOwnTextsFromTheNewestInspection)
{
    TdmBrwMhvTsn dm;
    dm.DoCreate();
    zv::db::TableDataSet& mht = *dm.tNMkMht;
    // The list opens on key 12, the row with the newest TSNDATO.
    EXPECT_EQ(mht.field(QStringLiteral("TSNID")).asString(), QStringLiteral("     12"));
    struct Row {
        QString tsnid, rekv, navn, gjelder, virid;
    };
    // REKV shows VIRID without its leading zero. GJELDER "B" reads "Befaring", "M" reads "Møte"
    // and "A" has no text. VIRID shows the addressee's name and department, left untrimmed for the
    // pizzeria.
    const Row rows[] = {{"     11", "100105", "Bakeriet på Torget AS", "Befaring", "Bakeriet på Torget AS avd. Hønefoss"},
                        {"     12", "100112", "Pizzeria Roma", "", "Pizzeria Roma "},
                        {"      9", "100105", "Bakeriet på Torget AS", "Møte", "Bakeriet på Torget AS avd. Hønefoss"}};
    for (const Row& r : rows) {
        ASSERT_TRUE(mht.findKey(r.tsnid, true));
        EXPECT_EQ(mht.field(QStringLiteral("REKV")).displayText(), r.rekv);
        EXPECT_EQ(mht.field(QStringLiteral("NAVN")).displayText(), r.navn);
        EXPECT_EQ(mht.field(QStringLiteral("GJELDER")).displayText(), r.gjelder);
        EXPECT_EQ(mht.field(QStringLiteral("VIRID")).displayText(), r.virid);
    }
    QStringList shown;
    // Labels of the visible fields in field order; TSNID and VIRID are read above but are not
    // among the seven shown.
    for (int i = 0; i < mht.fieldCount(); ++i)
        if (mht.fieldAt(i)->visible()) shown << mht.fieldAt(i)->displayLabel();
    EXPECT_EQ(shown, (QStringList{"Rekv", "Navn", "Gjelder", "Dato", "Område", "Saksbeh", "Prosjekt"}));
}

// The number of inspections each workstation posts; the final checks derive their counts from it.
constexpr int kInspectionsPerStation = 200;

// One workstation's run: inspections created one after the other, as the
// record window saves them.
int CreateInspections(const char* virid)
{
    dmLookup = nullptr;   // the parent's; this process has none
    TdmEdtMhv dm;
    dm.DoCreate();
    for (int i = 0; i < kInspectionsPerStation; ++i) {
        dm.tNMkMht->append();
        dm.tNMkMht->field(QStringLiteral("VIRID")).setValue(QString::fromLatin1(virid));
        dm.tNMkMht->field(QStringLiteral("TSNDATO")).setValue(QDate(2026, 3, 4));
        dm.tNMkMht->field(QStringLiteral("GJELDER")).setValue(QStringLiteral("B"));
        dm.tNMkMht->field(QStringLiteral("SAKSBEH")).setValue(QStringLiteral("KBH"));
        dm.tNMkMht->post();
    }
    // Exit value 2 flags a semaphore still held after the last post; otherwise the run returns 0.
    return dm.Semaphore().Locked() ? 2 : 0;
}

TEST_F(Inspections, TwoWorkstationsCreatingInspectionsAtOnceNeverShareAnId)
{
    zv::testing::RunAsWorkstations(
        {[] { return CreateInspections("0100105"); }, [] { return CreateInspections("0100112"); }});

    // With 200 per station: 3 + 400 = 403 rows, all keys distinct, the highest 12 + 400 = 412, and
    // 201 rows for 0100112 (the fixture's key 12 plus the second station's). The index check must
    // report no problems.
    const std::vector<std::string> ids = column("NMKMHT", "TSNID");
    const std::vector<std::string> virids = column("NMKMHT", "VIRID");
    ASSERT_EQ(ids.size(), 3u + 2u * kInspectionsPerStation);
    const std::set<std::string> distinct(ids.begin(), ids.end());
    EXPECT_EQ(distinct.size(), ids.size());
    EXPECT_EQ(*distinct.rbegin(), "    412");
    EXPECT_EQ(std::count(virids.begin(), virids.end(), "0100112"), kInspectionsPerStation + 1);
    EXPECT_TRUE(xb::Cursor::open(dataFile("NMKMHT.DBF"))->checkIndexes().empty());
}

} // namespace
