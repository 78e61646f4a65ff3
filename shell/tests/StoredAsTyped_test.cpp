// What a user types is what the tables keep: on a copy of the demo folder,
// through the main window and the registers' windows, with the keys typed,
// the fields left with Tab or Return, saved through the window's action, and
// every record read back from its table file.
#include "DemoProgram.h"

#include "framework/ListTabs.h"
#include "framework/VlxEdit.h"
#include "framework/VxDbLookUp.h"
#include "framework/VxLookDlg.h"
#include "laboratory/zvBrwTsnLab.h"
#include "laboratory/zvBrwTsnLabAnalyser.h"
#include "laboratory/zvEdtTsnLabAnalyser.h"
#include "registers/frmBrwMhvMain.h"
#include "registers/frmEdtMhvMain.h"
#include "registers/frmEdtMhvPlg.h"
#include "registers/zvBrowseAdrMain.h"
#include "registers/zvEditAdrMain.h"

#include "core/zvDmLookup.h"
#include "db/GridModel.h"

#include <QDir>
#include <QTableView>
#include <QToolButton>

using zv::db::TableDataSet;
using zv::sys::DialogButton;

namespace {

// Fixture whose helpers act on the program only through what a user can reach: named actions, keys
// sent to named widgets, and tab captions. The checks then read the table files through storedText
// and keys, not the window's own state.
class StoredAsTyped : public zv::test::DemoProgram {
protected:
    // The list an outlook item opens in the main window's list panel.
    template <class List>
    List* openList(const char* action)
    {
        // click and shownList come from DemoProgram; callers check the result against nullptr
        // before using it, as openInspection passes a null on.
        click(action);
        return shownList<List>();
    }

    // The row becomes the current one, with its sub-lists on it (as they are
    // once the user pauses there).
    static void goToRow(TfrmBrowse& list, const char* field, const QString& value)
    {
        // goTo only positions the list; FollowCurrentRow is called straight after, so a tab's
        // sub-list can be read at once without waiting for it to follow.
        goTo(&list, field, value);
        list.FollowCurrentRow();
    }

    // An action of a window, triggered as its menu item or shortcut does.
    static void trigger(QWidget* window, const char* action)
    {
        // The lookup is by object name. ASSERT_* in this void helper returns from the helper only,
        // so a missing action fails the test but the caller's next line still runs.
        auto* a = window->findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_NE(a, nullptr) << action;
        // A disabled QAction ignores trigger(), so this assert turns a silent no-op into a named
        // failure.
        ASSERT_TRUE(a->isEnabled()) << action;
        a->trigger();
    }

    // The record window a list opened, with the keyboard.
    template <class Form>
    static Form* recordWindow(TfrmBrowse& list)
    {
        // qobject_cast gives null when EditForm is empty or holds another window class. EXPECT is
        // used rather than ASSERT because a gtest ASSERT cannot return from a function that
        // returns a pointer.
        auto* form = qobject_cast<Form*>(list.EditForm.data());
        EXPECT_NE(form, nullptr);
        if (form) {
            // Activation gives the form the keyboard, so later key clicks reach it rather than the
            // main window.
            EXPECT_TRUE(zv::test::Activate(form));
        }
        return form;
    }

    // Types over what the named edit holds (Delete for nothing) and leaves
    // it with Tab, or Return, from wherever the focus is then.
    static void type(QWidget* window, const char* name, const QString& text, bool byReturn = false)
    {
        auto* edit = window->findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_NE(edit, nullptr) << name;
        ASSERT_TRUE(edit->isEnabled()) << name;
        // Focus first, then selectAll, so the typed keys replace the whole old value rather than
        // being inserted into it.
        edit->setFocus();
        edit->selectAll();
        // keyClicks with an empty string sends no key at all, so clearing needs an explicit Delete
        // on the selection.
        if (text.isEmpty()) QTest::keyClick(edit, Qt::Key_Delete);
        else QTest::keyClicks(edit, text);
        // The leaving key goes to whatever has focus after typing, not to the edit itself, because
        // typing may already have moved focus (for example into a message) and Tab or Return must
        // act there as a user's key would.
        QTest::keyClick(QApplication::focusWidget(), byReturn ? Qt::Key_Return : Qt::Key_Tab);
    }

