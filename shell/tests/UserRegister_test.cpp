// The user register and the logged-in users as a user of the office reaches
// them from the main window's "Verktøy", on a copy of the demo folder: a new
// user is typed in, given a password and rights, saved and read back from
// the table file, and then logs in and sees the areas of exactly those
// rights; a password is never shown and written only when changed; only the
// system right gives rights; the logged-in users are listed and the log-ins
// of earlier days removed.
#include "DemoProgram.h"
#include "WhenShown.h"

#include "registers/uAdgangFrame.h"
#include "registers/zvBrwSaksbeh.h"
#include "registers/zvEdtSaksbeh.h"
#include "registers/zvusers.h"
#include "shell/AreaActions.h"
#include "shell/zvlogin.h"

#include "core/zvDmLookup.h"
#include "db/TableDataSet.h"
#include "framework/VxLookDlg.h"
#include "framework/VxLookUp.h"
#include "sys/FixedClock.h"
#include "sys/testing/RecordingShell.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBox>
#include <QTreeWidget>

using zv::sys::DialogButton;
using zv::test::Activate;
using zv::test::ClickTab;

namespace {

class UserRegister : public zv::test::DemoProgram {
protected:
    // "Verktøy" > "Brukerbehandling": the user list in the main window.
    TfrmBrwSaksbeh* openRegister()
    {
        main->Verkty1->aboutToShow();
        EXPECT_TRUE(main->Brukerbehandling1->isVisible());
        main->Brukerbehandling1->trigger();
        return shownList<TfrmBrwSaksbeh>();
    }

    // The user's record window, from his row of the list.
    TfrmEdtSaksbeh* openUser(TfrmBrwSaksbeh* list, const QString& kode)
    {
        goTo(list, "KODE", kode);
        return openRecordWindow<TfrmEdtSaksbeh>(list, false);
    }

    // "Passord:" and its "...": the new password typed twice, then Return.
    void changePassword(TfrmEdtSaksbeh* form, const QString& password)
    {
        WhenShown dialog(QStringLiteral("frmNewPass"), [&](QWidget* w) {
            auto* first = w->findChild<QLineEdit*>(QStringLiteral("Edit1"));
            auto* second = w->findChild<QLineEdit*>(QStringLiteral("Edit2"));
            auto* ok = w->findChild<QPushButton*>(QStringLiteral("bOK"));
            first->setFocus();
            QTest::keyClicks(first, password);
            EXPECT_FALSE(ok->isEnabled()) << "not before the password is confirmed";
            QTest::keyClick(first, Qt::Key_Tab);
            QTest::keyClicks(second, password);
            EXPECT_TRUE(ok->isEnabled());
            QTest::keyClick(second, Qt::Key_Return);
        });
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("bPassord")), Qt::LeftButton);
        EXPECT_EQ(dialog.shown(), 1);
        // The keyboard is back in the window the dialog came from.
        EXPECT_TRUE(Activate(form));
    }

    static QTableWidget* grid(TfrmEdtSaksbeh* form) { return form->findChild<QTableWidget*>(QStringLiteral("sgAdgang")); }

    static void clickCell(QTableWidget* g, int row, int column)
    {
        const QRect cell = g->visualRect(g->model()->index(row, column));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // The user record as stored (a code of another kind may have the same letters).
    zv::test::StoredRecord storedUser(const char* kode) const
    {
        const auto users = stored(QStringLiteral("NMK50"), [kode](const zv::test::StoredRecord& r) {
            return r.value(QStringLiteral("T")) == QLatin1String("I") && r.value(QStringLiteral("KODE")).trimmed() == QLatin1String(kode);
        });
        EXPECT_EQ(users.size(), 1) << kode;
        return users.value(0);
    }
    QString storedDiverse(const char* kode) const { return storedUser(kode).value(QStringLiteral("DIVERSE")); }
};

