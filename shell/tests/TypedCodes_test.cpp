// A code typed, pasted or picked takes one way into the tables, through the
// windows a user works in, on a copy of the demo folder: a user's initials
// are stored as the user's id, an addressee's code as its VIRID, a code that
// names nothing is refused with a message before the save and the field
// keeps the focus; every value is taken when the window saves, whatever has
// the keyboard; an answer and its result are stored together; "Avbryt"
// after a refusal shows the stored record again. Every record is read back
// from its table file.
#include "DemoProgram.h"

#include "testsupport/AppendStored.h"

#include "laboratory/zvBrwOrdre.h"
#include "laboratory/zvBrwTsnLabTilordne.h"
#include "laboratory/zvEdtTsnLabTilordne.h"
#include "laboratory/zvBrwTsnLab.h"
#include "laboratory/zvBrwTsnLabAnalyser.h"
#include "laboratory/zvEdtOrdre.h"
#include "laboratory/zvEdtTsnLabAnalyser.h"
#include "registers/frmBrwMhvMain.h"
#include "registers/frmBrwUnderenheter.h"
#include "registers/frmEdtFakt.h"
#include "registers/frmEdtMhvMain.h"
#include "registers/frmEdtUnderenhet.h"
#include "registers/zvBrwSaksbeh.h"
#include "registers/zvEdtSaksbeh.h"

#include "framework/ListTabs.h"
#include "framework/VxDbLookUp.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QToolBar>

using zv::sys::DialogButton;
using zv::test::StoredRecord;

namespace {

class TypedCodes : public zv::test::DemoProgram {
protected:
    // "MHV prøver" → sample 4 → "Analyser": its first analysis opened as a
    // user opens it from the tab.
    TfrmEdtTsnLabAnalyser* openAnalysisOfSampleFour()
    {
        click("acMhvProver");
        auto* samples = shownList<TfrmBrwTsnLab>();
        if (!samples)
            return nullptr;
        goTo(samples, "PRVID", QStringLiteral("      4"));
        samples->Tabs()->ShowTab(QStringLiteral("Analyser"));
        auto* analyses = qobject_cast<TfrmBrwTsnLabAnalyser*>(samples->Tabs()->List(QStringLiteral("Analyser")));
        if (!analyses)
            return nullptr;
        return openRecordWindow<TfrmEdtTsnLabAnalyser>(analyses, true);
    }

    // Types over what a lookup's inplace edit (or, with `intoEdit`, the edit
    // under it) holds and leaves it by `leave`.
    static void typeCode(QWidget* window, const char* lookup, const QString& text, Qt::Key leave, bool intoEdit = false)
    {
        auto* control = window->findChild<TVxDbLookUp*>(QString::fromLatin1(lookup));
        ASSERT_NE(control, nullptr) << lookup;
        QLineEdit* edit = intoEdit || !control->Inplace() ? static_cast<QLineEdit*>(control) : control->Inplace();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, leave);
    }

    // The id (TABID) of the user with these initials, as stored.
    QString tabId(const char* kode) const
    {
        const QList<StoredRecord> users = stored(QStringLiteral("NMK50"), [kode](const StoredRecord& r) {
            return r.value(QStringLiteral("T")).trimmed() == QLatin1String("I")
                && r.value(QStringLiteral("KODE")).trimmed() == QLatin1String(kode);
        });
        return users.isEmpty() ? QString() : users.first().value(QStringLiteral("TABID"));
    }

    // "Ordre" on the addressee's tab, "Opprett": the new order's window.
    TfrmEdtOrdre* newOrder(const QString& rekv)
    {
        auto* orders = addresseeTab<TfrmBrwOrdre>(rekv, QStringLiteral("Ordre"));
        return openRecordWindow<TfrmEdtOrdre>(orders, true);
    }
};

