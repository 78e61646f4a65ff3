// The addressee record window as the user works in it: the code of a new
// addressee (typed or proposed), the checks before a save, the "Aktiv" box
// and the name's mark, the type of business, the laboratory defaults in
// DIVDATA, the look-ups on leaving a field, the inspection-site page and
// the printout.
#include "AdrFixture.h"
#include "AnotherStation.h"

#include "registers/Registers.h"
#include "registers/zvBrowseAdrMain.h"
#include "registers/zvEditAdrMain.h"

#include "framework/ListTabs.h"
#include "framework/RecordWindowRegistry.h"
#include "framework/VlxEdit.h"
#include "framework/VxDbLookUp.h"
#include "framework/uHTML.h"
#include "db/TableDataSet.h"
#include "sys/testing/TestDialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

using zv::db::TableDataSet;
using zv::sys::DialogButton;
using zv::sys::TestDialogs;

namespace {

class AdrWindow : public zv::adrtest::AdrTest {
protected:
    void SetUp() override
    {
        AdrTest::SetUp();
        addAddressees();
        addLoggedInUser();
        appendRows("NMKADR", {{{"REKV", "LA0101"}, {"VIRID", "      9"}, {"NAVN", "Berg & Sønn <AS>"},
                               {"KATEGORIER", "0001"}, {"INSPSTED", "A"}, {"AKTIV", "J"},
                               {"DIVDATA", "MERGE-01Flettetekst nr. to              15Nrest789"}}});
        {
            TableDataSet t;
            t.setDatabaseName(dataDir);
            t.setTableName(QStringLiteral("NMKADR.DBF"));
            t.setOemTranslate(true);
            t.open();
            ASSERT_TRUE(t.locate({QStringLiteral("REKV")}, {QStringLiteral("LA0101")}));
            t.edit();
            t.field(QStringLiteral("MERKNAD")).setValue(QStringLiteral("Første linje\r\nAndre linje"));
            t.post();
        }
        appendRows("NMK52", {{{"POSTNR", "3531"}, {"POSTSTED", "KROKKLEIVA"}, {"KOMMUNENR", "3038"}, {"KOMMUNE", "Hole"}}});
        openLookup();
        list = std::make_unique<TfrmBrowseAdrMain>();
        list->show();
    }

    void TearDown() override
    {
        if (form()) {
            if (form()->EditTable()->editing()) form()->EditTable()->cancel();
            delete form();
        }
        list.reset();
        AdrTest::TearDown();
    }

    TfrmAdrEditMain* form() const { return qobject_cast<TfrmAdrEditMain*>(list->EditForm.data()); }

    // The record window on an addressee, as a double click on its row opens it.
    TfrmAdrEditMain& open(const char* rekv)
    {
        TableDataSet& t = *list->ListTable();
        EXPECT_TRUE(t.locate({QStringLiteral("REKV")}, {QString::fromLatin1(rekv)})) << rekv;
        list->OpenRow();
        return ready();
    }

    // "&Opprett" in the list.
    TfrmAdrEditMain& create()
    {
        list->findChild<QAction*>(QStringLiteral("DataSetInsert1"))->trigger();
        return ready();
    }

    TfrmAdrEditMain& ready()
    {
        TfrmAdrEditMain* f = form();
        EXPECT_NE(f, nullptr);
        f->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(f));
        return *f;
    }

