// The addressee record's data module: new addressees, the internal id under
// the semaphore, the active rule at every save, the end of activity, the
// delete check and the look-ups of the record window.
#include "AdrFixture.h"

#include "registers/zvdmEdtAdrMain.h"

#include "sys/testing/TestDialogs.h"

#include <memory>

using zv::db::TableDataSet;
using zv::sys::DialogButton;
using zv::sys::TestDialogs;

namespace {

class AdrRecord : public zv::adrtest::AdrTest {
protected:
    void SetUp() override
    {
        AdrTest::SetUp();
        addAddressees();
        addLoggedInUser();
        openLookup();
    }

    std::unique_ptr<TDmEdtAdrMain> openModule()
    {
        auto m = std::make_unique<TDmEdtAdrMain>();
        m->DoCreate();
        return m;
    }

    static QString text(const TableDataSet& t, const char* field)
    {
        return t.field(QString::fromLatin1(field)).asString();
    }

    // A new addressee saved through the module; its record number.
    static uint32_t saveNew(TDmEdtAdrMain& m, const QString& rekv, const QString& navn)
    {
        m.tNMkadr->append();
        m.tNMkadr->field(QStringLiteral("REKV")).setValue(rekv);
        m.tNMkadr->field(QStringLiteral("NAVN")).setValue(navn);
        m.tNMkadr->post();
        return m.tNMkadr->recNo();
    }