// The whole way: the administrator makes a user with rights in two areas,
// the user logs in with his own password and meets those areas and no other.
TEST_F(UserRegister, ANewUserGetsRightsAndLogsInToExactlyThoseAreas)
{
    logIn();
    TfrmBrwSaksbeh* list = openRegister();
    auto* form = openRecordWindow<TfrmEdtSaksbeh>(list, true);
    ASSERT_NE(form, nullptr);
    typeInto(form, "dbeKode", QStringLiteral("nybx"));   // three letters at most
    typeInto(form, "dbeNavn", QStringLiteral("Nina Ytre Berg"), Qt::Key_Return);
    typeInto(form, "dbeStilling", QStringLiteral("Miljørådgiver"));
    typeInto(form, "edTelefon", QStringLiteral("32 11 70 40"));
    typeInto(form, "edEMail", QStringLiteral("nina.berg@miljotilsyn.example"), Qt::Key_Return);
    EXPECT_TRUE(form->findChild<QCheckBox*>(QStringLiteral("cbAktiv"))->isChecked());
    changePassword(form, QStringLiteral("hemmel"));
    EXPECT_EQ(form->findChild<QLineEdit*>(QStringLiteral("ePassord"))->text(),
              QString::fromLatin1(TfrmEdtSaksbeh::kPasswordPlaceholder));

    ClickTab(form->findChild<QTabWidget*>(QStringLiteral("PageControl1")), QStringLiteral("Adgang"));
    QTableWidget* g = grid(form);
    ASSERT_NE(g, nullptr);
    auto* rights = form->findChild<TfrmAdgang*>();
    for (int row = 0; row < 10; ++row) EXPECT_EQ(rights->MarkedColumn(row), 1) << "a new user has no rights: " << row;
    clickCell(g, 1, 2);                          // Adressater: "Endre"
    for (int i = 0; i < 8; ++i) QTest::keyClick(g, Qt::Key_Down);
    QTest::keyClick(g, Qt::Key_Left);
    QTest::keyClick(g, Qt::Key_Space);           // MHV: "Lese"
    EXPECT_EQ(rights->MarkedColumn(1), 3);
    EXPECT_EQ(rights->MarkedColumn(9), 2);
    EXPECT_EQ(g->item(9, 1)->text(), QStringLiteral("Lese"));
    ASSERT_TRUE(save(form)) << shownTexts().toStdString();

    const zv::test::StoredRecord user = storedUser("NYB");
    EXPECT_EQ(user.value(QStringLiteral("T")), QStringLiteral("I"));
    EXPECT_EQ(user.value(QStringLiteral("KODE")), QStringLiteral("NYB   "));
    EXPECT_EQ(user.value(QStringLiteral("TEKST")).trimmed(), QStringLiteral("Nina Ytre Berg"));
    EXPECT_EQ(user.value(QStringLiteral("PLSU")).trimmed(), QStringLiteral("Miljørådgiver"));
    // The password, then an explicit digit per area: the two areas the grid
    // does not show keep every right.
    EXPECT_EQ(user.value(QStringLiteral("DIVERSE")), QStringLiteral("HEMMEL151119111913") + QString(12, QLatin1Char(' ')));
    EXPECT_EQ(user.value(QStringLiteral("TABID")).size(), 7);
    EXPECT_TRUE(user.value(QStringLiteral("TABID")).startsWith(QLatin1Char(' ')));
    const zv::test::StoredRecord contact = storedWhere(QStringLiteral("NMK54"), QStringLiteral("INITIAL"), QStringLiteral("NYB"));
    EXPECT_EQ(contact.value(QStringLiteral("REKV")), QStringLiteral("900001"));
    EXPECT_EQ(contact.value(QStringLiteral("NAVN")).trimmed(), QStringLiteral("Nina Ytre Berg"));
    EXPECT_EQ(contact.value(QStringLiteral("TELEFON")).trimmed(), QStringLiteral("32 11 70 40"));
    EXPECT_EQ(contact.value(QStringLiteral("EPOST")).trimmed(), QStringLiteral("nina.berg@miljotilsyn.example"));
    form->close();

    // The administrator's session ends; Nina logs in at the same workstation.
    main.reset();
    auto next = std::make_unique<TfrmMain1>();
    auto* login = qobject_cast<TfrmLogin1*>(next->LoginForm.data());
    ASSERT_NE(login, nullptr);
    login->show();
    login->eUser->clear();
    QTest::keyClicks(login->eUser, QStringLiteral("nyb"));
    login->ePassword->clear();
    QTest::keyClicks(login->ePassword, QStringLiteral("hemmel"));
    ASSERT_TRUE(login->bOk->isEnabled()) << login->lblUser->text().toStdString();
    QTest::mouseClick(login->bOk, Qt::LeftButton);
    ASSERT_EQ(next->Sec()->UserCode, QStringLiteral("NYB"));

    QStringList pages;
    for (int i = 0; i < next->vsOutlookMain->count(); ++i) pages << next->vsOutlookMain->itemText(i);
    EXPECT_EQ(pages, (QStringList{QStringLiteral("Adressater"), QStringLiteral("MHV"), QStringLiteral("Arkiv")}));
    next->Verkty1->aboutToShow();
    struct Seen {
        const char* action;
        bool visible;
    };
    const Seen seen[] = {
        {"acAdr", true},      {"acMhvAdr", true},  {"acBefaring", true},          {"acArkiv", false},
        {"acPostliste", false}, {"acSeries", false}, {"Brukerbehandling1", true}, {"acUsers", false},
    };
    for (const Seen& s : seen) {
        QAction* a = next->findChild<QAction*>(QLatin1String(s.action));
        ASSERT_NE(a, nullptr) << s.action;
        EXPECT_EQ(a->isVisible(), s.visible) << s.action;
    }
    // In the addressees she changes but creates nothing; in MHV she reads.
    EXPECT_TRUE(next->Sec()->Has(akAdressat, rtRead | rtChange));
    EXPECT_FALSE(next->Sec()->Has(akAdressat, rtCreate));
    EXPECT_TRUE(next->Sec()->Has(akMhv, rtRead));
    EXPECT_FALSE(next->Sec()->Has(akMhv, rtChange));
    EXPECT_EQ(next->Sec()->GetRights(akArkiv), 0);
    EXPECT_EQ(next->Sec()->GetRights(akSystem), 0);
    next.reset();
}

