// The laboratory's small registers as a user reaches them on a copy of the
// demo folder: the reply texts, the language elements and the events from
// "Tabeller" of the laboratory list, the sampling places and the online
// clients on the tabs under an addressee. Rows are created, changed and
// deleted through the windows and read back from the table files; the
// online clients' e-mail addresses are checked and copied.
#include "DemoProgram.h"
#include "WhenShown.h"

#include "shell/AreaActions.h"

#include "laboratory/zvBrwLab.h"
#include "laboratory/zvOnline.h"
#include "laboratory/zvUttakssted.h"
#include "registers/zvBrowseAdrMain.h"

#include "framework/ListTabs.h"
#include "framework/VxLookDlg.h"
#include "framework/VlxEdit.h"
#include "core/SemaphoreRecord.h"
#include "core/TableRules.h"

#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBox>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using zv::test::StoredRecord;

class LabRegisters : public zv::test::DemoProgram {
protected:
    // The laboratory list from its page, the extended menu on.
    TfrmBrwLab* labList()
    {
        // Each helper that reaches a list calls logIn itself, so a test that resets main and then
        // calls one of them again starts a fresh session.
        logIn();
        // The input answer is queued before the menu item fires, so the prompt the extended menu
        // raises is answered from the queued dialog answers.
        dialogs->answerInput(QStringLiteral("torgh"));
        main->UtvidetMeny1->trigger();
        // Dialog texts gathered while logging in are dropped here, so later checks of
        // dialogs->texts() see only what the test itself caused.
        dialogs->clear();
        click("acSeries");
        // Returns null when no laboratory list is shown; every caller stops on that with
        // ASSERT_NE.
        return shownList<TfrmBrwLab>();
    }

    // A list of "Tabeller": the floating window the item opened.
    static TfrmBrowse* fromTables(TfrmBrwLab* lab, const char* item, const char* window)
    {
        auto* action = lab->findChild<QAction*>(QString::fromLatin1(item));
        // EXPECT_NE rather than ASSERT_NE, because gtest's ASSERT macros can only return from a
        // function returning void, and this helper returns a pointer.
        EXPECT_NE(action, nullptr) << item;
        if (!action) return nullptr;
        action->trigger();
        // The window is matched by the end of its object name, so a name with a prefix in front of
        // the window name still counts; the first top-level TfrmBrowse that matches is returned.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* list = qobject_cast<TfrmBrowse*>(w); list && w->objectName().endsWith(QLatin1String(window)))
                return list;
        // A non-fatal failure followed by null, so the caller's ASSERT_NE ends the test.
        ADD_FAILURE() << window << " not shown";
        return nullptr;
    }

    // The addressee list on `rekv`, the tab `caption` clicked: its list.
    template <class List>
    List* tab(const QString& rekv, const QString& caption)
    {
        logIn();
        // Unlike labList, this skips the extended menu; the addressee list and the tab come from
        // the fixture's addresseeTab.
        return addresseeTab<List>(rekv, caption);
    }

    static void typeMemo(QWidget* window, const char* name, const QString& text)
    {
        auto* memo = window->findChild<QPlainTextEdit*>(QString::fromLatin1(name));
        // A fatal failure here returns only from typeMemo; the test goes on, and its later checks
        // then fail on the missing text.
        ASSERT_NE(memo, nullptr) << name;
        memo->setFocus();
        QTest::keyClicks(memo, text);
    }
};

// One register of "Tabeller": what is typed into a new row, what the table
// then holds, and the change typed afterwards.
struct TTableRegister {
    // Object name of the QAction under the laboratory list that opens this register.
    const char* item;
    // Tail of the floating window's object name, matched by fromTables.
    const char* window;
    // Table name as passed to stored(); the semaphore test opens NMK50 with ".DBF" added.
    const char* table;
    const char* kind;                                // NMK50's T, or "" for another table
    // Typed in order; the last edit is left with Return, the others with Tab.
    std::vector<std::pair<const char*, QString>> typed;   // edit, text
    // Compared after trimming; the first one or two also identify the new row, as set by identity.
    std::vector<std::pair<const char*, QString>> stored;  // field, stored text
    // Typed into the same open form after the first save, so the second save changes the row
    // rather than adding one.
    const char* changedEdit;
    QString changedText;
    const char* changedField;
    size_t identity;   // the first stored fields that find the row
};