// Adressater → Hønefoss vannverk → Ordre → Opprett, "Saksbehandler:": the
// initials typed into the field or into the edit under it, left by Tab or
// Return, are stored as the user's id; initials of nobody are refused.
TEST_F(TypedCodes, AnOfficersInitialsAreStoredAsTheUsersId)
{
    const struct {
        const char* typed;
        bool intoEdit;
        Qt::Key leave;
        const char* officer;   // whose id is stored; nullptr: refused
    } cases[] = {
        {"OLS", false, Qt::Key_Tab, "OLS"},   {"ols", false, Qt::Key_Return, "OLS"},
        {"ols", true, Qt::Key_Tab, "OLS"},    {"ASL", true, Qt::Key_Return, "ASL"},
        {"XX", false, Qt::Key_Tab, nullptr},
    };
    logIn();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.intoEdit ? " into the edit" : " into the field"));
        dialogs->clear();
        TfrmEdtOrdre* order = newOrder(QStringLiteral("100101"));
        ASSERT_NE(order, nullptr);
        const QString defaultOfficer = order->EditTable()->field(QStringLiteral("SAKSBEH")).asString();
        typeCode(order, "edSaksbeh", QString::fromLatin1(c.typed), c.leave, c.intoEdit);
        if (!c.officer) {
            ASSERT_EQ(dialogs->texts().size(), 1);
            EXPECT_TRUE(dialogs->texts().first().startsWith(QStringLiteral("Finner ikke XX."))) << shownTexts().toStdString();
            auto* control = order->findChild<TVxDbLookUp*>(QStringLiteral("edSaksbeh"));
            EXPECT_TRUE(control->hasFocus() || control->Inplace()->hasFocus()) << "the field keeps the focus";
            EXPECT_FALSE(save(order));
            EXPECT_EQ(dialogs->texts().size(), 2) << "refused again on saving";
            EXPECT_EQ(order->EditTable()->field(QStringLiteral("SAKSBEH")).asString(), defaultOfficer);
            order->findChild<QAction*>(QStringLiteral("DataSetCancel1"))->trigger();
            order->close();
            continue;
        }
        ASSERT_TRUE(save(order)) << shownTexts().toStdString();
        const QString ordreid = order->EditTable()->field(QStringLiteral("ORDREID")).asString();
        EXPECT_EQ(storedWhere(QStringLiteral("NMKORDRE"), QStringLiteral("ORDREID"), ordreid).value("SAKSBEH"),
                  tabId(c.officer));
        EXPECT_TRUE(dialogs->texts().isEmpty()) << shownTexts().toStdString();
        order->close();
    }
}

// "Utført av" in an analysis: the same lookup of users.
TEST_F(TypedCodes, TheAnalysisIsDoneByTheUserWhoseInitialsAreTyped)
{
    logIn();
    auto* form = openAnalysisOfSampleFour();
    ASSERT_NE(form, nullptr);
    auto* analysis = form->findChild<QComboBox*>(QStringLiteral("cbAnalyse"));
    ASSERT_NE(analysis, nullptr);
    const int ph = analysis->findText(QStringLiteral("pH"), Qt::MatchStartsWith);
    ASSERT_GE(ph, 0);
    analysis->setCurrentIndex(ph);
    emit analysis->activated(ph);
    typeCode(form, "vxUtfortAv", QStringLiteral("trh"), Qt::Key_Tab);
    ASSERT_TRUE(save(form)) << shownTexts().toStdString();
    const QString usid = form->EditTable()->field(QStringLiteral("USID")).asString();
    EXPECT_EQ(storedWhere(QStringLiteral("NMK241"), QStringLiteral("USID"), usid).value("UTFORTAV"), tabId("TRH"));
}