    void gotoRekv(TDmEdtAdrMain& m, const char* rekv)
    {
        ASSERT_TRUE(m.tNMkadr->findKey(QString::fromLatin1(rekv), true)) << rekv;
    }
};

TEST_F(AdrRecord, ANewAddresseeIsActiveWithCategoriesByTheCreateRight)
{
    for (const auto& [rights, kategorier] : {std::pair{uint8_t(0xFF), "1000"}, std::pair{uint8_t(rtRead), "0000"}}) {
        setRights(akMhv, rights);
        auto m = openModule();
        m->tNMkadr->append();
        EXPECT_EQ(text(*m->tNMkadr, "AKTIV"), QStringLiteral("J"));
        EXPECT_EQ(text(*m->tNMkadr, "KATEGORIER").trimmed(), QString::fromLatin1(kategorier));
        m->tNMkadr->cancel();
    }
}

TEST_F(AdrRecord, TheFirstSaveTakesTheNextInternalIdAndLaterSavesKeepIt)
{
    auto first = openModule();
    auto second = openModule();
    saveNew(*first, QStringLiteral("HO0103"), QStringLiteral("Hotell Nord"));
    saveNew(*second, QStringLiteral("HO0104"), QStringLiteral("Hotell Sør"));
    EXPECT_EQ(text(*first->tNMkadr, "VIRID"), QStringLiteral("      6"));
    EXPECT_EQ(text(*second->tNMkadr, "VIRID"), QStringLiteral("      7"));

    first->tNMkadr->edit();
    first->tNMkadr->field(QStringLiteral("NAVN2")).setValue(QStringLiteral("avd. Hønefoss"));
    first->tNMkadr->post();
    EXPECT_EQ(text(*first->tNMkadr, "VIRID"), QStringLiteral("      6"));
}

TEST_F(AdrRecord, ASemaphoreTheUserGivesUpOnAbortsTheSaveSilently)
{
    auto other = openModule();
    ASSERT_TRUE(other->LockSemaphore(true));
    auto m = openModule();
    TestDialogs dialogs;
    dialogs.answer(DialogButton::No);
    const int before = m->tNMkadr->recordCount();
    EXPECT_THROW(saveNew(*m, QStringLiteral("HO0103"), QStringLiteral("Hotell Nord")), zv::db::Abort);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Posten er opptatt av en annen bruker\rPrøve igjen?")});
    EXPECT_TRUE(m->tNMkadr->editing());   // the entries stay for another try
    m->tNMkadr->cancel();
    EXPECT_EQ(m->tNMkadr->recordCount(), before);
    other->LockSemaphore(false);
}

TEST_F(AdrRecord, EverySaveKeepsTheMarkAndTheFlagInStep)
{
    struct Case {
        const char* navn;
        const char* aktiv;
        const char* storedNavn;
        const char* storedAktiv;
    };
    const Case cases[] = {
        {"÷Sundvollen Hotell AS", "J", "Sundvollen Hotell AS", "J"},
        {"Sundvollen Hotell AS", "N", "Sundvollen Hotell AS", "J"},
        {"÷Sundvollen Hotell AS", "N", "÷Sundvollen Hotell AS", "N"},
    };
    auto m = openModule();
    gotoRekv(*m, "HO0101");
    for (const Case& c : cases) {
        m->tNMkadr->edit();
        m->tNMkadr->field(QStringLiteral("NAVN")).setValue(QString::fromUtf8(c.navn));
        m->tNMkadr->field(QStringLiteral("AKTIV")).setValue(QString::fromLatin1(c.aktiv));
        m->tNMkadr->post();
        m->tNMkadr->refresh();
        EXPECT_EQ(text(*m->tNMkadr, "NAVN").trimmed(), QString::fromUtf8(c.storedNavn)) << c.navn << c.aktiv;
        EXPECT_EQ(text(*m->tNMkadr, "AKTIV"), QString::fromLatin1(c.storedAktiv)) << c.navn << c.aktiv;
    }
}

TEST_F(AdrRecord, ABlankNameIsRefusedAndNothingIsWritten)
{
    auto m = openModule();
    TestDialogs dialogs;
    const int before = m->tNMkadr->recordCount();
    EXPECT_THROW(saveNew(*m, QStringLiteral("HO0103"), QStringLiteral("   ")), zv::db::Abort);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Du har blank navn??")});
    m->tNMkadr->cancel();
    EXPECT_EQ(m->tNMkadr->recordCount(), before);
    EXPECT_FALSE(m->Semaphore().Locked());
}

TEST_F(AdrRecord, UntickingAktivOnAnInspectionSiteOffersOpphort)
{
    // KATEGORIER as written by the record window ("1") and by the older bulk
    // update ("J") both make an inspection site.
    struct Case {
        const char* rekv;
        const char* kategorier;
        bool asked;
        DialogButton answer;
        const char* status;   // STATUS afterwards
        int statusRecords;
    };
    const Case cases[] = {
        {"HO0101", "1000", true, DialogButton::Yes, "O", 1},
        {"SE0103", "J000", true, DialogButton::Yes, "O", 1},
        {"VV0701", "1000", true, DialogButton::No, "", 0},
        {"OF0701", "0001", false, DialogButton::None, "", 0},
    };
    auto m = openModule();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rekv);
        TestDialogs dialogs;
        if (c.asked) dialogs.answer(c.answer);
        gotoRekv(*m, c.rekv);
        m->SetEndingActivity(true);
        m->tNMkadr->edit();
        m->tNMkadr->field(QStringLiteral("KATEGORIER")).setValue(QString::fromLatin1(c.kategorier));
        m->tNMkadr->field(QStringLiteral("NAVN")).setValue(QStringLiteral("÷") + text(*m->tNMkadr, "NAVN").trimmed());
        m->tNMkadr->field(QStringLiteral("AKTIV")).setValue(QStringLiteral("N"));
        m->tNMkadr->post();
        EXPECT_FALSE(m->EndingActivity());
        EXPECT_EQ(dialogs.texts().size(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(dialogs.texts().first(),
                      QStringLiteral("Adressaten er ikke lenger \"Aktiv\",\rvil du endre STATUS til OPPHØRT ?"));
        }
        m->tNMkadr->refresh();
        gotoRekv(*m, c.rekv);
        EXPECT_EQ(text(*m->tNMkadr, "STATUS").trimmed(), QString::fromLatin1(c.status));
        m->tNmk12->refresh();
        m->tNmk12->setScope(QString::fromLatin1(c.rekv), QString::fromLatin1(c.rekv));
        EXPECT_EQ(m->tNmk12->recordCount(), c.statusRecords);
        if (c.statusRecords) {
            EXPECT_EQ(text(*m->tNmk12, "STATUS"), QStringLiteral("O"));
            EXPECT_EQ(text(*m->tNmk12, "SISTE"), QStringLiteral("J"));
            EXPECT_EQ(text(*m->tNmk12, "SAKSBEH"), QStringLiteral("ABC"));
            EXPECT_EQ(m->tNmk12->field(QStringLiteral("DATO")).asDate(), QDate::currentDate());
        }
        m->tNmk12->clearScope();
    }
}