    // Forwarded so tests call it unqualified like the fixture's other helpers.
    static void clickTab(QTabWidget* pages, const QString& caption) { zv::test::ClickTab(pages, caption); }

    // A field of the one record whose field holds `value`, as the file
    // stores it but for the blanks that pad it (leading blanks count).
    QString storedText(const char* table, const char* field, const QString& value, const char* wanted) const
    {
        // Only trailing blanks are chopped: a stored " 200001   " comes back as " 200001", which
        // is why expected keys keep their leading blank.
        QString text =
            storedWhere(QString::fromLatin1(table), QString::fromLatin1(field), value).value(QString::fromLatin1(wanted));
        while (text.endsWith(QLatin1Char(' '))) text.chop(1);
        return text;
    }

    static QStringList keys(TfrmBrowse& list, const char* field)
    {
        QStringList out;
        TableDataSet& t = *list.ListTable();
        // refresh re-reads the table, so rows posted by another window's dataset show up; the loop
        // then leaves the cursor at eof, moving the list's current row.
        t.refresh();
        for (t.first(); !t.eof(); t.next()) out << t.field(QString::fromLatin1(field)).asString();
        return out;
    }

    static void choose(QComboBox* combo, const QString& text)
    {
        ASSERT_NE(combo, nullptr);
        // findText matches the whole item text and gives -1 when there is none, which the next
        // assert reports with the text sought.
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
        // setCurrentIndex alone emits currentIndexChanged but not activated, which Qt sends only
        // for a user's choice; emitting it here runs the handlers a real pick would run.
        emit combo->activated(index);
    }