// Initials name one user: a new user cannot take initials another has, nor
// go without initials, and nothing is written for him.
TEST_F(UserRegister, ANewUserCannotTakeAnotherUsersInitialsNorGoWithout)
{
    const struct {
        const char* initials;
        const char* refusal;
    } cases[] = {
        {"kbh", "Det finnes allerede en bruker med disse initialene."},
        {"", "Initialer kan ikke være tom."},
    };
    logIn();
    const auto isUser = [](const zv::test::StoredRecord& r) { return r.value(QStringLiteral("T")) == QLatin1String("I"); };
    const int users = int(stored(QStringLiteral("NMK50"), isUser).size());
    TfrmBrwSaksbeh* list = openRegister();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.initials);
        dialogs->clear();
        auto* form = openRecordWindow<TfrmEdtSaksbeh>(list, true);
        ASSERT_NE(form, nullptr);
        typeInto(form, "dbeKode", QString::fromUtf8(c.initials));
        typeInto(form, "dbeNavn", QStringLiteral("Karl Bjørn Hagen"));
        EXPECT_FALSE(save(form));
        EXPECT_EQ(dialogs->texts(), QStringList{QString::fromUtf8(c.refusal)});
        EXPECT_EQ(stored(QStringLiteral("NMK50"), isUser).size(), users);
        EXPECT_TRUE(stored(QStringLiteral("NMK54"), [](const zv::test::StoredRecord& r) { return r.value(QStringLiteral("NAVN")).startsWith(QLatin1String("Karl")); }).isEmpty());
        form->EditTable()->cancel();
        form->close();
    }
}