TEST_F(AdrRecord, AnAddresseeThatOtherAreasReferToIsNotDeleted)
{
    appendRows("NMK01", {{{"AAR", "26"}, {"JRNLNR", "00012"}, {"REKV", "HO0101"}}});
    auto m = openModule();
    TestDialogs dialogs;
    gotoRekv(*m, "HO0101");
    EXPECT_THROW(m->tNMkadr->deleteRecord(), zv::db::Abort);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Du kan ikke slette denne posten fordi den refererer til data i NMK01.DBF!")});
    gotoRekv(*m, "OF0701");
    m->tNMkadr->deleteRecord();
    EXPECT_FALSE(m->RekvExists(QStringLiteral("OF0701")));
}

TEST_F(AdrRecord, InspectionSiteDataGetsTheAddresseesInternalId)
{
    auto m = openModule();
    gotoRekv(*m, "HO0101");
    m->FindOrAppendMhv();
    ASSERT_EQ(m->tNmkMhv->state(), zv::db::DataSetState::Insert);
    m->tNmkMhv->field(QStringLiteral("GNR")).setValue(QStringLiteral("12"));
    m->tNmkMhv->post();
    m->FindOrAppendMhv();
    EXPECT_EQ(m->tNmkMhv->state(), zv::db::DataSetState::Browse);
    EXPECT_EQ(text(*m->tNmkMhv, "VIRID"), QStringLiteral("      1"));
    EXPECT_EQ(text(*m->tNmkMhv, "GNR").trimmed(), QStringLiteral("12"));
}

TEST_F(AdrRecord, TheWaterWorksFollowTheAddresseeAndItsDeleteIsConfirmed)
{
    appendRows("NMK56", {{{"REKV", "VV0701"}, {"NAVN1", "Tyribakken"}}});
    auto m = openModule();
    gotoRekv(*m, "HO0101");
    EXPECT_TRUE(m->tNMK56->isEmpty());
    gotoRekv(*m, "VV0701");
    ASSERT_FALSE(m->tNMK56->isEmpty());
    EXPECT_EQ(text(*m->tNMK56, "NAVN1").trimmed(), QStringLiteral("Tyribakken"));
    TestDialogs dialogs;
    dialogs.answer(DialogButton::No);
    EXPECT_THROW(m->tNMK56->deleteRecord(), zv::db::Abort);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Er du sikker at du vil slette alle opplysningene til vannverket?")});
    EXPECT_FALSE(m->tNMK56->isEmpty());
}

TEST_F(AdrRecord, TheLookUpsOfTheRecordWindow)
{
    auto m = openModule();
    gotoRekv(*m, "HO0102");
    EXPECT_EQ(m->LastCodeWithPrefix(QStringLiteral("HO01")), QStringLiteral("HO0102"));
    EXPECT_EQ(m->LastCodeWithPrefix(QStringLiteral("HO02")), std::nullopt);
    EXPECT_TRUE(m->RekvExists(QStringLiteral("vv0701")));
    EXPECT_FALSE(m->RekvExists(QStringLiteral("VV07")));
    EXPECT_EQ(m->OtherAddresseeNamed(QStringLiteral("hole KOMMUNE"), QStringLiteral("HO0101")),
              QStringLiteral("OF0701"));
    EXPECT_EQ(m->OtherAddresseeNamed(QStringLiteral("Hole kommune"), QStringLiteral("OF0701")), std::nullopt);
    EXPECT_TRUE(m->HasAttachedAddressees(QStringLiteral("HO0101")));
    EXPECT_FALSE(m->HasAttachedAddressees(QStringLiteral("HO0102")));
    // The edited table never moved.
    EXPECT_EQ(text(*m->tNMkadr, "REKV"), QStringLiteral("HO0102"));
}

} // namespace
