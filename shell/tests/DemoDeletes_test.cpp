// Deletes on the demo folder, as a user makes them in the record windows: a
// record that other rows still name stays (the delete check names the table),
// and a deleted record's key is never given to the next new record, which
// would take over its rows and its change history.
#include "DemoProgram.h"

#include "archive/zvBrwArkivMain.h"
#include "archive/zvEdtArkiv.h"
#include "laboratory/zvBrwTsnLab.h"
#include "laboratory/zvEdtTsnLab.h"
#include "registers/frmBrwMhvMain.h"
#include "registers/frmBrwUnderenheter.h"
#include "registers/frmEdtUnderenhet.h"
#include "registers/frmEdtMhvMain.h"
#include "registers/zvBrowseAdrMain.h"
#include "registers/zvEditAdrMain.h"

#include "db/TableDataSet.h"
#include "framework/ListTabs.h"
#include "testsupport/AppendStored.h"
#include "framework/VlxEdit.h"

#include <QLabel>

namespace {

using zv::test::StoredRecord;

class DemoDeletes : public zv::test::DemoProgram {
protected:
    // A new addressee typed in the record window of the addressee list and
    // saved; its VIRID as stored.
    QString newAddressee(TfrmBrowseAdrMain* list, const QString& rekv, const QString& navn)
    {
        auto* form = openRecordWindow<TfrmAdrEditMain>(list, true);
        if (!form) return QString();
        typeInto(form, "dbeKode", rekv);
        typeInto(form, "dbeNavn", navn);
        EXPECT_TRUE(save(form)) << shownTexts().toStdString();
        const QString virid = form->EditTable()->field(QStringLiteral("VIRID")).asString();
        form->close();
        return virid;
    }

    // A new inspection of the addressee REKV, typed in the record window of
    // the "Befaring" list and saved; its TSNID as stored.
    QString newInspection(TfrmBrwMhvMain* list, const QString& rekv)
    {
        auto* form = openRecordWindow<TfrmEdtMhvMain>(list, true);
        if (!form) return {};
        typeInto(form, "edAdressat", rekv);
        auto* kind = form->findChild<TDBVlxComboBox*>(QStringLiteral("dbcGjelder"));
        kind->setCurrentIndex(kind->findText(QStringLiteral("Befaring")));
        emit kind->activated(kind->currentIndex());
        typeInto(form, "dbkalTilsynsDato", QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
        typeInto(form, "edSaksbeh", QStringLiteral("adm"));
        EXPECT_TRUE(save(form)) << shownTexts().toStdString();
        const QString tsnid = form->EditTable()->field(QStringLiteral("TSNID")).asString();
        form->close();
        return tsnid;
    }
};

TEST_F(DemoDeletes, AnInspectionWithSamplesStaysAndItsNumberIsNeverGivenAgain)
{
    logIn();
    click("acBefaring");
    auto* list = shownList<TfrmBrwMhvMain>();
    ASSERT_NE(list, nullptr);

    // The newest inspection, with a sample taken at it on its tab "Prøver".
    const QString withSample = newInspection(list, QStringLiteral("100111"));
    ASSERT_EQ(withSample.size(), 7);
    goTo(list, "TSNID", withSample);
    list->Tabs()->Arm();
    list->Tabs()->ShowTab(QStringLiteral("Prøver"));
    auto* samples = qobject_cast<TfrmBrwTsnLab*>(list->Tabs()->List(QStringLiteral("Prøver")));
    ASSERT_NE(samples, nullptr);
    auto* sample = openRecordWindow<TfrmEdtTsnLab>(samples, true);
    ASSERT_NE(sample, nullptr);
    auto* material = sample->findChild<TVlxComboBox*>(QStringLiteral("cbMateriale"));
    const int pool = material->findText(QStringLiteral("Badevann"), Qt::MatchStartsWith);
    ASSERT_GE(pool, 0);
    material->setCurrentIndex(pool);
    emit material->activated(pool);
    ASSERT_TRUE(save(sample)) << shownTexts().toStdString();
    sample->close();
    EXPECT_EQ(stored(QStringLiteral("NMK24"), [&](const StoredRecord& r) { return r.value("LINKID") == withSample; })
                  .size(),
              1);

    // It stays, and the table that names it is named.
    auto* form = openRecordWindow<TfrmEdtMhvMain>(list, false);
    ASSERT_NE(form, nullptr);
    deleteRecord(form);
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("refererer til data i NMK24.DBF"))) << shownTexts().toStdString();
    EXPECT_EQ(stored(QStringLiteral("NMKMHT"), [&](const StoredRecord& r) { return r.value("TSNID") == withSample; })
                  .size(),
              1);
    form->close();