// An existing user's window shows a placeholder for the password; a save
// that did not change it leaves it as stored, and writes the rights the grid
// showed. A changed password is written in upper case.
TEST_F(UserRegister, ThePasswordIsNeverShownAndWrittenOnlyWhenChanged)
{
    logIn();
    const QString before = storedDiverse("TRH");
    ASSERT_EQ(before.mid(6, 12), QStringLiteral("156116131116"));
    TfrmBrwSaksbeh* list = openRegister();
    TfrmEdtSaksbeh* form = openUser(list, QStringLiteral("TRH"));
    ASSERT_NE(form, nullptr);
    auto* password = form->findChild<QLineEdit*>(QStringLiteral("ePassord"));
    EXPECT_EQ(password->text(), QString::fromLatin1(TfrmEdtSaksbeh::kPasswordPlaceholder));
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    for (QLineEdit* e : form->findChildren<QLineEdit*>())
        EXPECT_NE(e->text(), before.left(6).trimmed()) << e->objectName().toStdString();
    auto* rights = form->findChild<TfrmAdgang*>();
    const int shown[] = {1, 3, 4, 1, 1, 1, 2, 1, 1, 4};
    for (int row = 0; row < 10; ++row) EXPECT_EQ(rights->MarkedColumn(row), shown[row]) << row;

    typeInto(form, "dbeStilling", QStringLiteral("Seniorkonsulent"));
    typeInto(form, "edTelefon", QStringLiteral("913 45 678"), Qt::Key_Return);
    ASSERT_TRUE(save(form)) << shownTexts().toStdString();
    EXPECT_EQ(storedDiverse("TRH"), before);
    const zv::test::StoredRecord contact = storedWhere(QStringLiteral("NMK54"), QStringLiteral("INITIAL"), QStringLiteral("TRH"));
    EXPECT_EQ(contact.value(QStringLiteral("TELEFON")).trimmed(), QStringLiteral("913 45 678"));
    EXPECT_EQ(contact.value(QStringLiteral("STILLING")).trimmed(), QStringLiteral("Seniorkonsulent"));
    EXPECT_EQ(contact.value(QStringLiteral("EPOST")).trimmed(), QStringLiteral("trine.haugen@miljotilsyn.example"));

    changePassword(form, QStringLiteral("ny2"));
    ASSERT_TRUE(save(form)) << shownTexts().toStdString();
    EXPECT_EQ(storedDiverse("TRH"), QStringLiteral("NY2   ") + before.mid(6));
    form->close();
}

// "Nullstill", a click on a column's header, the copy of another user's
// rights and the "Aktiv" mark, each saved and read back.
TEST_F(UserRegister, TheGridsButtonsAndTheActiveMarkAreSavedAsShown)
{
    logIn();
    TfrmBrwSaksbeh* list = openRegister();
    TfrmEdtSaksbeh* form = openUser(list, QStringLiteral("SIL"));
    ASSERT_NE(form, nullptr);
    const QString password = storedDiverse("SIL").left(6);
    ClickTab(form->findChild<QTabWidget*>(QStringLiteral("PageControl1")), QStringLiteral("Adgang"));
    QTableWidget* g = grid(form);
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* digits;   // the twelve stored digits after the save
    };
    const Step steps[] = {
        {"a click on the header \"System\"",
         [&] {
             QHeaderView* header = g->horizontalHeader();
             QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                               QPoint(header->sectionViewportPosition(6) + 10, header->height() / 2));
         },
         "999991999199"},
        {"\"Nullstill\"", [&] { QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("bNil")), Qt::LeftButton); },
         "111111111111"},
        {"\"Kopier adgang fra......\" Trine Haugen",
         [&] {
             auto* pick = form->findChild<TVxLookUp*>(QStringLiteral("mlCopyPerson"));
             pick->RunDialog = [](TfrmLookDlg& dlg) {
                 dlg.Search(QStringLiteral("Trine"));
                 return dmLookup->tSaksbeh->field(QStringLiteral("KODE")).asString().trimmed() == QLatin1String("TRH")
                            ? int(QDialog::Accepted)
                            : int(QDialog::Rejected);
             };
             QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("bCopy")), Qt::LeftButton);
             pick->RunDialog = {};
         },
         "156111131116"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        ASSERT_TRUE(save(form)) << shownTexts().toStdString();
        EXPECT_EQ(storedDiverse("SIL"), password + QLatin1String(s.digits) + QString(12, QLatin1Char(' ')));
    }

    ClickTab(form->findChild<QTabWidget*>(QStringLiteral("PageControl1")), QStringLiteral("Data"));
    auto* active = form->findChild<QCheckBox*>(QStringLiteral("cbAktiv"));
    for (const char* name : {"Silje Nygård #", "Silje Nygård"}) {
        QTest::mouseClick(active, Qt::LeftButton, {}, QPoint(5, active->height() / 2));
        ASSERT_TRUE(save(form)) << shownTexts().toStdString();
        EXPECT_EQ(storedUser("SIL").value(QStringLiteral("TEKST")).trimmed(),
                  QString::fromUtf8(name));
        EXPECT_EQ(active->isChecked(), QString::fromUtf8(name).endsWith(QLatin1Char('#')) ? false : true);
    }
    form->close();
}