TEST_F(LabRegisters, EachRegisterOfTheTablesMenuCreatesChangesAndDeletesARow)
{
    // Worked cases: the events register types "lekk" and expects "LEKK" on file, since KODE is
    // stored in capitals. The language elements use identity 2, so a row is found by LANG and
    // FRATEXT together.
    const TTableRegister registers[] = {
        {"acTekster", "frmBrwSvarTekster", "NMK50", "k",
         {{"dbeKode", QStringLiteral("0512")}, {"dbeTekst", QStringLiteral("Prøvene ble tatt ut av kunden")},
          {"dbePlsu", QStringLiteral("Arial")}},
         {{"KODE", QStringLiteral("0512")}, {"TEKST", QStringLiteral("Prøvene ble tatt ut av kunden")},
          {"PLSU", QStringLiteral("Arial")}},
         "dbeDiverse", QStringLiteral(" selv."), "DIVERSE", 1},
        {"acLangElems", "frmBrwLangElements", "NMKLANG", "",
         {{"dbeLang", QStringLiteral("E")}, {"dbeFratext", QStringLiteral("Prøvested")},
          {"dbeTiltext", QStringLiteral("Sample site")}},
         {{"LANG", QStringLiteral("E")}, {"FRATEXT", QStringLiteral("Prøvested")}},
         "dbeTiltext", QStringLiteral("Sampling site"), "TILTEXT", 2},
        {"acEvents", "frmBrwHendelser", "NMK50", "r",
         {{"dbeKode", QStringLiteral("lekk")}, {"dbeTekst", QStringLiteral("Lekk emballasje")}},
         {{"KODE", QStringLiteral("LEKK")}, {"TEKST", QStringLiteral("Lekk emballasje")}},
         "dbeTekst", QStringLiteral("Lekk emballasje ved mottak"), "TEKST", 1},
    };
    // Each register runs in its own program window; main.reset at the end of the loop closes it,
    // and the next labList logs in again.
    for (const TTableRegister& r : registers) {
        SCOPED_TRACE(r.window);
        TfrmBrwLab* lab = labList();
        ASSERT_NE(lab, nullptr);
        TfrmBrowse* list = fromTables(lab, r.item, r.window);
        ASSERT_NE(list, nullptr);
        const QString table = QString::fromLatin1(r.table);
        // Finds the row under test. For the events register this means T equals "r" and the
        // trimmed KODE equals "LEKK". For language elements, whose kind is empty, there is no T
        // check, and the match is LANG "E" with FRATEXT "Prøvested".
        const auto isNew = [&](const StoredRecord& s) {
            return (!*r.kind || s.value(QStringLiteral("T")) == QLatin1String(r.kind))
                   && s.value(QString::fromLatin1(r.stored[0].first)).trimmed() == r.stored[0].second
                   && (r.identity < 2 || s.value(QString::fromLatin1(r.stored[1].first)).trimmed() == r.stored[1].second);
        };
        // The highest TABID on file before the insert; with an empty table it stays 0. The new
        // row's id must lie above it.
        int highestId = 0;
        for (const StoredRecord& s : stored(table)) highestId = std::max(highestId, s.value(QStringLiteral("TABID")).toInt());

        auto* form = openRecordWindow<TfrmEdit>(list, true);
        ASSERT_NE(form, nullptr);
        for (size_t i = 0; i < r.typed.size(); ++i)
            typeInto(form, r.typed[i].first, r.typed[i].second,
                     i + 1 == r.typed.size() ? Qt::Key_Return : Qt::Key_Tab);
        // On a refused save, the message shows every dialog text raised, so the reason is in the
        // test output.
        ASSERT_TRUE(save(form)) << shownTexts().toStdString();
        QList<StoredRecord> rows = stored(table, isNew);
        // Exactly one match: a save that stored nothing, or stored the row twice, fails here.
        ASSERT_EQ(rows.size(), 1) << shownTexts().toStdString();
        for (const auto& [field, text] : r.stored)
            EXPECT_EQ(rows[0].value(QString::fromLatin1(field)).trimmed(), text) << field;
        const QString tabId = rows[0].value(QStringLiteral("TABID"));
        // Only the NMK50 registers are checked for the id; NMKLANG rows have no kind.
        if (*r.kind) {
            // A new id under the semaphore, right-aligned as every record id.
            EXPECT_EQ(tabId.size(), 7);
            EXPECT_TRUE(tabId.startsWith(QLatin1Char(' ')));
            EXPECT_GT(tabId.toInt(), highestId);
        }

        typeInto(form, r.changedEdit, r.changedText);
        ASSERT_TRUE(save(form)) << shownTexts().toStdString();
        // Still one row after the change, so the second save updated the first row in place.
        rows = stored(table, isNew);
        ASSERT_EQ(rows.size(), 1);
        // Both sides are trimmed, because changedText may carry a leading space, as " selv." does.
        EXPECT_EQ(rows[0].value(QString::fromLatin1(r.changedField)).trimmed(), r.changedText.trimmed());
        // A saved code keeps the id other records may know it by.
        EXPECT_EQ(rows[0].value(QStringLiteral("TABID")), tabId);

        // After the delete, no row matches isNew any more, whatever the table's other rows hold.
        deleteRecord(form);
        EXPECT_TRUE(stored(table, isNew).isEmpty()) << shownTexts().toStdString();
        main.reset();
    }
}