    // An inspection of the demo folder, opened from "Befaring" as a double click opens it.
    TfrmEdtMhvMain* openInspection(const QString& tsnid)
    {
        // Each step depends on the one before. A missing list gives null here, and callers assert
        // on the returned window.
        auto* list = openList<TfrmBrwMhvMain>("acBefaring");
        if (!list) return nullptr;
        goToRow(*list, "TSNID", tsnid);
        list->OpenRow();
        return recordWindow<TfrmEdtMhvMain>(*list);
    }
};

// ---------------------------------------------------------------- keys as stored

TEST_F(StoredAsTyped, AnInspectionOfATypedOrPickedAddresseeShowsOnThatAddresseesTilsynTab)
{
    // Two ways of giving the same kind of addressee: its code typed into the lookup's edit, or
    // picked in its search dialog. Each must end up as that addressee's VIRID in NMKMHT and on its
    // Tilsyn tab.
    const struct {
        const char* how;
        const char* rekv;
        const char* virid;   // as NMKADR stores it
    } cases[] = {{"typed", "SE0501", " 200001"}, {"picked", "SE0502", " 200002"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Each pass logs in afresh, because main is reset at the end of the pass, taking its open
        // lists with it.
        logIn();
        auto* inspections = openList<TfrmBrwMhvMain>("acBefaring");
        ASSERT_NE(inspections, nullptr);
        trigger(inspections, "DataSetInsert1");
        auto* form = recordWindow<TfrmEdtMhvMain>(*inspections);
        ASSERT_NE(form, nullptr);
        if (QByteArray(c.how) == "typed") {
            // "Inplace" is the edit inside the lookup, typed into and left with Tab like any
            // field.
            type(form, "Inplace", QString::fromLatin1(c.rekv));
        } else {
            auto* bedrift = form->findChild<TVxDbLookUp*>(QStringLiteral("edAdressat"));
            ASSERT_NE(bedrift, nullptr);
            // The dialog is replaced by a lambda that searches, then accepts only if the lookup's
            // current REKV is the case's code. A search that lands elsewhere is rejected, and the
            // later VIRID check fails rather than storing a wrong addressee.
            bedrift->RunDialog = [&c](TfrmLookDlg& dlg) {
                dlg.Search(QString::fromUtf8("Kafé Lindeberg"));
                return dmLookup->tNMKAdrVirid->field(QStringLiteral("REKV")).asString() == QLatin1String(c.rekv)
                           ? int(QDialog::Accepted)
                           : int(QDialog::Rejected);
            };
            // The click on the lookup's button is what runs RunDialog.
            QTest::mouseClick(bedrift->Button(), Qt::LeftButton);
        }
        choose(form->findChild<QComboBox*>(QStringLiteral("dbcGjelder")), QStringLiteral("Inspeksjon"));
        type(form, "dbkalTilsynsDato", QStringLiteral("06.05.2026"));
        type(form, "edSaksbeh", QStringLiteral("ols"));
        save(form);
        // Still editing after save means the post was refused; the joined dialog texts say why.
        ASSERT_FALSE(form->EditTable()->editing()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
        // The key is read back from the form's own table after the post, so the file is searched
        // for the record just written.
        const QString tsnid = form->EditTable()->field(QStringLiteral("TSNID")).asString();
        EXPECT_EQ(storedText("NMKMHT", "TSNID", tsnid, "VIRID"), QString::fromLatin1(c.virid));

        auto* addressees = openList<TfrmBrowseAdrMain>("acAdr");
        ASSERT_NE(addressees, nullptr);
        goToRow(*addressees, "REKV", QString::fromLatin1(c.rekv));
        addressees->UpdateInfoWin();
        // The tab is shown by clicking its caption, as a user does, before its list is fetched by
        // the same caption.
        clickTab(addressees->findChild<QTabWidget*>(QStringLiteral("PageControl1")), QStringLiteral("Tilsyn"));
        TfrmBrowse* tab = addressees->Tabs()->List(QStringLiteral("Tilsyn"));
        ASSERT_NE(tab, nullptr);
        // Equality with a one-item list: the tab must list this inspection and no other.
        EXPECT_EQ(keys(*tab, "TSNID"), QStringList{tsnid});
        EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
        form->close();
        main.reset();
    }
}

// ---------------------------------------------------------------- links to the parent

TEST_F(StoredAsTyped, AnInspectionOpenedOnItsAddresseesTabKeepsItsAddressee)
{
    logIn();
    auto* addressees = openList<TfrmBrowseAdrMain>("acAdr");
    ASSERT_NE(addressees, nullptr);
    // The inspection is opened from its addressee's Tilsyn tab rather than from "Befaring", which
    // is the path that must keep the link fixed.
    goToRow(*addressees, "REKV", QStringLiteral("100112"));
    addressees->UpdateInfoWin();
    clickTab(addressees->findChild<QTabWidget*>(QStringLiteral("PageControl1")), QStringLiteral("Tilsyn"));
    TfrmBrowse* tab = addressees->Tabs()->List(QStringLiteral("Tilsyn"));
    ASSERT_NE(tab, nullptr);
    goToRow(*tab, "TSNID", QStringLiteral("      2"));
    tab->OpenRow();
    auto* form = recordWindow<TfrmEdtMhvMain>(*tab);
    ASSERT_NE(form, nullptr);
    auto* bedrift = form->findChild<TVxDbLookUp*>(QStringLiteral("edAdressat"));
    ASSERT_NE(bedrift, nullptr);
    // While the inspection is only shown, and while it is edited.
    for (const bool editing : {false, true}) {
        SCOPED_TRACE(editing ? "edited" : "shown");
        if (editing) type(form, "dbeOmrade", QStringLiteral("Kjøkken"));
        EXPECT_FALSE(bedrift->isEnabled());
        EXPECT_FALSE(bedrift->Inplace()->isEnabled());
        // Keys typed into the disabled link and a Tab must neither change the addressee nor start
        // or end an edit: editing() stays false in the first pass and true in the second.
        QTest::keyClicks(bedrift->Inplace(), QStringLiteral("SE0501"));
        QTest::keyClick(bedrift->Inplace(), Qt::Key_Tab);
        EXPECT_EQ(form->EditTable()->editing(), editing) << "no edit begins in the link";
    }
    save(form);
    EXPECT_FALSE(form->EditTable()->editing()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    const zv::test::StoredRecord inspection = storedWhere(QStringLiteral("NMKMHT"), QStringLiteral("TSNID"), QStringLiteral("      2"));
    // The stored VIRID is still the parent's " 100112", though "SE0501" was typed into the link in
    // both passes.
    EXPECT_EQ(inspection.value(QStringLiteral("VIRID")), QStringLiteral(" 100112"));
    EXPECT_EQ(inspection.value(QStringLiteral("OMRADE")).trimmed(), QStringLiteral("Kjøkken"));
    // After the save the tab still lists both of this addressee's inspections, in that order.
    EXPECT_EQ(keys(*tab, "TSNID"), (QStringList{QStringLiteral("      2"), QStringLiteral("      8")}));
}

// ---------------------------------------------------------------- dates

TEST_F(StoredAsTyped, ADateTypedAgainAfterUgyldigDatoIsSavedHoweverTheFieldIsLeft)
{
    // The same steps are run with each way of leaving the date field, since each could take its
    // own path through validation.
    for (const bool byReturn : {false, true}) {
        SCOPED_TRACE(byReturn ? "Return" : "Tab");
        logIn();
        auto* form = openInspection(QStringLiteral("      1"));
        ASSERT_NE(form, nullptr);
        clickTab(form->findChild<QTabWidget*>(QStringLiteral("PageControl1")), QStringLiteral("Pålegg/vedtak"));
        TfrmBrowse* orders = form->Tabs()->List(QStringLiteral("Pålegg/vedtak"));
        ASSERT_NE(orders, nullptr);
        goToRow(*orders, "PLGID", QStringLiteral("      1"));
        orders->OpenRow();
        auto* order = recordWindow<TfrmEdtMhvPlg>(*orders);
        ASSERT_NE(order, nullptr);
        // 31.02.2027 is not a real date, so exactly one "Ugyldig dato" message must appear.
        type(order, "dbkFrist", QStringLiteral("31.02.2027"), byReturn);
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Ugyldig dato: 31.02.2027")});
        type(order, "dbkFrist", QStringLiteral("15.01.2027"), byReturn);
        // After the refused date and a valid retype the record must still count as changed, or the
        // save below would have nothing to post.
        EXPECT_TRUE(order->findChild<QAction*>(QStringLiteral("DataSetPost1"))->isEnabled())
            << "\"Lagre\" on a saved record";
        save(order);
        EXPECT_FALSE(order->EditTable()->editing());
        // The typed 15.01.2027 is stored as the digits 20270115, year first.
        EXPECT_EQ(storedText("NMKMHP", "PLGID", QStringLiteral("      1"), "FRIST"), QStringLiteral("20270115"));
        // dialogs is not cleared, so a count of one means the first message only and no new one
        // from the retype or the save.
        EXPECT_EQ(dialogs->texts().size(), 1) << dialogs->texts().join(QLatin1Char('|')).toStdString();
        order->close();
        form->close();
        // main is reset so the second pass starts from a new login.
        main.reset();
    }
}

// ---------------------------------------------------------------- numbers

// Answers typed into the analysis window under the number format of their
// analysis (pH 99.9, turbidity 99.99, Salmonella "!", a control sample
// without a format), then marked against the demo's limits for drinking water.
TEST_F(StoredAsTyped, AnswersKeepTheirDigitsAndAreMarkedByTheirValue)
{
    // svar and resultat are the trimmed SVAR and RESULTAT read back from NMK241. A comma typed as
    // the decimal sign is stored as a point ("7,9" gives "7.9"), and "+" for Salmonella gives SVAR
    // "+" but RESULTAT "Påvist".
    const struct {
        const char* analysis;
        const char* typed;
        const char* svar;
        const char* resultat;
        const char* mark;   // the limit mark in the list; null: not looked at here
    } cases[] = {
        {"pH", "7,9", "7.9", "7.9", " "},
        {"pH", "7.9", "7.9", "7.9", " "},
        {"Turbiditet", "2,5", "2.5", "2.5", "!"},
        {"Turbiditet", "0.25", "0.25", "0.25", " "},
        {"Salmonella", "+", "+", "Påvist", nullptr},
        {"Intern kontrollprøve", "<0,5", "<0.5", "<0.5", " "},
        {"Intern kontrollprøve", ">10", ">10", ">10", " "},
    };
    logIn();
    auto* samples = openList<TfrmBrwTsnLab>("acMhvProver");
    ASSERT_NE(samples, nullptr);
    goToRow(*samples, "PRVID", QStringLiteral("      4"));
    samples->Tabs()->ShowTab(QStringLiteral("Analyser"));
    auto* analyses = qobject_cast<TfrmBrwTsnLabAnalyser*>(samples->Tabs()->List(QStringLiteral("Analyser")));
    ASSERT_NE(analyses, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.analysis) + " " + c.typed);
        trigger(analyses, "DataSetInsert1");
        auto* form = recordWindow<TfrmEdtTsnLabAnalyser>(*analyses);
        ASSERT_NE(form, nullptr);
        auto* analysis = form->findChild<QComboBox*>(QStringLiteral("cbAnalyse"));
        ASSERT_NE(analysis, nullptr);
        // The combo's items begin with the analysis name but may carry more text, so the first
        // item starting with it is used; the loop stops at the first match because of the index <
        // 0 test.
        int index = -1;
        for (int i = 0; i < analysis->count() && index < 0; ++i)
            if (analysis->itemText(i).startsWith(QString::fromUtf8(c.analysis))) index = i;
        ASSERT_GE(index, 0);
        choose(analysis, analysis->itemText(index));
        type(form, "dbeSvar", QString::fromUtf8(c.typed));
        save(form);
        ASSERT_FALSE(form->EditTable()->editing()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
        // USID is read from the saved record in the form, so the stored row found is the one just
        // added.
        const QString usid = form->EditTable()->field(QStringLiteral("USID")).asString();
        const zv::test::StoredRecord row = storedWhere(QStringLiteral("NMK241"), QStringLiteral("USID"), usid);
        EXPECT_EQ(row.value(QStringLiteral("SVAR")).trimmed(), QString::fromUtf8(c.svar));
        EXPECT_EQ(row.value(QStringLiteral("RESULTAT")).trimmed(), QString::fromUtf8(c.resultat));
        EXPECT_EQ(row.value(QStringLiteral("PRVID")), QStringLiteral("      4"));
        // The form is closed before the list is read, so the mark is looked up in the list behind
        // it.
        form->close();
        if (c.mark) {
            TableDataSet& list = *analyses->ListTable();
            ASSERT_TRUE(list.locate({QStringLiteral("USID")}, {usid}));
            // leftJustified(1) turns an empty mark into " ", so "no mark" and a blank mark compare
            // the same.
            EXPECT_EQ(list.field(QStringLiteral("GrenseMerk")).asString().leftJustified(1), QString::fromLatin1(c.mark));
        }
    }
    // Any message from any of the seven saves fails the test here.
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
}

// The same answers typed into the analyses' grid in speed edit (F5): the
// cell takes the mask of its row's analysis.
TEST_F(StoredAsTyped, InSpeedEditAnAnswerKeepsItsDigits)
{
    // Both rows belong to sample 1. The empty case types nothing and clears the cell with Delete,
    // which must store an empty SVAR.
    const struct {
        const char* usid;   // an analysis of sample 1: pH (99.9) and a count (999)
        const char* typed;
        const char* svar;
    } cases[] = {{"      4", "7,6", "7.6"}, {"      4", "8.1", "8.1"}, {"      4", "", ""}, {"      2", "12", "12"}};
    logIn();
    auto* samples = openList<TfrmBrwTsnLab>("acMhvProver");
    ASSERT_NE(samples, nullptr);
    samples->Tabs()->ShowTab(QStringLiteral("Analyser"));
    goToRow(*samples, "PRVID", QStringLiteral("      1"));
    auto* analyses = qobject_cast<TfrmBrwTsnLabAnalyser*>(samples->Tabs()->List(QStringLiteral("Analyser")));
    ASSERT_NE(analyses, nullptr);
    auto* grid = analyses->findChild<QTableView*>(QStringLiteral("dbgBrowse"));
    ASSERT_NE(grid, nullptr);
    grid->setFocus();
    // F5 on the focused grid switches speed edit on; the assert confirms the list took it.
    QTest::keyClick(grid, Qt::Key_F5);
    ASSERT_TRUE(analyses->SpeedEditing());
    // The column is found by field name, so the cell chosen does not depend on the grid's column
    // order.
    const int answer = analyses->Model()->columns().indexOf(QStringLiteral("SVAR"));
    ASSERT_GE(answer, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.usid) + " " + c.typed);
        goToRow(*analyses, "USID", QString::fromLatin1(c.usid));
        // The current cell is set on the row goToRow made current, in the SVAR column.
        grid->setCurrentIndex(analyses->Model()->index(analyses->Model()->currentRow(), answer));
        QTest::keyClick(grid, Qt::Key_F2);
        auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(cell, nullptr);
        // F2 must open the list's own editor, named edSvar, not a generic cell editor.
        ASSERT_EQ(cell->objectName(), QStringLiteral("edSvar"));
        cell->selectAll();
        if (*c.typed) QTest::keyClicks(cell, QString::fromLatin1(c.typed));
        else QTest::keyClick(cell, Qt::Key_Delete);
        QTest::keyClick(cell, Qt::Key_Return);
        // Runs pending deleteLater calls, so the closed editor is gone before the stored value is
        // read and before the next F2 opens one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // storedText chops trailing blanks, so a cleared SVAR reads as an empty string.
        EXPECT_EQ(storedText("NMK241", "USID", QString::fromLatin1(c.usid), "SVAR"), QString::fromLatin1(c.svar));
    }
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
}

// DIVDATA holds several parts by position; the discount sits at offset 40, two characters wide.
TEST_F(StoredAsTyped, AnEmptiedDiscountIsStoredEmpty)
{
    logIn();
    auto* addressees = openList<TfrmBrowseAdrMain>("acAdr");
    ASSERT_NE(addressees, nullptr);
    goToRow(*addressees, "REKV", QStringLiteral("100104"));
    addressees->OpenRow();
    auto* form = recordWindow<TfrmAdrEditMain>(*addressees);
    ASSERT_NE(form, nullptr);
    // storedText chopped the trailing blanks, so padding back to 50 lets left(40) and mid(40, 2)
    // be taken from any stored length.
    const QString before = storedText("NMKADR", "REKV", QStringLiteral("100104"), "DIVDATA").leftJustified(50);
    // "5" first, then "", so the second pass must empty what the first stored.
    for (const char* typed : {"5", ""}) {
        SCOPED_TRACE(std::string("Rabatt ") + typed);
        type(form, "edRabatt", QString::fromLatin1(typed));
        save(form);
        ASSERT_FALSE(form->EditTable()->editing()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
        const QString divdata = storedText("NMKADR", "REKV", QStringLiteral("100104"), "DIVDATA").leftJustified(50);
        // Worked example: "5" must give "5 " at offsets 40–41, and "" must give two blanks.
        EXPECT_EQ(divdata.mid(40, 2), QString::fromLatin1(typed).leftJustified(2)) << divdata.toStdString();
        EXPECT_EQ(divdata.left(40), before.left(40)) << "the other parts keep their positions";
    }
}

// ---------------------------------------------------------------- sub-lists

TEST_F(StoredAsTyped, InSpeedEditTheAnalysesFollowTheSampleAndGetItsKey)
{
    logIn();
    auto* samples = openList<TfrmBrwTsnLab>("acMhvProver");
    ASSERT_NE(samples, nullptr);
    samples->Tabs()->ShowTab(QStringLiteral("Analyser"));
    goToRow(*samples, "PRVID", QStringLiteral("      1"));
    auto* analyses = qobject_cast<TfrmBrwTsnLabAnalyser*>(samples->Tabs()->List(QStringLiteral("Analyser")));
    ASSERT_NE(analyses, nullptr);
    // Before any move the analyses list sits on sample "      1".
    EXPECT_EQ(analyses->ListTable()->field(QStringLiteral("PRVID")).asString(), QStringLiteral("      1"));

    auto* grid = samples->findChild<QTableView*>(QStringLiteral("dbgBrowse"));
    ASSERT_NE(grid, nullptr);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F5);
    ASSERT_TRUE(samples->SpeedEditing());
    // Down moves in the samples grid without FollowCurrentRow, so the analyses have to follow by
    // themselves.
    QTest::keyClick(grid, Qt::Key_Down);
    const QString current = samples->ListTable()->field(QStringLiteral("PRVID")).asString();
    ASSERT_NE(current, QStringLiteral("      1"));
    // The wait gives the analyses time to follow the key move before they are read.
    QTest::qWait(700);
    QStringList owners;
    for (const QString& prvid : keys(*analyses, "PRVID"))
        if (!owners.contains(prvid)) owners << prvid;
    // Distinct PRVIDs of the list must be exactly the current sample's; an empty list would also
    // fail here.
    EXPECT_EQ(owners, QStringList{current}) << "the analyses of the current sample";

    // A new analysis, right after the next move, is filed under the sample on screen.
    QTest::keyClick(grid, Qt::Key_Down);
    const QString next = samples->ListTable()->field(QStringLiteral("PRVID")).asString();
    trigger(analyses, "DataSetInsert1");
    auto* form = recordWindow<TfrmEdtTsnLabAnalyser>(*analyses);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->EditTable()->field(QStringLiteral("PRVID")).asString(), next);
    // Cancelled before closing, so nothing is saved.
    form->EditTable()->cancel();
    form->close();
}