// "Send E-Post" of the list's menu writes to the row's user, and is offered
// only where the user has an address.
TEST_F(UserRegister, TheListsMenuWritesToAUserWithAnAddress)
{
    logIn();
    TfrmBrwSaksbeh* list = openRegister();
    ASSERT_NE(list, nullptr);
    auto* menu = list->findChild<QMenu*>(QStringLiteral("popGrid"));
    auto* send = list->findChild<QAction*>(QStringLiteral("SendEPost1"));
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(send, nullptr);
    EXPECT_TRUE(menu->actions().contains(send));
    struct Case {
        const char* kode;
        const char* mailto;   // "" the item is not offered
    };
    const Case cases[] = {{"TRH", "mailto:trine.haugen@miljotilsyn.example"}, {"SIL", ""}, {"EMO", ""}};
    for (const Case& c : cases) {
        zv::sys::RecordingShell shell;
        goTo(list, "KODE", QLatin1String(c.kode));
        menu->aboutToShow();
        EXPECT_EQ(send->isEnabled(), *c.mailto != 0) << c.kode;
        if (!send->isEnabled()) continue;
        send->trigger();
        ASSERT_EQ(shell.opened.size(), 1u) << c.kode;
        EXPECT_EQ(shell.opened.front().toString(), QLatin1String(c.mailto));
    }
}

// A user who may give rights sees the page "Adgang" and sets anyone's
// password; one with less changes only his own; without the system right
// the register does not open at all.
TEST_F(UserRegister, OnlyTheSystemRightGivesRightsAndOthersPasswords)
{
    logIn();
    main->Sec()->Rights[size_t(akSaksbeh)] = rtRead | rtChange | rtCreate | rtDelete | rtStatus;
    TfrmBrwSaksbeh* list = openRegister();
    TfrmEdtSaksbeh* form = openUser(list, QStringLiteral("KBH"));
    ASSERT_NE(form, nullptr);
    auto* pages = form->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    EXPECT_FALSE(pages->isTabVisible(1)) << "Adgang";
    const QString before = storedDiverse("KBH");
    {
        WhenShown dialog(QStringLiteral("frmNewPass"), [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("bPassord")), Qt::LeftButton);
        EXPECT_EQ(dialog.shown(), 0);
    }
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Du har ikke nok rettigheter til å endre passordet\r"
                                                           "Du kan endre ditt eget passord.\r"
                                                           "Kun de som har systemrettigheter kan endre alle passordene.")});
    form->close();
    form = openUser(list, QStringLiteral("ADM"));
    ASSERT_NE(form, nullptr);
    changePassword(form, QStringLiteral("eget"));
    ASSERT_TRUE(save(form)) << shownTexts().toStdString();
    EXPECT_TRUE(storedDiverse("ADM").startsWith(QStringLiteral("EGET  ")));
    EXPECT_EQ(storedDiverse("KBH"), before);
    form->close();
    list->close();

    main->Sec()->Rights[size_t(akSystem)] = rtRead | rtChange | rtCreate | rtDelete | rtStatus;
    main->Verkty1->aboutToShow();
    EXPECT_FALSE(main->AreaActions()->Action(QStringLiteral("acUsers"))->isVisible());
}