// A Norwegian text has one translation a language: the same text typed
// again for English is refused, and the table keeps the one row; for
// another language it is a row of its own.
TEST_F(LabRegisters, ALanguageElementIsOneTranslationATextAndLanguage)
{
    TfrmBrwLab* lab = labList();
    ASSERT_NE(lab, nullptr);
    TfrmBrowse* list = fromTables(lab, "acLangElems", "frmBrwLangElements");
    ASSERT_NE(list, nullptr);
    // Counts the NMKLANG rows for one language whose trimmed FRATEXT is "Prøvetaker". LANG is
    // compared without trimming.
    const auto rows = [&](const char* lang) {
        return stored(QStringLiteral("NMKLANG"), [&](const StoredRecord& s) {
                   return s.value(QStringLiteral("LANG")) == QLatin1String(lang)
                          && s.value(QStringLiteral("FRATEXT")).trimmed() == QStringLiteral("Prøvetaker");
               }).size();
    };
    // The demo already holds the English translation, so the first try duplicates it.
    ASSERT_EQ(rows("E"), 1);
    const struct {
        const char* lang;
        const char* translation;
        bool saved;
    } tries[] = {{"E", "Sampler", false}, {"T", "Probenehmer", true}};
    for (const auto& t : tries) {
        SCOPED_TRACE(t.lang);
        // Cleared for each try, so the refusal check compares only this try's message.
        dialogs->clear();
        auto* form = openRecordWindow<TfrmEdit>(list, true);
        ASSERT_NE(form, nullptr);
        typeInto(form, "dbeLang", QString::fromLatin1(t.lang));
        typeInto(form, "dbeFratext", QStringLiteral("Prøvetaker"));
        typeInto(form, "dbeTiltext", QString::fromLatin1(t.translation), Qt::Key_Return);
        EXPECT_EQ(save(form), t.saved) << shownTexts().toStdString();
        if (!t.saved) {
            EXPECT_EQ(dialogs->texts(),
                      QStringList{QStringLiteral("Teksten «Prøvetaker» har allerede en oversettelse for språk E.")});
            // The refused insert is cancelled on the form's table before the form closes, so the
            // rejected row is not left pending.
            form->EditTable()->cancel();
        }
        form->close();
        // For E the count stays at the demo's one row; for T it is the row this try saved.
        EXPECT_EQ(rows(t.lang), 1);
    }
}