// ---------------------------------------------------------------- another station

TEST_F(StoredAsTyped, AnotherStationsChangeIsNotOverwrittenUnasked)
{
    logIn();
    auto* form = openInspection(QStringLiteral("      3"));
    ASSERT_NE(form, nullptr);
    {
        // A second dataset on the same file plays the other station: it changes OMRADE of
        // inspection 3 while the form already shows that record, and it goes out of scope before
        // the form saves.
        TableDataSet station;
        station.setDatabaseName(demo->path());
        station.setTableName(QStringLiteral("NMKMHT.DBF"));
        station.open();
        ASSERT_TRUE(station.locate({QStringLiteral("TSNID")}, {QStringLiteral("      3")}));
        station.edit();
        station.field(QStringLiteral("OMRADE")).setValue(QStringLiteral("Endret på stasjon B"));
        station.post();
    }
    // The first key lands in the field the other station changed.
    auto* omrade = form->findChild<QLineEdit*>(QStringLiteral("dbeOmrade"));
    omrade->setFocus();
    // end(false) moves the cursor to the end without a selection, so the typed text is added to
    // the old value instead of replacing it.
    omrade->end(false);
    QTest::keyClicks(omrade, QStringLiteral(" og slam"));
    // The answer is queued before the save that asks the question.
    dialogs->answer(DialogButton::No);
    save(form);
    ASSERT_EQ(dialogs->texts().size(), 1);
    EXPECT_TRUE(dialogs->texts().first().contains(QStringLiteral("endret av en annen bruker")));
    // Answering No keeps the form editing with its text, and the other station's value stays in
    // the file.
    EXPECT_TRUE(form->EditTable()->editing());
    EXPECT_EQ(storedText("NMKMHT", "TSNID", QStringLiteral("      3"), "OMRADE"), QStringLiteral("Endret på stasjon B"));
    form->EditTable()->cancel();
}