// "Adressat" of an invoice and "Bedrift" of an inspection: an unknown code
// is refused before the save and nothing changes; a known one is stored as
// the addressee's VIRID, as the addressee table stores it.
TEST_F(TypedCodes, AnAddresseesCodeIsStoredAsItsViridAndAnUnknownOneRefused)
{
    logIn();
    const struct {
        const char* window;
        const char* action;
        const char* table;
        const char* key;
    } windows[] = {{"invoice", "acFakt", "NMKFAKT", "FID"}, {"inspection", "acBefaring", "NMKMHT", "TSNID"}};
    const QString virid = storedWhere(QStringLiteral("NMKADR"), QStringLiteral("REKV"), QStringLiteral("100112")).value("VIRID");
    ASSERT_EQ(virid, QStringLiteral(" 100112"));
    for (const auto& w : windows) {
        SCOPED_TRACE(w.window);
        dialogs->clear();
        click(w.action);
        auto* list = qobject_cast<TfrmBrowse*>(GridManager->ActiveForm());
        ASSERT_NE(list, nullptr);
        auto* form = openRecordWindow<TfrmEdit>(list, false);
        ASSERT_NE(form, nullptr);
        const QString key = form->EditTable()->field(QString::fromLatin1(w.key)).asString();
        const QString before = storedWhere(QString::fromLatin1(w.table), QString::fromLatin1(w.key), key).value("VIRID");
        const char* lookup = QByteArray(w.window) == "invoice" ? "edVirid" : "edAdressat";
        typeCode(form, lookup, QStringLiteral("XX9999"), Qt::Key_Tab);
        ASSERT_EQ(dialogs->texts().size(), 1);
        EXPECT_TRUE(dialogs->texts().first().startsWith(QStringLiteral("Finner ikke XX9999."))) << shownTexts().toStdString();
        EXPECT_FALSE(save(form));
        EXPECT_EQ(storedWhere(QString::fromLatin1(w.table), QString::fromLatin1(w.key), key).value("VIRID"), before);
        dialogs->clear();
        typeCode(form, lookup, QStringLiteral("100112"), Qt::Key_Tab);
        ASSERT_TRUE(save(form)) << shownTexts().toStdString();
        EXPECT_EQ(storedWhere(QString::fromLatin1(w.table), QString::fromLatin1(w.key), key).value("VIRID"), virid);
        EXPECT_TRUE(dialogs->texts().isEmpty()) << shownTexts().toStdString();
        form->close();
    }
}

// The sub-unit window names its addressee, and an officer typed alone into
// it edits the sub-unit ("Lagre" at once). The sub-unit keeps the officer's
// initials in two characters: initials that fit are stored as typed, in
// upper case; saved, initials too long for the sub-unit or of nobody are
// refused with a message and nothing is stored.
TEST_F(TypedCodes, ASubUnitsOfficerTypedAloneIsTakenOrRefusedOnSaving)
{
    // An officer whose initials fit the sub-unit.
    ASSERT_TRUE(zv::test::AppendStored(demo->path(), "NMK50",
                                       {{"T", QStringLiteral("I")}, {"KODE", QStringLiteral("KB")},
                                        {"TEKST", QStringLiteral("Kjell Berg")}, {"TABID", QStringLiteral("    990")}}));
    logIn();
    const QString rekv = QStringLiteral("HO0501");
    const StoredRecord adr = storedWhere(QStringLiteral("NMKADR"), QStringLiteral("REKV"), rekv);
    auto* units = addresseeTab<TfrmBrwUnderenheter>(rekv, QStringLiteral("Underenheter"));
    ASSERT_NE(units, nullptr);
    ASSERT_GE(units->ListTable()->recordCount(), 1);
    auto* form = openRecordWindow<TfrmEdtUnderenhet>(units, false);
    ASSERT_NE(form, nullptr);
    auto* addressee = form->findChild<TVxDbLookUp*>(QStringLiteral("vxVirid"));
    ASSERT_NE(addressee, nullptr);
    EXPECT_EQ(addressee->LabelText().trimmed(), (adr.value("NAVN").trimmed() + QLatin1Char(' ') + adr.value("NAVN2").trimmed()).trimmed());
    const QString uehid = form->EditTable()->field(QStringLiteral("UEHID")).asString();
    const struct {
        const char* typed;
        const char* refusal;   // nullptr: stored
        const char* stored;    // SAKSBEH afterwards
    } cases[] = {
        {"KBH", "Saksbehandlerkoden KBH har 3 tegn, men underenheten har bare plass til 2.\r"
                "Velg en saksbehandler med kortere kode.", ""},
        {"XY", "Saksbehandleren XY finnes ikke.", ""},
        {"kb", nullptr, "KB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        dialogs->clear();
        typeInto(form, "vxSaksbeh", QString::fromLatin1(c.typed));
        EXPECT_TRUE(form->findChild<QAction*>(QStringLiteral("DataSetPost1"))->isEnabled()) << "\"Lagre\" once typed";
        EXPECT_EQ(save(form), !c.refusal);
        if (c.refusal)
            EXPECT_EQ(dialogs->texts(), QStringList{QString::fromUtf8(c.refusal)});
        else
            EXPECT_TRUE(dialogs->texts().isEmpty()) << shownTexts().toStdString();
        EXPECT_EQ(storedWhere(QStringLiteral("NMKUEH"), QStringLiteral("UEHID"), uehid).value("SAKSBEH").trimmed(),
                  QString::fromLatin1(c.stored));
    }
    EXPECT_EQ(form->findChild<QLineEdit*>(QStringLiteral("vxSaksbeh"))->text(), QStringLiteral("KB"));
}

// The record window's "Avbryt": its tool bar button clicked, or Ctrl+U
// pressed where the keyboard is.
void Avbryt(TfrmEdit* form, bool byKey)
{
    auto* cancel = form->findChild<QAction*>(QStringLiteral("DataSetCancel1"));
    ASSERT_TRUE(cancel->isEnabled());
    if (byKey)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_U, Qt::ControlModifier);
    else
        QTest::mouseClick(form->findChild<QToolBar*>(QStringLiteral("tbEdit"))->widgetForAction(cancel), Qt::LeftButton);
}