    template <class W>
    W* part(const char* name) const
    {
        W* w = form()->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Types into a field and leaves it with Tab, as the user does.
    void type(const char* name, const QString& text)
    {
        auto* edit = part<QLineEdit>(name);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    }

    QString field(const char* name) const { return form()->EditTable()->field(QString::fromLatin1(name)).asString(); }

    void save() { form()->findChild<QAction*>(QStringLiteral("DataSetPost1"))->trigger(); }

    std::unique_ptr<TfrmBrowseAdrMain> list;
};

TEST_F(AdrWindow, ANewAddresseeGetsTheNextFreeCodeUnderATypedGroupAndPlace)
{
    appendRows("NMKADR", {{{"REKV", "HO03ÅÅ"}, {"VIRID", "     10"}, {"NAVN", "Full gruppe"}}});
    struct Case {
        const char* typed;
        DialogButton answer;
        QStringList texts;
        const char* rekv;
    };
    const QString question = QStringLiteral("Tildele neste ledige nummer?");
    const QString sixChars = QStringLiteral("Koden må være på seks tegn!");
    const Case cases[] = {
        {"ho01", DialogButton::Yes, {question}, "HO0103"},   // after HO0102
        {"HO02", DialogButton::Yes, {question}, "HO0201"},   // none in use
        {"HO03", DialogButton::Yes,
         {question, QStringLiteral("Du har brukt opp alle kodene under HO03 og må velge en annen bransje eller "
                                   "kommunegruppe!")},
         "HO03"},
        {"HO04", DialogButton::No, {question, sixChars}, "HO04"},
        {"HO0101", DialogButton::None, {QStringLiteral("Koden HO0101 finnes fra før!")}, "HO0101"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        create();
        EXPECT_EQ(form()->windowTitle(), QStringLiteral("Adressat: Ny..."));
        TestDialogs dialogs;
        if (c.answer != DialogButton::None) dialogs.answer(c.answer);
        type("dbeKode", QString::fromLatin1(c.typed));
        EXPECT_EQ(dialogs.texts(), c.texts);
        EXPECT_EQ(field("REKV"), QString::fromUtf8(c.rekv));
        form()->EditTable()->cancel();
        delete form();
    }
}

TEST_F(AdrWindow, ANewAddresseeIsSavedWithItsProposedCodeAndShowsInTheList)
{
    create();
    TestDialogs dialogs;
    dialogs.answer(DialogButton::Yes);
    type("dbeKode", QStringLiteral("HO01"));
    type("dbeNavn", QStringLiteral("Hønefoss Gjestgiveri"));
    EXPECT_TRUE(part<QCheckBox>("cbAktiv")->isChecked());
    EXPECT_TRUE(part<QCheckBox>("cbMiljo")->isChecked());
    save();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Tildele neste ledige nummer?")});
    EXPECT_FALSE(form()->EditTable()->editing());
    EXPECT_EQ(field("VIRID"), QStringLiteral("     10"));
    EXPECT_EQ(form()->windowTitle(), QStringLiteral("Adressat: Hønefoss Gjestgiveri "));
    TableDataSet& t = *list->ListTable();
    ASSERT_TRUE(t.locate({QStringLiteral("REKV")}, {QStringLiteral("HO0103")}));
    EXPECT_EQ(t.field(QStringLiteral("NAVN")).asString(), QStringLiteral("Hønefoss Gjestgiveri"));
    EXPECT_EQ(t.field(QStringLiteral("KATEGORIER")).asString(), QStringLiteral("1000"));
}

TEST_F(AdrWindow, ASaveIsRefusedWithTheFirstFailingCheck)
{
    struct Case {
        const char* rekv;
        const char* navn;
        bool aktiv;
        const char* error;
    };
    const Case cases[] = {
        {"HO011", "Kro", true, "Du må minst fylle ut:\rKode (6 tegn)\rNavn"},
        {"HO0110", "", true, "Du må minst fylle ut:\rKode (6 tegn)\rNavn"},
        {"HO0110", "÷Kro", true, "Felt \"Aktiv\" er ikke riktig fyllt ut"},
        {"HO0110", "Kro", false, "Felt \"Aktiv\" er ikke riktig fyllt ut"},
        {"OF0701", "Kro", true, "Koden OF0701 finnes fra før!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        create();
        TestDialogs dialogs;
        TableDataSet& t = *form()->EditTable();
        t.field(QStringLiteral("REKV")).setValue(QString::fromLatin1(c.rekv));
        t.field(QStringLiteral("NAVN")).setValue(QString::fromUtf8(c.navn));
        part<QCheckBox>("cbAktiv")->setChecked(c.aktiv);
        // Leaving the code field has its own checks; the save's are these.
        part<QLineEdit>("dbeTelefon")->setFocus();
        dialogs.clear();
        save();
        // The save's own box comes last (leaving the code field may have spoken first).
        ASSERT_FALSE(dialogs.texts().isEmpty());
        EXPECT_EQ(dialogs.texts().back(), QString::fromUtf8(c.error));
        EXPECT_EQ(dialogs.shown().back().message.caption, QStringLiteral("Lagre data"));
        EXPECT_TRUE(t.editing());
        t.cancel();
        delete form();
    }
}

TEST_F(AdrWindow, TheAktivBoxMarksTheNameAndAnInspectionSiteMayBeEnded)
{
    open("HO0101");
    auto* aktiv = part<QCheckBox>("cbAktiv");
    form()->EditTable()->edit();
    QTest::mouseClick(aktiv, Qt::LeftButton, {}, QPoint(aktiv->width() - 6, aktiv->height() / 2));
    EXPECT_FALSE(aktiv->isChecked());
    EXPECT_EQ(field("NAVN"), QStringLiteral("÷Sundvollen Hotell AS"));
    EXPECT_EQ(field("AKTIV"), QStringLiteral("N"));
    QTest::mouseClick(aktiv, Qt::LeftButton, {}, QPoint(aktiv->width() - 6, aktiv->height() / 2));
    EXPECT_EQ(field("NAVN"), QStringLiteral("Sundvollen Hotell AS"));
    QTest::mouseClick(aktiv, Qt::LeftButton, {}, QPoint(aktiv->width() - 6, aktiv->height() / 2));

    TestDialogs dialogs;
    dialogs.answer(DialogButton::Yes);
    save();
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Adressaten er ikke lenger \"Aktiv\",\rvil du endre STATUS til OPPHØRT ?")});
    EXPECT_EQ(field("STATUS"), QStringLiteral("O"));
    EXPECT_TRUE(form()->findChild<QLabel*>(QStringLiteral("pnlStatus"))->text().startsWith(
        QStringLiteral("  Status: Opphørt  ")));
}