// A sample taker that a series names stays: "Prøvetagere" of the
// laboratory's "Tabeller", the search's "Rediger" on KU, then "Slett" is
// refused naming the series table, and KU is still on file, so no new KU
// ever takes over the series.
TEST_F(LabRegisters, ASampleTakerThatASeriesNamesStays)
{
    // Counts the sample takers with code KU: NMK50 rows of kind W.
    const auto takers = [&] {
        return stored(QStringLiteral("NMK50"), [](const StoredRecord& s) {
                   return s.value(QStringLiteral("T")) == QLatin1String("W") && s.value(QStringLiteral("KODE")).trimmed() == QLatin1String("KU");
               }).size();
    };
    ASSERT_EQ(takers(), 1);
    // A precondition: some series names KU. TATTAV is compared untrimmed as "KU " with its
    // padding.
    ASSERT_FALSE(stored(QStringLiteral("NMKJR"), [](const StoredRecord& s) {
                     return s.value(QStringLiteral("TATTAV")) == QLatin1String("KU ");
                 }).isEmpty());
    TfrmBrwLab* lab = labList();
    ASSERT_NE(lab, nullptr);
    QStringList shown;
    // Runs when the sample taker's edit window appears. It answers Yes to the delete question,
    // triggers the delete, keeps the dialog texts and closes the window.
    WhenShown edit(QStringLiteral("frmEdtProvetager"), [&](QWidget* w) {
        EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("dbeKode"))->text().trimmed(), QStringLiteral("KU"));
        dialogs->clear();
        dialogs->answer(zv::sys::DialogButton::Yes);
        w->findChild<QAction*>(QStringLiteral("DataSetDelete1"))->trigger();
        shown = dialogs->texts();
        w->close();
    });
    // The look-up dialog opens first. Clicking btnExtra opens the edit window above, whose
    // callback runs inside this click; the dialog is rejected afterwards.
    WhenShown finder(QStringLiteral("frmLookDlg"), [&](QWidget* w) {
        auto* dlg = static_cast<TfrmLookDlg*>(w);
        dlg->Search(QStringLiteral("KU"));
        QTest::mouseClick(dlg->btnExtra, Qt::LeftButton);
        dlg->reject();
    });
    auto* action = lab->findChild<QAction*>(QStringLiteral("acProvetager"));
    ASSERT_NE(action, nullptr);
    action->trigger();
    // The edit window appeared exactly once.
    EXPECT_EQ(edit.shown(), 1);
    // The second text is the one checked, the first being the delete question answered Yes.
    // QStringList::value gives an empty string if there is no second text, and the failure message
    // then lists every text.
    EXPECT_EQ(shown.value(1), RelatedDataText(QStringLiteral("NMKJR.DBF"))) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(takers(), 1);
}

TEST_F(LabRegisters, TheReplyTextsListShowsEachTextsLineColumnAndWholeText)
{
    TfrmBrwLab* lab = labList();
    ASSERT_NE(lab, nullptr);
    TfrmBrowse* list = fromTables(lab, "acTekster", "frmBrwSvarTekster");
    ASSERT_NE(list, nullptr);
    // Code "0423" splits into Y "04" and X "23": its first two and its last two digits.
    goTo(list, "KODE", QStringLiteral("0423"));
    zv::db::TableDataSet* t = list->ListTable();
    EXPECT_EQ(t->field(QStringLiteral("Y")).asString(), QStringLiteral("04"));
    EXPECT_EQ(t->field(QStringLiteral("X")).asString(), QStringLiteral("23"));
    EXPECT_EQ(t->field(QStringLiteral("HelTekst")).asString(), QStringLiteral("Akkreditert etter NS-EN ISO/IEC 17025"));
    // The list holds the reply texts only, none of the other kinds of the table.
    for (t->first(); !t->eof(); t->next()) EXPECT_EQ(t->field(QStringLiteral("T")).asString(), QStringLiteral("k"));
}