// Without the system right "Brukerbehandling" opens no register: it shows
// the user's own record, without the rights page, where he changes his own
// password; it is saved at once though he may not change user records.
TEST_F(UserRegister, AUserWithoutTheSystemRightChangesHisOwnPassword)
{
    logIn();
    main->Sec()->UserCode = QStringLiteral("KBH");
    main->Sec()->Rights[size_t(akSystem)] = rtRead | rtChange | rtCreate | rtDelete | rtStatus;
    main->Sec()->Rights[size_t(akSaksbeh)] = rtRead;
    const QString others = storedDiverse("ADM");
    const QString rights = storedDiverse("KBH").mid(6);
    main->Verkty1->aboutToShow();
    ASSERT_TRUE(main->Brukerbehandling1->isVisible());
    QString shownUser;
    bool rightsPage = true;
    WhenShown own(QStringLiteral("frmEdtSaksbeh"), [&](QWidget* w) {
        auto* form = static_cast<TfrmEdtSaksbeh*>(w);
        shownUser = form->EditTable()->field(QStringLiteral("KODE")).asString().trimmed();
        auto* pages = form->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
        rightsPage = pages->isTabVisible(1);
        // Only his own record is there to step to.
        form->findChild<QAction*>(QStringLiteral("DataSetNext1"))->trigger();
        EXPECT_EQ(form->EditTable()->field(QStringLiteral("KODE")).asString().trimmed(), QStringLiteral("KBH"));
        changePassword(form, QStringLiteral("nytt1"));
        EXPECT_FALSE(form->EditTable()->editing());
        form->findChild<QAction*>(QStringLiteral("bClose"))->trigger();
    });
    main->Brukerbehandling1->trigger();
    EXPECT_EQ(own.shown(), 1);
    EXPECT_EQ(shownUser, QStringLiteral("KBH"));
    EXPECT_FALSE(rightsPage) << "Adgang";
    EXPECT_EQ(GridManager->ActiveForm(), nullptr) << "no user list";
    EXPECT_TRUE(storedDiverse("KBH").startsWith(QStringLiteral("NYTT1 ")));
    EXPECT_EQ(storedDiverse("KBH").mid(6), rights);
    EXPECT_EQ(storedDiverse("ADM"), others);
    EXPECT_TRUE(dialogs->texts().isEmpty()) << shownTexts().toStdString();
}

// A user no one refers to goes with his contact-person record, and the change
// log keeps his record without the password; a user named as an officer of
// addressees stays.
TEST_F(UserRegister, DeletingAUserTakesHisContactAndLeavesThePasswordOutOfTheLog)
{
    logIn();
    const QString password = storedDiverse("EMO").left(6);
    TfrmBrwSaksbeh* list = openRegister();
    TfrmEdtSaksbeh* form = openUser(list, QStringLiteral("EMO"));
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->findChild<QCheckBox*>(QStringLiteral("cbAktiv"))->isChecked()) << "Erik Moen #";
    deleteRecord(form);
    EXPECT_EQ(shownTexts(), QStringLiteral("Slette posten «EMO Erik Moen #»?"));
    EXPECT_TRUE(stored(QStringLiteral("NMK50"), [](const zv::test::StoredRecord& r) {
                    return r.value(QStringLiteral("T")) == QLatin1String("I") && r.value(QStringLiteral("KODE")).trimmed() == QLatin1String("EMO");
                }).isEmpty());
    EXPECT_TRUE(stored(QStringLiteral("NMK54"), [](const zv::test::StoredRecord& r) { return r.value(QStringLiteral("INITIAL")) == QLatin1String("EMO"); }).isEmpty());
    bool logged = false;
    auto cursor = xb::Cursor::open(demo->filePath(QStringLiteral("NMKAUDIT.DBF")).toStdString());
    const xb::Schema& schema = cursor->table().schema();
    for (bool ok = cursor->first(); ok; ok = cursor->next()) {
        const xb::Record& rec = cursor->record();
        if (rec.fieldValue(schema.find("ACTION")).str != "D"
            || QString::fromStdString(rec.fieldValue(schema.find("MODULE")).str).trimmed() != QLatin1String("TfrmEdtSaksbeh"))
            continue;
        const std::string delta = cursor->table().memo(rec, schema.find("DELTA"));
        logged = delta.find("EMO") != std::string::npos;
        EXPECT_EQ(delta.find("DIVERSE"), std::string::npos) << delta;
        EXPECT_EQ(delta.find(password.toStdString()), std::string::npos) << delta;
    }
    EXPECT_TRUE(logged);
    form->close();

    form = openUser(list, QStringLiteral("KBH"));
    ASSERT_NE(form, nullptr);
    dialogs->clear();
    deleteRecord(form);
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("NMKADR"))) << shownTexts().toStdString();
    EXPECT_EQ(storedUser("KBH").value(QStringLiteral("T")), QStringLiteral("I"));
    form->close();
}