TEST_F(AdrWindow, TheCategoryBoxesWriteTheTypeOfBusiness)
{
    open("OF0701");
    auto* tilsyn = form()->Pages()->findChild<QWidget*>(QStringLiteral("tsTilsyn"));
    auto* lab = form()->Pages()->findChild<QWidget*>(QStringLiteral("tsLab"));
    EXPECT_FALSE(form()->Pages()->isTabVisible(form()->Pages()->indexOf(tilsyn)));
    EXPECT_TRUE(form()->Pages()->isTabVisible(form()->Pages()->indexOf(lab)));
    struct Case {
        const char* box;
        const char* kategorier;
        const char* inspsted;
        const char* caption;
    };
    const Case cases[] = {
        {"cbSmittevern", "0101", "H", "Tilsyn"},
        {"cbLabKunde", "0100", "H", "Tilsyn"},
        {"cbSmittevern", "0000", "A", "Annen Adressat"},
        {"cbLabKunde", "0001", "A", "Annen Adressat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kategorier);
        QCheckBox* box = part<QCheckBox>(c.box);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        EXPECT_EQ(field("KATEGORIER"), QString::fromLatin1(c.kategorier));
        EXPECT_EQ(field("INSPSTED"), QString::fromLatin1(c.inspsted));
        EXPECT_EQ(part<QLabel>("lblType")->text(), QString::fromLatin1(c.caption));
        EXPECT_EQ(form()->Pages()->isTabVisible(form()->Pages()->indexOf(tilsyn)), *c.inspsted == 'H');
    }
}

TEST_F(AdrWindow, TheDiscountAndLanguageAreWrittenAtTheirPositionsOnly)
{
    open("LA0101");
    auto* rabatt = part<QLineEdit>("edRabatt");
    auto* sprak = part<TVlxComboBox>("cbSprak");
    EXPECT_EQ(rabatt->text(), QStringLiteral("15"));
    EXPECT_EQ(sprak->currentText(), QStringLiteral("Nynorsk"));

    type("edRabatt", QStringLiteral("7"));
    sprak->setCurrentIndex(sprak->Values().indexOf(QStringLiteral("E")));
    emit sprak->activated(sprak->currentIndex());
    EXPECT_TRUE(form()->EditTable()->editing());
    save();
    EXPECT_EQ(field("DIVDATA").toStdString(), "MERGE-01Flettetekst nr. to              7 Erest789");
}

TEST_F(AdrWindow, LeavingThePostcodeFillsTheMunicipalityAndLeavingTheNameWarnsOfATwin)
{
    create();
    TestDialogs dialogs;
    type("dbeKode", QStringLiteral("OF0799"));
    type("vxPostnr", QStringLiteral("3531"));
    EXPECT_EQ(field("KOMMUNENR"), QStringLiteral("3038"));
    type("dbeNavn", QStringLiteral("hole kommune"));
    ASSERT_EQ(dialogs.texts(), QStringList{QStringLiteral("hole kommune finnes fra før!\rRekv. = OF0701")});
    EXPECT_EQ(dialogs.shown().front().message.caption, QStringLiteral("Finnes fra før..."));
}

TEST_F(AdrWindow, LookingAtTheInspectionPageLeavesNoRecordButTypingThereIsSaved)
{
    open("HO0101");
    QTabWidget* pages = form()->Pages();
    pages->setCurrentWidget(pages->findChild<QWidget*>(QStringLiteral("tsTilsyn")));
    EXPECT_FALSE(form()->EditTable()->editing());
    pages->setCurrentIndex(0);
    form()->close();
    QApplication::processEvents();
    EXPECT_EQ(list->EditForm, nullptr);

    open("HO0101");
    pages = form()->Pages();
    pages->setCurrentWidget(pages->findChild<QWidget*>(QStringLiteral("tsTilsyn")));
    type("dbeGnr", QStringLiteral("12"));
    EXPECT_TRUE(form()->EditTable()->editing());   // one save stores both
    save();
    TableDataSet mhv;
    mhv.setDatabaseName(dataDir);
    mhv.setTableName(QStringLiteral("NMKMHV.DBF"));
    mhv.open();
    ASSERT_EQ(mhv.recordCount(), 1);
    EXPECT_EQ(mhv.field(QStringLiteral("VIRID")).asString(), QStringLiteral("      1"));
    EXPECT_EQ(mhv.field(QStringLiteral("GNR")).asString(), QStringLiteral("12"));
}

TEST_F(AdrWindow, ThePrintoutShowsTheRecordWithItsTextsEscaped)
{
    QString page;
    SetShowHTMLRunner([&](TfrmHTML& html) {
        QFile f(html.FileName);
        if (f.open(QIODevice::ReadOnly)) page = QString::fromUtf8(f.readAll());
        return 0;
    });
    open("LA0101");
    form()->findChild<QAction*>(QStringLiteral("acPrint"))->trigger();
    SetShowHTMLRunner({});
    EXPECT_TRUE(page.contains(QStringLiteral("Adressatopplysninger:")));
    EXPECT_TRUE(page.contains(QStringLiteral("Berg &amp; Sønn &lt;AS&gt;")));
    EXPECT_FALSE(page.contains(QStringLiteral("<AS>")));
    EXPECT_TRUE(page.contains(QStringLiteral("ZorID: 30070000009")));
    EXPECT_TRUE(page.contains(QStringLiteral("Andre linje")));
    EXPECT_TRUE(page.contains(QStringLiteral("Nei")) || page.contains(QStringLiteral("Ja")));
}

TEST(AdrWebSearch, TheNameIsEncodedIntoTheSearchAddress)
{
    EXPECT_EQ(TfrmAdrEditMain::WebSearchAddress(QString()), QStringLiteral("https://www.google.com"));
    const QString address = TfrmAdrEditMain::WebSearchAddress(QStringLiteral(" Berg & Sønn #1 "));
    EXPECT_TRUE(address.startsWith(QStringLiteral("https://www.google.com/search?hl=en&ie=UTF-8&q=")));
    EXPECT_TRUE(QUrlQuery(QUrl(address)).hasQueryItem(QStringLiteral("btnG")));
    EXPECT_TRUE(address.contains(QStringLiteral("&q=Berg%20%26%20S%C3%B8nn%20%231&")));
    EXPECT_EQ(QUrlQuery(QUrl(address)).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded),
              QStringLiteral("Berg & Sønn #1"));
}

} // namespace