// Adressater → HO0501 → Underenheter → Kafeteria: an officer whose code does
// not fit, Tab, "Lagre" refused, "Avbryt": the edit shows the officer the
// file holds (none), and nothing of the refused one.
TEST_F(TypedCodes, AvbrytAfterARefusedOfficerShowsTheSubUnitsStoredOfficer)
{
    logIn();
    auto* units = addresseeTab<TfrmBrwUnderenheter>(QStringLiteral("HO0501"), QStringLiteral("Underenheter"));
    ASSERT_NE(units, nullptr);
    goTo(units, "NAVN", QStringLiteral("Kafeteria"));
    auto* form = openRecordWindow<TfrmEdtUnderenhet>(units, false);
    ASSERT_NE(form, nullptr);
    const QString uehid = form->EditTable()->field(QStringLiteral("UEHID")).asString();
    const QString officer = storedWhere(QStringLiteral("NMKUEH"), QStringLiteral("UEHID"), uehid).value("SAKSBEH").trimmed();
    auto* edit = form->findChild<TVxLookUp*>(QStringLiteral("vxSaksbeh"));
    const QString label = edit->LabelText();
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Ctrl+U" : "tool bar");
        dialogs->clear();
        typeInto(form, "vxSaksbeh", QStringLiteral("KBH"));
        EXPECT_FALSE(save(form));
        EXPECT_TRUE(dialogs->texts().value(0).contains(QStringLiteral("bare plass til 2"))) << shownTexts().toStdString();
        Avbryt(form, byKey);
        EXPECT_FALSE(form->EditTable()->editing());
        EXPECT_EQ(edit->text(), officer);
        EXPECT_EQ(edit->LabelText(), label);
        EXPECT_EQ(storedWhere(QStringLiteral("NMKUEH"), QStringLiteral("UEHID"), uehid).value("SAKSBEH").trimmed(), officer);
    }
}

// MHV prøver → Data → "Tilordnede materialer/analyser" → NM302 (tied to
// BAKE): an unknown code typed into "Kode", Tab refused, Return, "Avbryt":
// the box shows BAKE and what it names, as the tie in the file holds it.
TEST_F(TypedCodes, AvbrytAfterAnUnknownCodeShowsTheTiesStoredCode)
{
    logIn();
    click("acMhvProver");
    auto* samples = shownList<TfrmBrwTsnLab>();
    ASSERT_NE(samples, nullptr);
    samples->findChild<QAction*>(QStringLiteral("acTilordnedeTab"))->trigger();
    auto* ties = samples->findChild<TfrmBrwTsnLabTilordneTab*>(QStringLiteral("frmBrwTsnLabTilordneTab"));
    ASSERT_NE(ties, nullptr);
    goTo(ties, "FRAID", QStringLiteral("    302"));
    auto* form = openRecordWindow<TfrmEdtTsnLabTilordneTab>(ties, false);
    ASSERT_NE(form, nullptr);
    const StoredRecord tie = storedWhere(QStringLiteral("NMKK50"), QStringLiteral("FRAID"), QStringLiteral("    302"));
    const StoredRecord bake = storedWhere(QStringLiteral("NMK50"), QStringLiteral("TABID"), tie.value("TILID"));
    ASSERT_EQ(bake.value("KODE").trimmed(), QStringLiteral("BAKE"));
    auto* code = form->findChild<TVxDbLookUp*>(QStringLiteral("edTilId"));
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Ctrl+U" : "tool bar");
        dialogs->clear();
        typeCode(form, "edTilId", QStringLiteral("ZZZ"), Qt::Key_Tab);
        EXPECT_TRUE(dialogs->texts().value(0).startsWith(QStringLiteral("Finner ikke ZZZ."))) << shownTexts().toStdString();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        Avbryt(form, byKey);
        EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("pnlAuditText"))->text(), QStringLiteral("Uendret"));
        EXPECT_EQ(code->Inplace()->text(), QStringLiteral("BAKE"));
        EXPECT_EQ(code->text().trimmed(), tie.value("TILID").trimmed());
        EXPECT_EQ(code->LabelText(), bake.value("TEKST").trimmed());
        EXPECT_EQ(storedWhere(QStringLiteral("NMKK50"), QStringLiteral("FRAID"), QStringLiteral("    302")), tie);
    }
}