    // The newest inspection without rows, deleted: the next one gets a
    // number of its own, with no change history and no samples.
    dialogs->clear();
    const QString first = newInspection(list, QStringLiteral("SE0501"));
    ASSERT_EQ(first.size(), 7);
    goTo(list, "TSNID", first);
    form = openRecordWindow<TfrmEdtMhvMain>(list, false);
    ASSERT_NE(form, nullptr);
    deleteRecord(form);
    form->close();
    EXPECT_TRUE(stored(QStringLiteral("NMKMHT"), [&](const StoredRecord& r) { return r.value("TSNID") == first; })
                    .isEmpty());
    const QString second = newInspection(list, QStringLiteral("SE0501"));
    EXPECT_EQ(second, QString::number(first.trimmed().toInt() + 1).rightJustified(7));
    goTo(list, "TSNID", second);
    form = openRecordWindow<TfrmEdtMhvMain>(list, false);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("pnlAuditText"))->text(), QStringLiteral("Uendret"));
}

// A parent addressee is not deleted while others are attached to it, nor an
// addressee with sub-units or inspections; the table that still names it is
// named to the user, and every row keeps pointing at a stored addressee.
TEST_F(DemoDeletes, AnAddresseeThatOthersStillNameStays)
{
    logIn();
    click("acAdr");
    auto* list = shownList<TfrmBrowseAdrMain>();
    ASSERT_NE(list, nullptr);
    const struct {
        const char* rekv;
        const char* table;
    } cases[] = {
        {"SE0501", "NMKADR.DBF"},   // Restaurant Fossen: its party room is attached to it
        {"HO0501", "NMKADR.DBF"},   // attached addressee and a sub-unit
        {"SK0502", "NMKADR.DBF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rekv);
        dialogs->clear();
        const QString rekv = QString::fromLatin1(c.rekv);
        goTo(list, "REKV", rekv);
        auto* form = openRecordWindow<TfrmAdrEditMain>(list, false);
        ASSERT_NE(form, nullptr);
        deleteRecord(form);
        EXPECT_TRUE(shownTexts().contains(QStringLiteral("refererer til data i ") + QString::fromLatin1(c.table)))
            << shownTexts().toStdString();
        EXPECT_EQ(storedWhere(QStringLiteral("NMKADR"), QStringLiteral("REKV"), rekv).value("REKV"), rekv);
        form->close();
    }
    // Every attached addressee's parent is on file.
    for (const StoredRecord& r : stored(QStringLiteral("NMKADR"), [](const StoredRecord& a) {
             return !a.value(QStringLiteral("TILKNYTTET")).trimmed().isEmpty();
         }))
        EXPECT_EQ(stored(QStringLiteral("NMKADR"),
                         [&](const StoredRecord& p) { return p.value("REKV") == r.value("TILKNYTTET"); })
                      .size(),
                  1)
            << r.value("REKV").toStdString();
}

// An addressee's contact persons and contact log hang on its code: while
// one of them is on file the addressee stays (the refusal names the table),
// so a new addressee given the code never shows them as its own. Once they
// are gone, the addressee goes.
TEST_F(DemoDeletes, AnAddresseeStaysWhileItsContactPersonsOrContactLogNameIt)
{
    logIn();
    click("acAdr");
    auto* list = shownList<TfrmBrowseAdrMain>();
    ASSERT_NE(list, nullptr);
    const struct {
        const char* rekv;
        const char* table;
        std::map<std::string, QString> row;
    } cases[] = {
        {"ÆØÅ001", "NMK54", {{"INITIAL", QStringLiteral("ZZK")}, {"NAVN", QStringLiteral("Kontakt ZZ")}}},
        {"ÆØÅ002", "NMK10", {{"NR", QStringLiteral("0001")}, {"KONTAKT", QStringLiteral("Første samtale")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rekv);
        const QString rekv = QString::fromUtf8(c.rekv);
        ASSERT_EQ(newAddressee(list, rekv, QStringLiteral("Kafé Kontakt")).size(), 7);
        std::map<std::string, QString> row = c.row;
        row["REKV"] = rekv;
        ASSERT_TRUE(zv::test::AppendStored(demo->path(), c.table, row));
        const auto naming = [&] {
            return stored(QString::fromLatin1(c.table), [&](const StoredRecord& r) { return r.value("REKV") == rekv; });
        };
        ASSERT_EQ(naming().size(), 1);

        dialogs->clear();
        goTo(list, "REKV", rekv);
        auto* form = openRecordWindow<TfrmAdrEditMain>(list, false);
        ASSERT_NE(form, nullptr);
        deleteRecord(form);
        EXPECT_TRUE(shownTexts().contains(QStringLiteral("refererer til data i ") + QLatin1String(c.table) + QStringLiteral(".DBF")))
            << shownTexts().toStdString();
        EXPECT_EQ(storedWhere(QStringLiteral("NMKADR"), QStringLiteral("REKV"), rekv).value("REKV"), rekv);
        EXPECT_EQ(naming().size(), 1);
        form->close();

        // Its row removed (as its own window removes it), the addressee goes.
        zv::db::TableDataSet t;
        t.setDatabaseName(demo->path());
        t.setTableName(QString::fromLatin1(c.table) + QStringLiteral(".DBF"));
        t.setOemTranslate(true);
        t.open();
        for (t.first(); !t.eof();)
            if (t.field(QStringLiteral("REKV")).asString() == rekv) t.deleteRecord();
            else t.next();
        t.close();
        dialogs->clear();
        goTo(list, "REKV", rekv);
        form = openRecordWindow<TfrmAdrEditMain>(list, false);
        ASSERT_NE(form, nullptr);
        deleteRecord(form);
        form->close();
        EXPECT_TRUE(stored(QStringLiteral("NMKADR"), [&](const StoredRecord& r) { return r.value("REKV") == rekv; }).isEmpty())
            << shownTexts().toStdString();
    }
}

// A sub-unit's status rows hang on its id: while one is on file the
// sub-unit stays, the refusal names the status table, and both rows are
// still in the files.
TEST_F(DemoDeletes, ASubUnitStaysWhileItsStatusRowsNameIt)
{
    const QString rekv = QStringLiteral("HO0501");
    logIn();
    auto* units = addresseeTab<TfrmBrwUnderenheter>(rekv, QStringLiteral("Underenheter"));
    ASSERT_NE(units, nullptr);
    ASSERT_GE(units->ListTable()->recordCount(), 1);
    const QString uehid = units->ListTable()->field(QStringLiteral("UEHID")).asString();
    ASSERT_EQ(uehid.trimmed().isEmpty(), false);
    ASSERT_TRUE(zv::test::AppendStored(demo->path(), "NMK12",
                                       {{"REKV", rekv}, {"UEHID", uehid}, {"STATUS", QStringLiteral("G")}, {"SAKSBEH", QStringLiteral("KBH")}}));
    const auto count = [&](const char* table) {
        return stored(QString::fromLatin1(table), [&](const StoredRecord& r) { return r.value("UEHID") == uehid; }).size();
    };
    ASSERT_EQ(count("NMK12"), 1);

    dialogs->clear();
    auto* form = openRecordWindow<TfrmEdtUnderenhet>(units, false);
    ASSERT_NE(form, nullptr);
    deleteRecord(form);
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("refererer til data i NMK12.DBF"))) << shownTexts().toStdString();
    form->close();
    EXPECT_EQ(count("NMKUEH"), 1);
    EXPECT_EQ(count("NMK12"), 1);
}

// Two stations on one folder: this one types a trade code into an addressee
// and has not saved yet; the other deletes the code (nothing names it yet).
// "Lagre" is refused with the code and its table named, and the addressee
// keeps the trade it had: no row is stored naming a code that is gone.
TEST_F(DemoDeletes, ACodeDeletedByAnotherStationDuringAnEditIsRefusedAtTheSave)
{
    logIn();
    ASSERT_TRUE(zv::test::AppendStored(demo->path(), "NMK50",
                                       {{"T", QStringLiteral("B")}, {"KODE", QStringLiteral("RACE")}, {"TEKST", QStringLiteral("Racerbane")}}));
    click("acAdr");
    auto* list = shownList<TfrmBrowseAdrMain>();
    ASSERT_NE(list, nullptr);
    const QString rekv = QStringLiteral("SK0502");
    const QString trade = storedWhere(QStringLiteral("NMKADR"), QStringLiteral("REKV"), rekv).value("BRANSJE");
    ASSERT_FALSE(trade.trimmed().isEmpty());
    goTo(list, "REKV", rekv);
    auto* form = openRecordWindow<TfrmAdrEditMain>(list, false);
    ASSERT_NE(form, nullptr);
    typeInto(form, "vxBransje", QStringLiteral("race"));
    ASSERT_EQ(form->EditTable()->field(QStringLiteral("BRANSJE")).asString().trimmed(), QStringLiteral("RACE"))
        << shownTexts().toStdString();

    // The other station deletes the code, with the rules every station keeps.
    {
        zv::db::TableDataSet other;
        other.setDatabaseName(demo->path());
        other.setTableName(QStringLiteral("NMK50.DBF"));
        other.setIndexName(QStringLiteral("NMK50"));
        other.setOemTranslate(true);
        other.open();
        ASSERT_TRUE(other.findKey(QStringLiteral("BRACE  "), true));
        other.deleteRecord();
    }
    QApplication::processEvents();
    ASSERT_TRUE(stored(QStringLiteral("NMK50"), [](const StoredRecord& r) {
                    return r.value("T") == "B" && r.value("KODE").trimmed() == "RACE";
                }).isEmpty());

    dialogs->clear();
    EXPECT_FALSE(save(form));
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("RACE")) && shownTexts().contains(QStringLiteral("NMK50.DBF")))
        << shownTexts().toStdString();
    EXPECT_EQ(storedWhere(QStringLiteral("NMKADR"), QStringLiteral("REKV"), rekv).value("BRANSJE"), trade);
    form->EditTable()->cancel();
    form->close();
}