// A user whom only archive cards, cases, inspections or laboratory series
// name as their officer stays: the refusal names the table, so the next
// user with those initials never takes over the rows. Named by nothing, the
// user goes.
TEST_F(UserRegister, AUserNamedAsOfficerByCardsCasesInspectionsOrSeriesStays)
{
    logIn();
    TfrmBrwSaksbeh* list = openRegister();
    auto* form = openRecordWindow<TfrmEdtSaksbeh>(list, true);
    ASSERT_NE(form, nullptr);
    typeInto(form, "dbeKode", QStringLiteral("tqh"));
    typeInto(form, "dbeNavn", QStringLiteral("Tone Q. Haug"), Qt::Key_Return);
    changePassword(form, QStringLiteral("vinter"));
    ASSERT_TRUE(save(form)) << shownTexts().toStdString();
    form->close();

    const struct {
        const char* table;
        const char* key;
        const char* field;
    } cases[] = {
        {"NMK01", "JRNLNR", "SAKSBEH"},
        {"NMKSAK", "SAKNR", "SAKSBEH"},
        {"NMKMHT", "TSNID", "SAKSBEH"},
        {"NMKJR", "JRNLNR", "SAKSBEH"},
        {"NMKJR", "JRNLNR", "SAKSBEH2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.field);
        const auto rows = stored(QString::fromLatin1(c.table));
        ASSERT_FALSE(rows.isEmpty()) << "the demo has rows of " << c.table;
        const QString key = rows.first().value(QString::fromLatin1(c.key)).trimmed();
        const QString before = rows.first().value(QString::fromLatin1(c.field));
        ASSERT_GE(writeStoredText(demo->path(), c.table, c.key, key, c.field, QStringLiteral("TQH")), 1);
        form = openUser(list, QStringLiteral("TQH"));
        ASSERT_NE(form, nullptr);
        dialogs->clear();
        deleteRecord(form);
        EXPECT_TRUE(shownTexts().contains(QStringLiteral("refererer til data i ") + QLatin1String(c.table) + QStringLiteral(".DBF")))
            << shownTexts().toStdString();
        EXPECT_EQ(storedUser("TQH").value(QStringLiteral("KODE")), QStringLiteral("TQH   "));
        form->close();
        ASSERT_GE(writeStoredText(demo->path(), c.table, c.key, key, c.field, before), 1);
    }
    form = openUser(list, QStringLiteral("TQH"));
    ASSERT_NE(form, nullptr);
    dialogs->clear();
    deleteRecord(form);
    form->close();
    EXPECT_TRUE(stored(QStringLiteral("NMK50"), [](const zv::test::StoredRecord& r) {
                    return r.value(QStringLiteral("T")) == QLatin1String("I") && r.value(QStringLiteral("KODE")).trimmed() == QLatin1String("TQH");
                }).isEmpty())
        << shownTexts().toStdString();
}

// "Generere" on a user copies the rights and never the password: the copy is
// not saved before it is given a password of its own, and then logs in with
// that one only.
TEST_F(UserRegister, ACopiedUserTakesTheRightsButNeverThePassword)
{
    logIn();
    const QString source = storedDiverse("KBH");
    ASSERT_FALSE(source.left(6).trimmed().isEmpty()) << "the demo user KBH has a password";
    TfrmBrwSaksbeh* list = openRegister();
    TfrmEdtSaksbeh* form = openUser(list, QStringLiteral("KBH"));
    ASSERT_NE(form, nullptr);
    dialogs->clear();
    dialogs->answer(DialogButton::Yes);
    QAction* generate = form->findChild<QAction*>(QStringLiteral("acGenerate"));
    ASSERT_TRUE(generate && generate->isEnabled());
    generate->trigger();
    ASSERT_EQ(form->EditTable()->state(), zv::db::DataSetState::Insert) << shownTexts().toStdString();
    EXPECT_TRUE(form->findChild<QLineEdit*>(QStringLiteral("ePassord"))->text().isEmpty());
    typeInto(form, "dbeKode", QStringLiteral("kbx"));
    typeInto(form, "dbeNavn", QStringLiteral("Kari Kopi"), Qt::Key_Return);

    dialogs->clear();
    EXPECT_FALSE(save(form));
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("passord"))) << shownTexts().toStdString();
    EXPECT_TRUE(stored(QStringLiteral("NMK50"), [](const zv::test::StoredRecord& r) {
                    return r.value(QStringLiteral("T")) == QLatin1String("I") && r.value(QStringLiteral("KODE")).trimmed() == QLatin1String("KBX");
                }).isEmpty());

    changePassword(form, QStringLiteral("kopi1"));
    ASSERT_TRUE(save(form)) << shownTexts().toStdString();
    const QString copy = storedDiverse("KBX");
    EXPECT_EQ(copy.left(6), QStringLiteral("KOPI1 "));
    EXPECT_EQ(copy.mid(6, 12), source.mid(6, 12)) << "the rights are the copied user's";
    EXPECT_EQ(storedDiverse("KBH"), source);
    form->close();
}