TEST_F(LabRegisters, AnAddresseesSamplingPlaceGetsAKeyOfItsOwnAndStaysWhileTheAddresseeDoes)
{
    auto* places = tab<TfrmBrwUttakssted>(QStringLiteral("VV1001"), QStringLiteral("Uttakssteder"));
    ASSERT_NE(places, nullptr);
    // The highest key over all of NMK60, not only VV1001's rows, since the new key must be above
    // every key in the table.
    int highestKey = 0;
    for (const StoredRecord& s : stored(QStringLiteral("NMK60")))
        highestKey = std::max(highestKey, s.value(QStringLiteral("PK_PUNKT")).toInt());
    auto* form = openRecordWindow<TfrmEdtUttakssted>(places, true);
    ASSERT_NE(form, nullptr);
    typeInto(form, "dbeSted", QStringLiteral("04"));
    typeInto(form, "dbeTekst", QStringLiteral("Nettprøve Bråk"));
    typeInto(form, "dbeOst", QStringLiteral("567120"));
    typeInto(form, "dbeNord", QStringLiteral("6657300"), Qt::Key_Return);
    ASSERT_TRUE(save(form)) << shownTexts().toStdString();
    // REKV and STED are compared untrimmed, so their stored width must match "VV1001" and "04"
    // exactly.
    const auto isNew = [](const StoredRecord& s) {
        return s.value(QStringLiteral("REKV")) == QLatin1String("VV1001") && s.value(QStringLiteral("STED")) == QLatin1String("04");
    };
    QList<StoredRecord> rows = stored(QStringLiteral("NMK60"), isNew);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("TEKST")).trimmed(), QStringLiteral("Nettprøve Bråk"));
    // OST is one character wider than the six digits typed, so the untrimmed value ends in a
    // space.
    EXPECT_EQ(rows[0].value(QStringLiteral("OST")), QStringLiteral("567120 "));
    const QString key = rows[0].value(QStringLiteral("PK_PUNKT"));
    // A highest key of 87 gives "     88": the next number, right-justified to seven places.
    EXPECT_EQ(key, QString::number(highestKey + 1).rightJustified(7));

    typeInto(form, "dbeTekst", QStringLiteral("Nettprøve Bråk skole"));
    ASSERT_TRUE(save(form));
    rows = stored(QStringLiteral("NMK60"), isNew);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("TEKST")).trimmed(), QStringLiteral("Nettprøve Bråk skole"));
    // The change keeps the key, so the samples that name the place still find it.
    EXPECT_EQ(rows[0].value(QStringLiteral("PK_PUNKT")), key);

    // The samples of every year name the place by addressee and code.
    deleteRecord(form);
    // The delete is refused, and the message names NMKADR.
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("NMKADR"))) << shownTexts().toStdString();
    EXPECT_EQ(stored(QStringLiteral("NMK60"), isNew).size(), 1);
}

TEST_F(LabRegisters, AnAddresseeGetsItsOnlineClientRecordOnItsTab)
{
    auto* clients = tab<TfrmBrwOnline>(QStringLiteral("VV0503"), QStringLiteral("Oppdragsgivere Online"));
    ASSERT_NE(clients, nullptr);
    auto* form = openRecordWindow<TfrmEdtOnline>(clients, true);
    ASSERT_NE(form, nullptr);
    // The combo's "FTP" is stored as TYPE "F"; further down, "E-mail" is stored as "E".
    choose(form, "cbType", QStringLiteral("FTP"));
    typeInto(form, "dbeAdresse", QStringLiteral("ftp.sokna.example.no/inn"), Qt::Key_Return);
    typeMemo(form, "mmMerknad", QStringLiteral("Leveres hver fredag"));
    ASSERT_TRUE(save(form)) << shownTexts().toStdString();
    // Reads the first NMK57 row with REKV "VV0503". The test takes it to be the row just saved, as
    // the final delete leaves no row for VV0503.
    StoredRecord row = storedWhere(QStringLiteral("NMK57"), QStringLiteral("REKV"), QStringLiteral("VV0503"));
    EXPECT_EQ(row.value(QStringLiteral("TYPE")), QStringLiteral("F"));
    EXPECT_EQ(row.value(QStringLiteral("ADRESSE")).trimmed(), QStringLiteral("ftp.sokna.example.no/inn"));
    // KOPIER was not touched by the test, so "N" is the value a new client gets.
    EXPECT_EQ(row.value(QStringLiteral("KOPIER")), QStringLiteral("N"));

    choose(form, "cbType", QStringLiteral("E-mail"));
    ASSERT_TRUE(save(form));
    EXPECT_EQ(storedWhere(QStringLiteral("NMK57"), QStringLiteral("REKV"), QStringLiteral("VV0503")).value(QStringLiteral("TYPE")),
              QStringLiteral("E"));

    deleteRecord(form);
    // After the delete, no NMK57 row names VV0503.
    EXPECT_TRUE(stored(QStringLiteral("NMK57"), [](const StoredRecord& s) {
                    return s.value(QStringLiteral("REKV")) == QLatin1String("VV0503");
                }).isEmpty());
}