TEST_F(DemoDeletes, ADeletedAddresseesInternalIdGoesToNoNewAddressee)
{
    logIn();
    click("acAdr");
    auto* list = shownList<TfrmBrowseAdrMain>();
    ASSERT_NE(list, nullptr);
    const auto create = [&](const QString& rekv, const QString& navn) { return newAddressee(list, rekv, navn); };
    const QString first = create(QStringLiteral("SE0590"), QStringLiteral("Kafé Nyåpnet"));
    ASSERT_EQ(first.size(), 7);
    goTo(list, "REKV", QStringLiteral("SE0590"));
    auto* form = openRecordWindow<TfrmAdrEditMain>(list, false);
    ASSERT_NE(form, nullptr);
    deleteRecord(form);
    form->close();
    EXPECT_TRUE(stored(QStringLiteral("NMKADR"), [](const StoredRecord& r) { return r.value("REKV") == "SE0590"; })
                    .isEmpty());
    const QString second = create(QStringLiteral("SE0591"), QStringLiteral("Kafé Gjenåpnet"));
    EXPECT_EQ(second, QString::number(first.trimmed().toInt() + 1).rightJustified(7));
}

// The last card of the journal may be deleted; the next card gets the next
// number, not the deleted card's. A card that still has copy recipients
// stays.
TEST_F(DemoDeletes, TheLastCardsJournalNumberIsNotGivenToTheNextCard)
{
    logIn();
    click("acArkiv");
    auto* journal = shownList<TfrmBrwArkivMain>();
    ASSERT_NE(journal, nullptr);
    auto newCard = [&](const QString& title) {
        auto* card = openRecordWindow<TfrmEdtArkiv>(journal, true);
        if (!card) return QString();
        typeInto(card, "edTilFra", QStringLiteral("SE0501"));
        typeInto(card, "edOverskrift", title);
        EXPECT_TRUE(save(card)) << shownTexts().toStdString();
        const QString number = card->EditTable()->field(QStringLiteral("AAR")).asString() + QLatin1Char('/')
                               + card->EditTable()->field(QStringLiteral("JRNLNR")).asString();
        card->close();
        return number;
    };
    const QString first = newCard(QStringLiteral("Søknad om serveringsbevilling"));
    ASSERT_FALSE(first.isEmpty());
    journal->ListTable()->last();
    auto* card = openRecordWindow<TfrmEdtArkiv>(journal, false);
    ASSERT_NE(card, nullptr);
    deleteRecord(card);
    // The window goes on to the journal's previous card, the demo's newest
    // inspection report, whose document is not handled yet: closing asks.
    dialogs->answer(zv::sys::DialogButton::No);
    card->close();
    EXPECT_EQ(dialogs->texts().last(), QStringLiteral("Vil du endre status til Behandlet?"));
    const QString second = newCard(QStringLiteral("Søknad om skjenkebevilling"));
    EXPECT_NE(second, first);
    EXPECT_EQ(second.section(QLatin1Char('/'), 1).toInt(), first.section(QLatin1Char('/'), 1).toInt() + 1);
}

} // namespace