// "Verktøy" > "Brukere innlogget nå": today's log-ins listed with name, time
// and workstation; log-ins of earlier days never logged out removed (dates
// compared as dates); logged-out records neither listed nor removed.
TEST_F(UserRegister, TheLoggedInUsersAreListedAndOldLogInsRemoved)
{
    zv::sys::FixedClock clock{QDate(2027, 3, 12), QTime(9, 30)};
    zv::sys::ScopedService<zv::sys::Clock> clockScope{clock};
    logIn();
    {
        zv::db::TableDataSet station;   // what the other workstations wrote
        station.setDatabaseName(demo->path());
        station.setTableName(QStringLiteral("NMK50.DBF"));
        station.open();
        const char* logins[][4] = {
            {"3001", "Kari Bakken Holm", "192.168.10.21", "INN12.03.2027 08:02:11"},
            {"3002", "Ola Lie Sundby", "192.168.10.34", "INN11.03.2027 15:10:00"},
            {"3003", "Anne Solberg Lunde", "LAB-PC", "INN15.02.2027 07:55:02"},
            {"3004", "Trine Haugen", "192.168.10.40", "UT01.01.202716:00:00"},
        };
        for (const auto& l : logins) {
            station.append();
            station.field(QStringLiteral("T")).setValue(QStringLiteral("*"));
            station.field(QStringLiteral("KODE")).setValue(QLatin1String(l[0]));
            station.field(QStringLiteral("TEKST")).setValue(QLatin1String(l[1]));
            station.field(QStringLiteral("DIVERSE")).setValue(QLatin1String(l[2]));
            station.field(QStringLiteral("PLSU")).setValue(QLatin1String(l[3]));
            station.post();
        }
    }
    QStringList rows;
    WhenShown dialog(QStringLiteral("frmUsers"), [&](QWidget* w) {
        auto* users = qobject_cast<TfrmUsers*>(w);
        ASSERT_NE(users, nullptr);
        EXPECT_EQ(users->windowTitle(), QStringLiteral("Påloggede brukere"));
        ASSERT_TRUE(Activate(users));
        for (int i = 0; i < users->List()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = users->List()->topLevelItem(i);
            rows << item->text(0) + QLatin1Char('|') + item->text(1) + QLatin1Char('|') + item->text(2);
        }
        QTest::mouseClick(users->findChild<QPushButton*>(QStringLiteral("bOK")), Qt::LeftButton);
    });
    main->Verkty1->aboutToShow();
    QAction* action = main->AreaActions()->Action(QStringLiteral("acUsers"));
    ASSERT_TRUE(action->isVisible());
    EXPECT_TRUE(main->Verkty1->actions().contains(action));
    action->trigger();
    EXPECT_EQ(dialog.shown(), 1);
    EXPECT_TRUE(rows.contains(QStringLiteral("Kari Bakken Holm|12.03.2027 08:02:11|192.168.10.21"))) << rows.join(QLatin1Char('\n')).toStdString();
    for (const QString& r : rows) {
        EXPECT_FALSE(r.startsWith(QLatin1String("Ola Lie Sundby|11.03"))) << r.toStdString();
        EXPECT_FALSE(r.startsWith(QLatin1String("Anne Solberg Lunde"))) << r.toStdString();
        EXPECT_FALSE(r.startsWith(QLatin1String("Trine Haugen"))) << r.toStdString();
    }
    const auto kept = [&](const char* kode) {
        return !stored(QStringLiteral("NMK50"), [&](const zv::test::StoredRecord& r) {
                    return r.value(QStringLiteral("T")) == QLatin1String("*") && r.value(QStringLiteral("KODE")).trimmed() == QLatin1String(kode);
                }).isEmpty();
    };
    EXPECT_TRUE(kept("3001"));
    EXPECT_FALSE(kept("3002")) << "yesterday's log-in never logged out";
    EXPECT_FALSE(kept("3003")) << "the 15th of last month, on the 12th";
    EXPECT_TRUE(kept("3004")) << "logged out";
}

} // namespace