// Befaring → Opprett: the sub-unit picked in "Underenhet:" stays shown in
// the box while the inspection is edited and after it is saved, and its
// UEHID is stored.
TEST_F(TypedCodes, ASubUnitPickedForAnInspectionStaysShown)
{
    logIn();
    const QString virid = storedWhere(QStringLiteral("NMKADR"), QStringLiteral("REKV"), QStringLiteral("HO0501")).value("VIRID");
    const StoredRecord unit = stored(QStringLiteral("NMKUEH"), [&](const StoredRecord& r) {
        return r.value(QStringLiteral("VIRID")) == virid;
    }).value(0);
    ASSERT_FALSE(unit.value("UEHID").trimmed().isEmpty());
    click("acBefaring");
    auto* list = qobject_cast<TfrmBrowse*>(GridManager->ActiveForm());
    ASSERT_NE(list, nullptr);
    auto* form = openRecordWindow<TfrmEdtMhvMain>(list, true);
    ASSERT_NE(form, nullptr);
    typeCode(form, "edAdressat", QStringLiteral("HO0501"), Qt::Key_Tab);
    choose(form, "dbcGjelder", QStringLiteral("Inspeksjon"));
    typeInto(form, "dbkalTilsynsDato", QStringLiteral("05.03.2026"));
    typeCode(form, "edSaksbeh", QStringLiteral("OLS"), Qt::Key_Tab);
    auto* units = form->findChild<TDBVlxComboBox*>(QStringLiteral("dbcUnderenh"));
    ASSERT_NE(units, nullptr);
    const int kafeteria = units->findText(QStringLiteral("Kafeteria"), Qt::MatchStartsWith);
    ASSERT_GE(kafeteria, 0);
    const QString shown = units->itemText(kafeteria);
    choose(form, "dbcUnderenh", shown);
    EXPECT_EQ(units->currentText(), shown) << "shown once picked";
    ASSERT_TRUE(save(form)) << shownTexts().toStdString();
    EXPECT_EQ(units->currentText(), shown) << "shown once saved";
    const QString tsnid = form->EditTable()->field(QStringLiteral("TSNID")).asString();
    EXPECT_EQ(storedWhere(QStringLiteral("NMKMHT"), QStringLiteral("TSNID"), tsnid).value("UEHID"), unit.value("UEHID"));
}

// Verktøy → Brukerbehandling → Ny while ADM's row is current: the new user
// starts without ADM's telephone and e-mail, and gets only what is typed.
TEST_F(TypedCodes, ANewUserStartsWithoutTheCurrentUsersContactFields)
{
    logIn();
    main->Verkty1->aboutToShow();
    main->Brukerbehandling1->trigger();
    auto* list = shownList<TfrmBrwSaksbeh>();
    ASSERT_NE(list, nullptr);
    goTo(list, "KODE", QStringLiteral("ADM"));
    const StoredRecord admBefore = storedWhere(QStringLiteral("NMK54"), QStringLiteral("INITIAL"), QStringLiteral("ADM"));
    auto* form = openRecordWindow<TfrmEdtSaksbeh>(list, true);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->findChild<QLineEdit*>(QStringLiteral("edTelefon"))->text(), QString());
    EXPECT_EQ(form->findChild<QLineEdit*>(QStringLiteral("edEMail"))->text(), QString());
    typeInto(form, "dbeKode", QStringLiteral("nyb"));
    typeInto(form, "dbeNavn", QStringLiteral("Nina Ytre Berg"));
    typeInto(form, "edEMail", QStringLiteral("nina.berg@miljotilsyn.example"));
    ASSERT_TRUE(save(form)) << shownTexts().toStdString();
    const StoredRecord nyb = storedWhere(QStringLiteral("NMK54"), QStringLiteral("INITIAL"), QStringLiteral("NYB"));
    EXPECT_EQ(nyb.value("TELEFON").trimmed(), QString());
    EXPECT_EQ(nyb.value("EPOST").trimmed(), QStringLiteral("nina.berg@miljotilsyn.example"));
    EXPECT_EQ(storedWhere(QStringLiteral("NMK54"), QStringLiteral("INITIAL"), QStringLiteral("ADM")), admBefore);
}