// ---------------------------------------------------------------- leaving the program

TEST_F(StoredAsTyped, LeavingTheProgramAsksFirstAndAvbrytKeepsEverythingOpen)
{
    logIn();
    auto* form = openInspection(QStringLiteral("      3"));
    ASSERT_NE(form, nullptr);
    // The unsaved change is what makes leaving the program ask a second question.
    type(form, "dbeOmrade", QStringLiteral("Vannbehandling"));
    ASSERT_TRUE(form->EditTable()->editing());

    dialogs->answer(DialogButton::Yes);      // "Avslutte programmet?"
    dialogs->answer(DialogButton::Cancel);   // "Vil du lagre endringene i ...?"
    // The first pass answers Yes to leaving and Cancel to saving, so nothing may close and the
    // edit stays open.
    trigger(main.get(), "acAvslutt");
    EXPECT_EQ(dialogs->texts().size(), 2);
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->EditTable()->editing());

    dialogs->clear();
    // Yes to both questions: the program closes and the change is saved first.
    dialogs->answer(DialogButton::Yes);
    dialogs->answer(DialogButton::Yes);
    trigger(main.get(), "acAvslutt");
    EXPECT_FALSE(main->isVisible());
    // The stored OMRADE shows the save happened on the way out.
    EXPECT_EQ(storedText("NMKMHT", "TSNID", QStringLiteral("      3"), "OMRADE"), QStringLiteral("Vannbehandling"));
}

} // namespace

