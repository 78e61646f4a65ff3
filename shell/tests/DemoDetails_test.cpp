// Details of the registers on the demo folder, as a user meets them: a
// positive answer gets its mark and norm, an addressee that ends its
// activity gets a status that agrees everywhere, a new addressee is the
// inspection site its boxes show, a new sample is not read until someone
// reads it, the MHV samples stay MHV samples under a search, a case number
// changed by hand is the number typed, and the document area is there (or
// the program says it is not).
#include "DemoProgram.h"

#include "archive/zvBrwArkivMain.h"
#include "archive/zvBrwSak.h"
#include "archive/zvEdtArkiv.h"
#include "archive/zvEdtSak.h"
#include "laboratory/zvBrwTsnLab.h"
#include "laboratory/zvBrwTsnLabAnalyser.h"
#include "laboratory/zvEdtTsnLab.h"
#include "laboratory/zvEdtTsnLabAnalyser.h"
#include "registers/zvBrowseAdrMain.h"
#include "registers/zvEditAdrMain.h"

#include "core/ArchiveDocumentPath.h"
#include "db/TableDataSet.h"
#include "framework/VlxEdit.h"
#include "framework/VxLookUp.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include <algorithm>

namespace {

using zv::db::TableDataSet;
using zv::sys::DialogButton;
using zv::test::StoredRecord;

class DemoDetails : public zv::test::DemoProgram {
protected:
    static QString today() { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }

    // The ids of the rows a list shows.
    static QStringList shownKeys(TfrmBrowse* list, const char* field)
    {
        QStringList keys;
        TableDataSet& t = *list->ListTable();
        for (t.first(); !t.eof(); t.next()) keys << t.field(QString::fromLatin1(field)).asString();
        return keys;
    }
};

// "+" is "Påvist": a positive Salmonella lies above the limit 0 and is
// marked with its norm; "-" is within it.
TEST_F(DemoDetails, APositiveAnswerIsMarkedAgainstItsLimit)
{
    logIn();
    click("acMhvProver");
    auto* samples = shownList<TfrmBrwTsnLab>();
    ASSERT_NE(samples, nullptr);
    const StoredRecord smoked =
        storedWhere(QStringLiteral("NMK24"), QStringLiteral("REFERANSE"), QStringLiteral("Røkt laks, parti 2231"));
    goTo(samples, "PRVID", smoked.value("PRVID"));
    auto* window = openRecordWindow<TfrmEdtTsnLab>(samples, false);
    ASSERT_NE(window, nullptr);
    auto* analyses = window->findChild<TfrmBrwTsnLabAnalyser*>();
    ASSERT_NE(analyses, nullptr);
    // The analysis list follows the sample shown.
    const int before = int(
        stored(QStringLiteral("NMK241"), [&](const StoredRecord& r) { return r.value("PRVID") == smoked.value("PRVID"); })
            .size());
    QTRY_COMPARE(analyses->ListTable()->recordCount(), before);
    const struct {
        const char* answer;
        const char* result;
        const char* mark;
    } cases[] = {{"+", "Påvist", "*"}, {"-", "Ikke påvist", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        auto* analysisWindow = openRecordWindow<TfrmEdtTsnLabAnalyser>(analyses, true);
        ASSERT_NE(analysisWindow, nullptr);
        auto* analysis = analysisWindow->findChild<TVlxComboBox*>(QStringLiteral("cbAnalyse"));
        const int salmonella = analysis->findText(QStringLiteral("Salmonella"), Qt::MatchStartsWith);
        ASSERT_GE(salmonella, 0);
        analysis->setCurrentIndex(salmonella);
        emit analysis->activated(salmonella);
        typeInto(analysisWindow, "dbeSvar", QString::fromLatin1(c.answer));
        ASSERT_TRUE(save(analysisWindow)) << shownTexts().toStdString();
        const QString usid = analysisWindow->EditTable()->field(QStringLiteral("USID")).asString();
        analysisWindow->close();
        const StoredRecord row = storedWhere(QStringLiteral("NMK241"), QStringLiteral("USID"), usid);
        EXPECT_EQ(row.value("SVAR").trimmed(), QString::fromLatin1(c.answer));
        EXPECT_EQ(row.value("RESULTAT").trimmed(), QString::fromUtf8(c.result));
        TableDataSet& rows = *analyses->ListTable();
        rows.refresh();
        ASSERT_TRUE(rows.locate({QStringLiteral("USID")}, {usid}));
        EXPECT_EQ(rows.field(QStringLiteral("Merk")).asString(), QString::fromLatin1(c.mark));
        EXPECT_EQ(rows.field(QStringLiteral("Grense")).asString(), QStringLiteral("Ikke påvist i 25 g"));
    }
}

// The record a window shows first (the first of its own table) names its
// addressee as every later record does.
TEST_F(DemoDetails, TheFirstRecordOfAWindowNamesItsAddressee)
{
    logIn();
    const struct {
        const char* action;
        const char* key;     // the first record of the window's own order has the lowest
        const char* edit;    // the addressee's look-up edit
    } cases[] = {{"acMhvProver", "PRVID", "edTilFra"}, {"acBefaring", "TSNID", "edAdressat"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        click(c.action);
        auto* list = shownList<TfrmBrowse>();
        ASSERT_NE(list, nullptr);
        QStringList keys = shownKeys(list, c.key);
        std::sort(keys.begin(), keys.end());
        ASSERT_FALSE(keys.isEmpty());
        goTo(list, c.key, keys.first());
        const QString virid = list->ListTable()->field(QStringLiteral("VIRID")).asString();
        auto* form = openRecordWindow<TfrmEdit>(list, false);
        ASSERT_NE(form, nullptr);
        auto* edit = form->findChild<TVxLookUp*>(QString::fromLatin1(c.edit));
        ASSERT_NE(edit, nullptr);
        const QString navn = storedWhere(QStringLiteral("NMKADR"), QStringLiteral("VIRID"), virid).value("NAVN").trimmed();
        EXPECT_TRUE(edit->LabelText().startsWith(navn)) << edit->LabelText().toStdString() << " / " << navn.toStdString();
        form->close();
    }
}

// Unticking "Aktiv" and answering Yes to OPPHØRT: the addressee's status,
// its date and its approval agree with the newest status record.
TEST_F(DemoDetails, AnAddresseeThatEndsItsActivityHasOneStatusEverywhere)
{
    logIn();
    click("acAdr");
    auto* list = shownList<TfrmBrowseAdrMain>();
    const QString rekv = QStringLiteral("HO0501");
    ASSERT_FALSE(storedWhere(QStringLiteral("NMKADR"), QStringLiteral("REKV"), rekv).value("GODKJTIL").isEmpty());
    goTo(list, "REKV", rekv);
    auto* form = openRecordWindow<TfrmAdrEditMain>(list, false);
    ASSERT_NE(form, nullptr);
    auto* aktiv = form->findChild<QCheckBox*>(QStringLiteral("cbAktiv"));
    ASSERT_NE(aktiv, nullptr);
    ASSERT_TRUE(aktiv->isChecked());
    QTest::mouseClick(aktiv, Qt::LeftButton);
    dialogs->answer(DialogButton::Yes);
    ASSERT_TRUE(save(form)) << shownTexts().toStdString();
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("vil du endre STATUS til OPPHØRT ?"))) << shownTexts().toStdString();

    const StoredRecord adr = storedWhere(QStringLiteral("NMKADR"), QStringLiteral("REKV"), rekv);
    EXPECT_EQ(adr.value("AKTIV"), QStringLiteral("N"));
    EXPECT_EQ(adr.value("STATUS"), QStringLiteral("O"));
    EXPECT_EQ(adr.value("STATUSDATO"), today());
    EXPECT_EQ(adr.value("GODKJTIL"), QString());
    QList<StoredRecord> history =
        stored(QStringLiteral("NMK12"), [&](const StoredRecord& r) { return r.value("REKV") == rekv; });
    std::stable_sort(history.begin(), history.end(),
                     [](const StoredRecord& a, const StoredRecord& b) { return a.value("DATO") < b.value("DATO"); });
    ASSERT_FALSE(history.isEmpty());
    EXPECT_EQ(history.last().value("STATUS"), adr.value("STATUS"));
    EXPECT_EQ(history.last().value("DATO"), adr.value("STATUSDATO"));
    EXPECT_EQ(history.last().value("GODKJTIL"), adr.value("GODKJTIL"));
}

// A new addressee saved with the boxes the window shows (environmental
// health ticked) is an inspection site, and "MHV adressat" lists it.
TEST_F(DemoDetails, ANewAddresseeSavedAsItStandsIsAnInspectionSite)
{
    logIn();
    click("acAdr");
    auto* list = shownList<TfrmBrowseAdrMain>();
    auto* form = openRecordWindow<TfrmAdrEditMain>(list, true);
    ASSERT_NE(form, nullptr);
    typeInto(form, "dbeKode", QStringLiteral("SE0590"));
    typeInto(form, "dbeNavn", QStringLiteral("Kafé Nyåpnet"));
    ASSERT_TRUE(save(form)) << shownTexts().toStdString();
    form->close();
    const StoredRecord adr = storedWhere(QStringLiteral("NMKADR"), QStringLiteral("REKV"), QStringLiteral("SE0590"));
    EXPECT_EQ(adr.value("KATEGORIER").trimmed(), QStringLiteral("1000"));
    EXPECT_EQ(adr.value("INSPSTED"), QStringLiteral("H"));
    click("acMhvAdr");
    auto* sites = shownList<TfrmBrowseAdrMain>();
    ASSERT_NE(sites, nullptr);
    EXPECT_TRUE(shownKeys(sites, "REKV").contains(QStringLiteral("SE0590")));
}

// A new sample is not read by anyone: leaving "Lest/vurdert av" empty stores
// no read date; the reader typed later brings today's.
TEST_F(DemoDetails, ANewSampleIsNotReadUntilAReaderIsGiven)
{
    logIn();
    click("acMhvProver");
    auto* samples = shownList<TfrmBrwTsnLab>();
    auto* window = openRecordWindow<TfrmEdtTsnLab>(samples, true);
    ASSERT_NE(window, nullptr);
    auto* place = window->findChild<QLineEdit*>(QStringLiteral("edTilFra"));
    EXPECT_TRUE(place->hasFocus()) << "a new sample starts at its place";
    typeInto(window, "edTilFra", QStringLiteral("100101"));
    auto* material = window->findChild<TVlxComboBox*>(QStringLiteral("cbMateriale"));
    const int water = material->findText(QStringLiteral("Drikkevann"), Qt::MatchStartsWith);
    ASSERT_GE(water, 0);
    material->setCurrentIndex(water);
    emit material->activated(water);
    auto* reader = window->findChild<QLineEdit*>(QStringLiteral("vxVurdAv"));
    reader->setFocus();
    ASSERT_TRUE(save(window)) << shownTexts().toStdString();
    const QString prvid = window->EditTable()->field(QStringLiteral("PRVID")).asString();
    EXPECT_EQ(storedWhere(QStringLiteral("NMK24"), QStringLiteral("PRVID"), prvid).value("LEST"), QString());

    typeInto(window, "vxVurdAv", QStringLiteral("ADM"));
    ASSERT_TRUE(save(window)) << shownTexts().toStdString();
    const StoredRecord read = storedWhere(QStringLiteral("NMK24"), QStringLiteral("PRVID"), prvid);
    EXPECT_EQ(read.value("VURDAV").trimmed(), QStringLiteral("ADM"));
    EXPECT_EQ(read.value("LEST"), today());
}

// "Søk" opened and closed again: the MHV samples are still the MHV kind only.
TEST_F(DemoDetails, TheMhvSamplesStayMhvSamplesAfterASearch)
{
    logIn();
    click("acMhvProver");
    auto* samples = shownList<TfrmBrwTsnLab>();
    ASSERT_NE(samples, nullptr);
    const int mhv =
        stored(QStringLiteral("NMK24"), [](const StoredRecord& r) { return r.value("TYPE") == QLatin1String("3"); })
            .size();
    ASSERT_LT(mhv, stored(QStringLiteral("NMK24")).size());
    EXPECT_EQ(samples->ListTable()->recordCount(), mhv);
    QAction* find = samples->findChild<QAction*>(QStringLiteral("acFind"));
    find->trigger();
    find->trigger();
    EXPECT_EQ(samples->ListTable()->recordCount(), mhv);
    for (const QString& kind : shownKeys(samples, "TYPE")) EXPECT_EQ(kind, QStringLiteral("3"));
    EXPECT_EQ(samples->windowTitle(), QStringLiteral("Prøver - MHV"));
}

// "Endre Saksr. manuelt": the number is typed key by key into the panel,
// which stays, and is stored as the numbering stores numbers.
TEST_F(DemoDetails, ACaseNumberChangedByHandIsTheNumberTyped)
{
    logIn();
    click("acSak");
    auto* cases = shownList<TfrmBrwSak>();
    ASSERT_NE(cases, nullptr);
    cases->ListTable()->last();
    const QString title = cases->ListTable()->field(QStringLiteral("TITTEL")).asString();
    auto* form = openRecordWindow<TfrmEdtSak>(cases, false);
    ASSERT_NE(form, nullptr);
    form->findChild<QAction*>(QStringLiteral("acEndreNr"))->trigger();
    EXPECT_TRUE(shownTexts().startsWith(QStringLiteral("Endring av Saksnummer"))) << shownTexts().toStdString();
    auto* number = form->findChild<QLineEdit*>(QStringLiteral("edSakNr"));
    ASSERT_TRUE(number->isVisible());
    number->setFocus();
    number->selectAll();
    QTest::keyClicks(number, QStringLiteral("4711"));
    EXPECT_TRUE(number->isVisible());
    QTest::keyClick(number, Qt::Key_Tab);
    ASSERT_TRUE(save(form)) << shownTexts().toStdString();
    const StoredRecord sak = storedWhere(QStringLiteral("NMKSAK"), QStringLiteral("TITTEL"), title);
    EXPECT_EQ(sak.value("SAKNR"), QStringLiteral("04711"));
}

// The demo folder has a document area, a folder the program finds at the
// log-in.
TEST_F(DemoDetails, TheDemoFolderHasADocumentArea)
{
    logIn();
    EXPECT_TRUE(QFileInfo(DocPath).isDir()) << DocPath.toStdString();
}

// An office without a document area is told so by the card's document
// commands, and nothing is written anywhere.
TEST_F(DemoDetails, WithoutADocumentAreaTheCardSaysSo)
{
    {
        auto nmk50 = xb::Cursor::open(demo->filePath(QStringLiteral("NMK50.DBF")).toStdString());
        nmk50->setOrder("NMK50");
        ASSERT_TRUE(nmk50->seek(xb::Value::chars("*TEKSTR"), false, false));
        xb::Record rec = nmk50->record();
        nmk50->table().setValue(rec, nmk50->table().schema().find("TEKST"), xb::Value::chars(std::string()));
        nmk50->write(rec);
    }
    logIn();
    EXPECT_TRUE(DocPath.isEmpty());
    click("acArkiv");
    auto* journal = shownList<TfrmBrwArkivMain>();
    ASSERT_NE(journal, nullptr);
    journal->ListTable()->last();
    auto* card = openRecordWindow<TfrmEdtArkiv>(journal, false);
    ASSERT_NE(card, nullptr);
    QMenu* documents = card->findChild<QMenu*>(QStringLiteral("mnuDokument"));
    ASSERT_NE(documents, nullptr);
    QAction* open = documents->defaultAction();
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(open->isEnabled() && documents->isEnabled());
    open->trigger();
    EXPECT_EQ(dialogs->texts(), QStringList{DocumentAreaMissingText()});
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/") + QDate::currentDate().toString(QStringLiteral("yyyy"))));
}

} // namespace