// A date typed into an inspection, then saved while the window has lost the
// keyboard (another window took it; nothing hands it back): the date typed
// is the one stored. An invalid one stops the save with its message.
TEST_F(TypedCodes, ADateTypedIsTakenWhenTheWindowSavesWithoutTheKeyboard)
{
    const struct {
        const char* typed;
        const char* stored;   // nullptr: refused
    } cases[] = {{"15.01.2027", "20270115"}, {"31.02.2027", nullptr}};
    logIn();
    click("acBefaring");
    auto* list = shownList<TfrmBrwMhvMain>();
    ASSERT_NE(list, nullptr);
    goTo(list, "TSNID", QStringLiteral("      3"));
    auto* form = openRecordWindow<TfrmEdtMhvMain>(list, false);
    ASSERT_NE(form, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        dialogs->clear();
        ASSERT_TRUE(zv::test::Activate(form));
        auto* date = form->findChild<QLineEdit*>(QStringLiteral("dbkalTilsynsDato"));
        date->setFocus();
        date->selectAll();
        QTest::keyClicks(date, QString::fromLatin1(c.typed));
        // The main window takes the keyboard; the inspection's "Lagre" runs from outside.
        ASSERT_TRUE(zv::test::Activate(main.get()));
        form->findChild<QAction*>(QStringLiteral("DataSetPost1"))->trigger();
        const QString stored = storedWhere(QStringLiteral("NMKMHT"), QStringLiteral("TSNID"), QStringLiteral("      3")).value("TSNDATO");
        if (c.stored) {
            EXPECT_FALSE(form->EditTable()->editing()) << shownTexts().toStdString();
            EXPECT_EQ(stored, QString::fromLatin1(c.stored));
        } else {
            EXPECT_TRUE(form->EditTable()->editing());
            EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Ugyldig dato: 31.02.2027")});
            EXPECT_EQ(stored, QStringLiteral("20270115"));
            form->findChild<QAction*>(QStringLiteral("DataSetCancel1"))->trigger();
        }
    }
}

// An answer and its result are stored together: an emptied answer takes its
// result with it; "<" in front of a number stays.
TEST_F(TypedCodes, AnAnswerAndItsResultAreStoredTogether)
{
    const struct {
        const char* typed;
        const char* svar;
        const char* resultat;
    } cases[] = {{"7,9", "7.9", "7.9"}, {"", "", ""}, {"<0,5", "<0.5", "<0.5"}, {"12", "12", "12"}, {"", "", ""}};
    logIn();
    auto* form = openAnalysisOfSampleFour();
    ASSERT_NE(form, nullptr);
    auto* analysis = form->findChild<QComboBox*>(QStringLiteral("cbAnalyse"));
    const int ph = analysis->findText(QStringLiteral("pH"), Qt::MatchStartsWith);
    ASSERT_GE(ph, 0);
    analysis->setCurrentIndex(ph);
    emit analysis->activated(ph);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.typed + "\"");
        auto* answer = form->findChild<QLineEdit*>(QStringLiteral("dbeSvar"));
        answer->setFocus();
        answer->selectAll();
        if (*c.typed)
            QTest::keyClicks(answer, QString::fromLatin1(c.typed));
        else
            QTest::keyClick(answer, Qt::Key_Delete);
        QTest::keyClick(answer, Qt::Key_Tab);
        ASSERT_TRUE(save(form)) << shownTexts().toStdString();
        const StoredRecord row = storedWhere(QStringLiteral("NMK241"), QStringLiteral("USID"),
                                             form->EditTable()->field(QStringLiteral("USID")).asString());
        EXPECT_EQ(row.value("SVAR").trimmed(), QString::fromLatin1(c.svar));
        EXPECT_EQ(row.value("RESULTAT").trimmed(), QString::fromLatin1(c.resultat));
    }
    EXPECT_TRUE(dialogs->texts().isEmpty()) << shownTexts().toStdString();
}

} // namespace