namespace {

// Pictures for review: a new inspection with the addressee code typed into
// "Bedrift", and the addressee's "Tilsyn" tab showing it after the save. Run
// on a display with ZV_SCREENSHOT_DIR set; skipped otherwise.
TEST_F(StoredAsTyped, ScreensOfANewInspectionOnItsAddresseesTab)
{
    const QString out = qEnvironmentVariable("ZV_SCREENSHOT_DIR");
    // Without the variable there is nowhere to write, so the test is skipped rather than failed.
    if (out.isEmpty()) GTEST_SKIP() << "ZV_SCREENSHOT_DIR not set";
    logIn();
    // A fixed size makes each run's pictures the same size.
    main->resize(1400, 860);
    auto* inspections = openList<TfrmBrwMhvMain>("acBefaring");
    ASSERT_NE(inspections, nullptr);
    trigger(inspections, "DataSetInsert1");
    auto* form = recordWindow<TfrmEdtMhvMain>(*inspections);
    ASSERT_NE(form, nullptr);
    type(form, "Inplace", QStringLiteral("SE0501"));
    choose(form->findChild<QComboBox*>(QStringLiteral("dbcGjelder")), QStringLiteral("Inspeksjon"));
    type(form, "dbkalTilsynsDato", QStringLiteral("06.05.2026"));
    type(form, "edSaksbeh", QStringLiteral("ols"));
    // A few rounds of events let pending layout and painting finish before the window is grabbed.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    form->grab().save(QDir(out).filePath(QStringLiteral("inspection-typed.png")));
    save(form);
    ASSERT_FALSE(form->EditTable()->editing());
    form->close();
    auto* addressees = openList<TfrmBrowseAdrMain>("acAdr");
    ASSERT_NE(addressees, nullptr);
    // The addressee whose code was typed above, so its Tilsyn tab should show the inspection just
    // saved.
    goToRow(*addressees, "REKV", QStringLiteral("SE0501"));
    addressees->UpdateInfoWin();
    clickTab(addressees->findChild<QTabWidget*>(QStringLiteral("PageControl1")), QStringLiteral("Tilsyn"));
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    main->grab().save(QDir(out).filePath(QStringLiteral("addressee-tilsyn.png")));
}

} // namespace