TEST_F(LabRegisters, AnOnlineClientIsNotMadeWithoutItsAddressee)
{
    TfrmBrwLab* lab = labList();
    ASSERT_NE(lab, nullptr);
    TfrmBrowse* list = fromTables(lab, "acOnline", "frmBrwOnline");
    ASSERT_NE(list, nullptr);
    // Row count before the attempt; a refused save must leave it unchanged.
    const int before = int(stored(QStringLiteral("NMK57")).size());
    auto* form = openRecordWindow<TfrmEdtOnline>(list, true);
    ASSERT_NE(form, nullptr);
    // From the general list the addressee field cannot be filled in, so the form has no addressee.
    EXPECT_FALSE(form->findChild<QWidget*>(QStringLiteral("edRekv"))->isEnabled());
    typeInto(form, "dbeAdresse", QStringLiteral("ftp.example.no"), Qt::Key_Return);
    // The save is refused, and its message points the user to the addressee's tab.
    EXPECT_FALSE(save(form));
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("fra adressatens fane"))) << shownTexts().toStdString();
    EXPECT_EQ(int(stored(QStringLiteral("NMK57")).size()), before);
}

TEST_F(LabRegisters, TheMailCheckListsEveryAddressLineAndCopiesTheTickedGoodOnes)
{
    TfrmBrwLab* lab = labList();
    ASSERT_NE(lab, nullptr);
    TfrmBrowse* list = fromTables(lab, "acOnline", "frmBrwOnline");
    ASSERT_NE(list, nullptr);
    QStringList approved, faulty, copied, copiedAfterUntick;
    // The callback reads the address column of both lists, copies, unticks every approved lab@
    // address and copies again. It accepts the dialog last, so trigger returns only after this
    // callback.
    WhenShown dialog(QStringLiteral("frmDlgOnlineAddr"), [&](QWidget* w) {
        auto* ok = w->findChild<QTreeWidget*>(QStringLiteral("lvOk"));
        auto* bad = w->findChild<QTreeWidget*>(QStringLiteral("lvFeil"));
        for (int i = 0; i < ok->topLevelItemCount(); ++i) approved << ok->topLevelItem(i)->text(1);
        for (int i = 0; i < bad->topLevelItemCount(); ++i) faulty << bad->topLevelItem(i)->text(1);
        auto* copy = w->findChild<QPushButton*>(QStringLiteral("btnKopier"));
        QTest::mouseClick(copy, Qt::LeftButton);
        // The clipboard holds one "Name <address>" line per ticked address, separated by CRLF.
        copied = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
        for (int i = 0; i < ok->topLevelItemCount(); ++i)
            if (ok->topLevelItem(i)->text(1).startsWith(QLatin1String("lab@")))
                ok->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
        QTest::mouseClick(copy, Qt::LeftButton);
        copiedAfterUntick = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
        static_cast<QDialog*>(w)->accept();
    });
    list->findChild<QAction*>(QStringLiteral("acValidMail"))->trigger();
    ASSERT_EQ(dialog.shown(), 1) << shownTexts().toStdString();
    // Sorted because the test does not depend on the order the dialog lists the addresses in.
    approved.sort();
    EXPECT_EQ(approved, QStringList({QStringLiteral("drift@holevannverk.example.no"),
                                     QStringLiteral("kvalitet@ringerikskjokken.example.no"),
                                     QStringLiteral("lab@holevannverk.example.no"),
                                     QStringLiteral("post@hallingby-vv.example.no")}));
    // Only the e-mail clients count; the FTP client's remark is no address.
    EXPECT_EQ(faulty, QStringList{QStringLiteral("kjokkensjef@ringerikskjokken")});
    EXPECT_TRUE(copied.contains(QStringLiteral("Hole vannverk <lab@holevannverk.example.no>"))) << copied.join('|').toStdString();
    // Four lines, one per approved address, all ticked at first. The count also shows there is no
    // trailing CRLF, which would add an empty fifth element.
    EXPECT_EQ(copied.size(), 4);
    // Unticking the one lab@ address leaves three lines.
    EXPECT_EQ(copiedAfterUntick.size(), 3);
    EXPECT_FALSE(copiedAfterUntick.contains(QStringLiteral("Hole vannverk <lab@holevannverk.example.no>")));
}