namespace {

// A click on "Tilknyttet:" opens the parent addressee in a record window of
// its own, through the registry of record-window classes.
TEST_F(AdrWindow, TheParentsLabelOpensTheParentAddressee)
{
    InstallRecordWindows();
    InstallRegisterWindows();
    open("HO0102");
    QString shown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* parent = qobject_cast<TfrmAdrEditMain*>(QApplication::activeModalWidget());
        if (!parent) return;
        shown = parent->windowTitle();
        parent->close();
    });
    poll.start(20);
    QLabel* label = part<QLabel>("lblTilknyttet");
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(shown, QStringLiteral("Adressat: Sundvollen Hotell AS "));
}

// Whether addressees are attached to the record is asked once for the
// window's events of one turn; the record shown again later asks anew and
// shows what another station wrote meanwhile.
TEST_F(AdrWindow, TheAttachedAddresseesTabFollowsAnotherStationsAttachment)
{
    TfrmAdrEditMain& form = open("OF0701");
    const QString tab = QStringLiteral("Tilknyttede adressater");
    EXPECT_FALSE(form.Tabs()->IsTabVisible(tab));
    ASSERT_TRUE(zv::regtest::WriteAsAnotherStation(dataFile("NMKADR.DBF"), "REKV", "LA0101", "TILKNYTTET", "OF0701"));
    QTest::qWait(1100);
    form.findChild<QAction*>(QStringLiteral("DataSetNext1"))->trigger();
    EXPECT_NE(field("REKV"), QStringLiteral("OF0701"));
    form.findChild<QAction*>(QStringLiteral("DataSetPrior1"))->trigger();
    ASSERT_EQ(field("REKV"), QStringLiteral("OF0701"));
    EXPECT_TRUE(form.Tabs()->IsTabVisible(tab));
}

// The window's table starts on its first record; a record with the same
// postcode shows that postcode's place too.
TEST_F(AdrWindow, TheLookUpsNameTheirCodesOnTheRecordShown)
{
    appendRows("NMKADR", {{{"REKV", "AA0001"}, {"VIRID", "     70"}, {"NAVN", "Først"}, {"POSTNR", "3531"},
                           {"KOMMUNENR", "3038"}},
                          {{"REKV", "OF0711"}, {"VIRID", "     77"}, {"NAVN", "Hole bibliotek"}, {"POSTNR", "3531"},
                           {"KOMMUNENR", "3038"}}});
    list->ListTable()->refresh();
    open("OF0711");
    EXPECT_EQ(part<TVxDbLookUp>("vxPostnr")->LabelText(), QStringLiteral("KROKKLEIVA"));
    EXPECT_EQ(part<TVxDbLookUp>("vxKommune")->LabelText(), QStringLiteral("Hole"));
}

} // namespace