// Another workstation holds the semaphore record while a new reply text and
// a new sampling place are saved: the save waits for the user's answer and
// stores nothing without its id; once the semaphore is free it stores the row.
// "Oppdrag online" on the laboratory page opens every online client docked
// in the main window, and is there only for a user with the laboratory's
// read right.
TEST_F(LabRegisters, OppdragOnlineOnTheLaboratoryPageOpensTheOnlineClientsDocked)
{
    logIn();
    dialogs->answerInput(QStringLiteral("torgh"));
    main->UtvidetMeny1->trigger();
    dialogs->clear();
    // The tool button's object name is "item" followed by the action's name.
    auto* item = main->vsOutlookMain->findChild<QToolButton*>(QStringLiteral("itemacOnline"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->parentWidget()->objectName(), QStringLiteral("vsLab"));
    EXPECT_EQ(item->text(), QStringLiteral("Oppdrag online"));
    click("acOnline");
    auto* list = shownList<TfrmBrwOnline>();
    ASSERT_NE(list, nullptr);
    // Unlike the floating "Tabeller" windows, the docked list's name starts with the main window's
    // name.
    EXPECT_EQ(list->objectName(), main->objectName() + QStringLiteral("frmBrwOnline"));
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Oppdragsgivere online"));
    EXPECT_TRUE(main->pnlBrowseMain->isAncestorOf(list)) << "docked in the main window";
    EXPECT_TRUE(list->isVisible());
    const int clients = int(stored(QStringLiteral("NMK57")).size());
    ASSERT_GT(clients, 0);
    // The list has no filter: it holds as many records as NMK57 has rows.
    EXPECT_EQ(list->ListTable()->recordCount(), clients);
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();

    // Without the laboratory's read right the item is gone.
    main->Sec()->Rights[size_t(akLab)] = 0;
    main->AreaActions()->UpdateVisibility();
    EXPECT_FALSE(main->AreaActions()->Action(QStringLiteral("acOnline"))->isVisible());
    EXPECT_FALSE(item->isVisible());
}

TEST_F(LabRegisters, ANewReplyTextOrPlaceGetsItsIdOnlyUnderTheSemaphore)
{
    struct Case {
        const char* name;
        // Each case builds its own list, so each case starts from a new login after the main.reset
        // below.
        std::function<TfrmBrowse*()> list;
        std::vector<std::pair<const char*, QString>> typed;
        // The id column checked for each case: TABID for NMK50 and PK_PUNKT for NMK60.
        QString table, field, value, idField;
    };
    const Case cases[] = {
        {"reply text",
         [this]() -> TfrmBrowse* {
             TfrmBrwLab* lab = labList();
             // A failed labList gives null, which the loop's ASSERT_NE catches before fromTables
             // would use it.
             return lab ? fromTables(lab, "acTekster", "frmBrwSvarTekster") : nullptr;
         },
         {{"dbeKode", QStringLiteral("6210")}, {"dbeTekst", QStringLiteral("Prøven ble levert for sent")}},
         QStringLiteral("NMK50"), QStringLiteral("KODE"), QStringLiteral("6210"), QStringLiteral("TABID")},
        {"sampling place",
         [this]() -> TfrmBrowse* { return tab<TfrmBrwUttakssted>(QStringLiteral("VV1001"), QStringLiteral("Uttakssteder")); },
         {{"dbeSted", QStringLiteral("05")}, {"dbeTekst", QStringLiteral("Nettprøve Sundvollen")}},
         QStringLiteral("NMK60"), QStringLiteral("TEKST"), QStringLiteral("Nettprøve Sundvollen"), QStringLiteral("PK_PUNKT")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmBrowse* list = c.list();
        ASSERT_NE(list, nullptr);
        auto* form = openRecordWindow<TfrmEdit>(list, true);
        ASSERT_NE(form, nullptr);
        for (const auto& [edit, text] : c.typed) typeInto(form, edit, text);
        // Matches the row under test on the case's field, trimmed.
        const auto mine = [&](const StoredRecord& r) { return r.value(c.field).trimmed() == c.value; };
        {
            // A second dataset on the demo folder's NMK50 table stands for another workstation.
            // Its semaphore record is also locked while a sampling place is saved into NMK60.
            zv::db::TableDataSet codes;
            codes.setDatabaseName(demo->path());
            codes.setTableName(QStringLiteral("NMK50.DBF"));
            codes.setIndexName(QStringLiteral("NMK50"));
            TSemaphoreRecord otherStation(codes);
            ASSERT_TRUE(otherStation.TryLock());
            // The user answers No to the one question the save raises, so the save gives up
            // without an id and stores no row.
            dialogs->answer(zv::sys::DialogButton::No);
            EXPECT_FALSE(save(form));
            EXPECT_EQ(dialogs->texts().size(), 1) << shownTexts().toStdString();
            EXPECT_TRUE(stored(c.table, mine).isEmpty());
            // Released before the block ends, so the retried save below can take the semaphore.
            otherStation.Release();
        }
        ASSERT_TRUE(save(form)) << shownTexts().toStdString();
        const QList<StoredRecord> rows = stored(c.table, mine);
        ASSERT_EQ(rows.size(), 1);
        // The id is seven characters wide and not blank; its value is not checked here.
        EXPECT_EQ(rows[0].value(c.idField).size(), 7);
        EXPECT_FALSE(rows[0].value(c.idField).trimmed().isEmpty());
        // Closes the window and clears the dialog texts, so the next case starts from nothing.
        main.reset();
        dialogs->clear();
    }
}

// Pictures of the registers' windows, for a look by eye. Run on a display
// with ZV_SCREENSHOT_DIR set; skipped otherwise.
TEST_F(LabRegisters, ScreensOfTheLaboratoryRegisters)
{
    const QString out = qEnvironmentVariable("ZV_SCREENSHOT_DIR");
    if (out.isEmpty())
        GTEST_SKIP() << "ZV_SCREENSHOT_DIR not set";
    // Inside this test the name save is this lambda, not the fixture's save of a form.
    const auto save = [&](QWidget* w, const QString& name) {
        // Pending events are handled a few times so layout and painting are done before the grab.
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        w->grab().save(QDir(out).filePath(name + QStringLiteral(".png")));
    };
    TfrmBrwLab* lab = labList();
    ASSERT_NE(lab, nullptr);
    for (const auto& [item, window] : {std::pair{"acTekster", "frmBrwSvarTekster"}, {"acLangElems", "frmBrwLangElements"},
                                       {"acEvents", "frmBrwHendelser"}, {"acOnline", "frmBrwOnline"}}) {
        TfrmBrowse* list = fromTables(lab, item, window);
        ASSERT_NE(list, nullptr);
        save(list, QString::fromLatin1(window));
        // The second argument is false here, where each test that adds a row passes true.
        auto* form = openRecordWindow<TfrmEdit>(list, false);
        ASSERT_NE(form, nullptr);
        save(form, QString::fromLatin1(window) + QStringLiteral("-record"));
    }
    WhenShown dialog(QStringLiteral("frmDlgOnlineAddr"), [&](QWidget* w) {
        save(w, QStringLiteral("online-addresses"));
        static_cast<QDialog*>(w)->accept();
    });
    // The dialog callback saves its picture and accepts it, so trigger returns after the picture
    // is taken.
    fromTables(lab, "acOnline", "frmBrwOnline")->findChild<QAction*>(QStringLiteral("acValidMail"))->trigger();
    // The laboratory session is closed; tab then logs in again for the addressee's places.
    main.reset();
    auto* places = tab<TfrmBrwUttakssted>(QStringLiteral("VV1001"), QStringLiteral("Uttakssteder"));
    ASSERT_NE(places, nullptr);
    // The main window gets a fixed size so the tab's picture has the same size on every run.
    main->resize(1400, 860);
    save(main.get(), QStringLiteral("places-tab"));
    auto* place = openRecordWindow<TfrmEdtUttakssted>(places, false);
    ASSERT_NE(place, nullptr);
    save(place, QStringLiteral("place-record"));
}

} // namespace
