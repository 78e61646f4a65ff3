// The main window's area actions: who sees which item, and the addressee
// register as a user reaches it from the outlook bar - open the list, search,
// sort, open a record, change it, save it and see the change in the list,
// create an addressee with a proposed code, filter by a trade.
#include "registers/tests/AdrFixture.h"

#include "MainWindowUser.h"
#include "FindDialogPick.h"
#include "WhenShown.h"

#include "shell/AreaActions.h"
#include "shell/zvmain.h"

#include "registers/AdrListFilters.h"
#include "registers/Registers.h"
#include "registers/zvBrowseAdrMain.h"
#include "registers/zvEditAdrMain.h"
#include "registers/zvEdtSaksbeh.h"

#include "framework/FormClassRegistry.h"
#include "framework/PrintLibraries.h"
#include "framework/SystemPrinters.h"
#include "framework/uPrintDlg.h"
#include "framework/uHTML.h"
#include "framework/tests/fakeprint/FakePrintLibrary.h"
#include "testsupport/DemoFolder.h"
#include "framework/RecordWindowRegistry.h"
#include "framework/VxLookDlg.h"
#include "framework/uBrowseSearch.h"
#include "framework/uSearchFrame.h"
#include "db/TableDataSet.h"
#include "report/PdfFile.h"
#include "sys/Registry.h"
#include "sys/testing/TestDialogs.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTabWidget>
#include <QTest>
#include <QToolBox>
#include <QToolButton>

#include <functional>

using zv::db::TableDataSet;
using zv::sys::DialogButton;
using zv::sys::TestDialogs;

namespace {

TEST(AreaVisibility, EachActionNeedsItsRightAndWhatItReadsBesides)
{
    struct Case {
        const char* action;
        TKind area;
        uint8_t bits;        // the user's rights in `area` (every other area: all)
        TAreaEnvironment env;
        bool visible;
    };
    const TAreaEnvironment all{true, true, true};
    const TAreaEnvironment none{false, false, false};
    const Case cases[] = {
        {"acAdr", akAdressat, rtRead, none, true},
        {"acAdr", akAdressat, rtChange, none, false},
        {"acAdrBransje", akAdressat, 0, all, false},
        {"acStatus", akMhv, 0, all, false},
        {"acMhvAdr", akMhv, rtRead, none, true},
        {"acRapport", akMhv, rtRead, all, true},
        {"acRapport", akMhv, rtRead, {false, true, true}, false},   // no nmksql.dbf
        {"acRapport", akMhv, 0, all, false},
        {"acListOrdre", akAdressat, rtRead, none, true},
        {"acEkovRapp", akMhv, rtRead, {true, true, false}, false},  // no report program
        {"acFrister", akMhv, 0, all, false},                        // deadlines show inspections' orders
        {"acSak", akArkiv, 0, all, false},
        {"acPostliste", akArkiv, rtRead, none, true},
        {"acMelding", akSystem, 0, {true, false, true}, false},     // no mail server
        {"acMelding", akSystem, 0, {false, true, false}, true},
        {"acSvarbrev", akLab, rtRead | rtChange, all, false},
        {"acSvarbrev", akLab, rtSystem, none, true},
        {"abArbList", akLab, rtRead, none, true},
        {"acOnline", akLab, rtRead, none, true},
        {"acOnline", akLab, rtChange, all, false},
        {"Brukerbehandling1", akSystem, 0x1F, all, true},            // his own record, for his password
        {"Brukerbehandling1", akSystem, rtSystem, none, true},
        {"acLabImport", akMhv, rtRead | rtStatus, {false, false, false, true}, true},   // exchange files wait
        {"acLabImport", akMhv, rtRead | rtStatus, all, false},                         // none wait
        {"acLabImport", akMhv, 0x0F, {true, true, true, true}, false},                 // no status right
        {"acUkjent", akSystem, 0xFF, all, false},
    };
    for (const Case& c : cases) {
        TSecClass user;
        user.Rights.fill(0xFF);
        user.Rights[size_t(c.area)] = c.bits;
        EXPECT_EQ(AreaActionVisible(AreaVisibility(QString::fromLatin1(c.action)), user, c.env), c.visible)
            << c.action << " " << int(c.bits);
    }
}

class MainAreas : public zv::adrtest::AdrTest {
protected:
    void SetUp() override
    {
        AdrTest::SetUp();
        SecClass = nullptr;   // the main window brings the user of the run
        makeFolder(QStringLiteral("program/help"));
        QFile(path(QStringLiteral("program/help/index.html"))).open(QIODevice::WriteOnly);
        appendRows("NMK50", {{{"T", "*"}, {"KODE", "KONNAV"}, {"TEKST", "Miljøkontoret"}, {"TABID", "      1"}},
                             {{"T", "I"}, {"KODE", "ABC"}, {"TEKST", "Anne B. Carlsen"}, {"TABID", "      2"}},
                             {{"T", "*"}, {"KODE", "IDENT"}, {"TEKST", "3007"}, {"TABID", "      6"}},
                             {{"T", "*"}, {"KODE", "FYLKEN"}, {"TEKST", "30"}, {"TABID", "      7"}},
                             {{"T", "B"}, {"KODE", "SE01"}, {"TEKST", "Restaurant"}, {"TABID", "      3"}},
                             {{"T", "B"}, {"KODE", "SE02"}, {"TEKST", "Kafé"}, {"TABID", "      4"}},
                             {{"T", "B"}, {"KODE", "HO01"}, {"TEKST", "Hotell"}, {"TABID", "      5"}}});
        addAddressees();
        zv::sys::Registry app = zv::sys::Registry::application();
        app.writeString(QStringLiteral("Settings\\Data"), QStringLiteral("Local"), localDir);
        app.writeString(QStringLiteral("Intranet"), QStringLiteral("MyAddr"), QStringLiteral("anne@kommune.no"));
        InstallRecordWindows();
        InstallRegisterWindows();
        dialogs = std::make_unique<TestDialogs>();
    }

    void TearDown() override
    {
        main.reset();
        dialogs.reset();
        AdrTest::TearDown();
    }

    // The main window after a login with every right but those given.
    TfrmMain1& logIn(std::initializer_list<std::pair<TKind, uint8_t>> rights = {})
    {
        main = std::make_unique<TfrmMain1>();
        main->Sec()->UserCode = QStringLiteral("ABC");
        main->Sec()->UserName = QStringLiteral("Anne B. Carlsen");
        main->Sec()->Rights.fill(0xFF);
        for (const auto& [kind, bits] : rights) main->Sec()->Rights[size_t(kind)] = bits;
        main->ApplyRights();
        main->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        dialogs->clear();   // what the start said is the main window's own business
        return *main;
    }

    QToolButton* item(const char* action)
    {
        return main->vsOutlookMain->findChild<QToolButton*>(QStringLiteral("item") + QLatin1String(action));
    }

    // A click on an outlook item, on its page.
    void click(const char* action) { zv::test::ClickOutlookItem(*main, action); }

    // Types text key by key, Norwegian letters included.
    static void typeText(QWidget* w, const QString& text) { zv::test::TypeText(w, text); }

    // The window becomes the one the keyboard goes to.
    static bool activate(QWidget* w) { return zv::test::Activate(w); }

    TfrmBrowseAdrMain* activeAddressees() const { return qobject_cast<TfrmBrowseAdrMain*>(GridManager->ActiveForm()); }

    static QStringList codes(TableDataSet& t)
    {
        QStringList c;
        for (t.first(); !t.eof(); t.next()) c << t.field(QStringLiteral("REKV")).asString();
        return c;
    }

    std::unique_ptr<TestDialogs> dialogs;
    std::unique_ptr<TfrmMain1> main;
};

TEST_F(MainAreas, AUserWithoutTheMhvRightSeesNeitherItsPageNorItsItems)
{
    logIn({{akMhv, 0}});
    QStringList pages;
    for (int i = 0; i < main->vsOutlookMain->count(); ++i) pages << main->vsOutlookMain->itemText(i);
    EXPECT_EQ(pages, (QStringList{QStringLiteral("Adressater"), QStringLiteral("Arkiv")}));
    for (const char* hidden : {"acStatus", "acMhvAdr", "acRapport"}) EXPECT_TRUE(item(hidden)->isHidden()) << hidden;
    EXPECT_FALSE(item("acAdr")->isHidden());
    EXPECT_FALSE(item("acAdrBransje")->isHidden());

    // With the right the page is back, but "Rapporter" waits for its table
    // (which the start makes when it is missing: here it is gone again).
    for (const char* file : {"NMKSQL.DBF", "NMKSQL.CDX", "NMKSQL.FPT"})
        QFile::remove(QString::fromStdString(dataFile(file)));
    main->Sec()->Rights[size_t(akMhv)] = rtRead;
    main->ApplyRights();
    EXPECT_EQ(main->vsOutlookMain->itemText(1), QStringLiteral("MHV"));
    EXPECT_TRUE(main->AreaActions()->Action(QStringLiteral("acStatus"))->isVisible());
    EXPECT_FALSE(main->AreaActions()->Action(QStringLiteral("acRapport"))->isVisible());
    createDictionaryTable("NMKSQL");
    main->AreaActions()->UpdateVisibility();
    EXPECT_TRUE(main->AreaActions()->Action(QStringLiteral("acRapport"))->isVisible());
}

TEST_F(MainAreas, TheAddresseeRegisterFromTheOutlookBarToASavedChange)
{
    logIn();
    click("acAdr");
    TfrmBrowseAdrMain* list = activeAddressees();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->objectName(), QStringLiteral("ApplicationfrmAdrBrowseMain"));
    EXPECT_EQ(list->parentWidget(), main->pnlBrowseMain);
    TableDataSet& t = *list->ListTable();

    // Sort by the code: a click on the column's title.
    auto* grid = list->findChild<QTableView*>(QStringLiteral("dbgBrowse"));
    QHeaderView* header = grid->horizontalHeader();
    EXPECT_EQ(codes(t).join(QLatin1Char(',')), QStringLiteral("OF0701,HO0101,HO0102,VV0701,SE0103"));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(0) + 5, 5));
    EXPECT_EQ(codes(t).join(QLatin1Char(',')), QStringLiteral("HO0101,HO0102,OF0701,SE0103,VV0701"));

    // Search: names that hold "sundvollen".
    list->findChild<QAction*>(QStringLiteral("acFind"))->trigger();
    TSearchFrame* navn = nullptr;
    for (TSearchFrame* f : list->findChildren<TSearchFrame*>())
        if (f->FieldName() == QLatin1String("NAVN")) navn = f;
    ASSERT_NE(navn, nullptr);
    navn->cboOperator->setCurrentText(QStringLiteral("$"));
    QTest::keyClicks(navn->eText, QStringLiteral("sundvollen"));
    QPushButton* sok = nullptr;
    for (QPushButton* b : list->findChildren<QPushButton*>())
        if (b->text().contains(QStringLiteral("Søk"))) sok = b;
    ASSERT_NE(sok, nullptr);
    QTest::mouseClick(sok, Qt::LeftButton);
    EXPECT_EQ(codes(t).join(QLatin1Char(',')), QStringLiteral("HO0101,HO0102"));

    // Open the second row with Enter, change it, save it.
    t.first();
    t.next();
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
    auto* form = qobject_cast<TfrmAdrEditMain*>(list->EditForm.data());
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(activate(form));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Adressat: Sundvollen Kro "));
    auto* navn2 = form->findChild<QLineEdit*>(QStringLiteral("dbeNavn2"));
    navn2->setFocus();
    typeText(navn2, QStringLiteral("Konferanse og selskap"));
    QTest::keyClick(form, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(form->EditTable()->editing());
    ASSERT_TRUE(t.locate({QStringLiteral("REKV")}, {QStringLiteral("HO0102")}));
    EXPECT_EQ(t.field(QStringLiteral("NAVN2")).asString(), QStringLiteral("Konferanse og selskap"));
    form->close();
}

TEST_F(MainAreas, ANewAddresseeGetsAProposedCodeFromTheList)
{
    logIn();
    click("acAdr");
    TfrmBrowseAdrMain* list = activeAddressees();
    ASSERT_NE(list, nullptr);
    list->findChild<QAction*>(QStringLiteral("DataSetInsert1"))->trigger();
    auto* form = qobject_cast<TfrmAdrEditMain*>(list->EditForm.data());
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(activate(form));
    dialogs->answer(DialogButton::Yes);
    auto* kode = form->findChild<QLineEdit*>(QStringLiteral("dbeKode"));
    kode->setFocus();
    QTest::keyClicks(kode, QStringLiteral("se01"));
    QTest::keyClick(kode, Qt::Key_Tab);
    typeText(form->findChild<QLineEdit*>(QStringLiteral("dbeNavn")), QStringLiteral("Kafé Ørneredet"));
    QTest::keyClick(form, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Tildele neste ledige nummer?")});
    TableDataSet& t = *list->ListTable();
    ASSERT_TRUE(t.locate({QStringLiteral("REKV")}, {QStringLiteral("SE0104")}));
    EXPECT_EQ(t.field(QStringLiteral("NAVN")).asString(), QStringLiteral("Kafé Ørneredet"));
    EXPECT_EQ(t.field(QStringLiteral("VIRID")).asString(), QStringLiteral("      6"));
    form->close();
}

TEST_F(MainAreas, TheInspectionSiteActionShowsOnlyInspectionSites)
{
    logIn();
    click("acMhvAdr");
    TfrmBrowseAdrMain* list = activeAddressees();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(codes(*list->ListTable()).join(QLatin1Char(',')), QStringLiteral("HO0101,HO0102,VV0701,SE0103"));
}

TEST_F(MainAreas, TheTradeActionFiltersByAPickedTradeAndACancelClosesTheList)
{
    appendRows("NMKUEH", {{{"UEHID", "      1"}, {"VIRID", "      2"}, {"NAVN", "Kantina"}, {"BRANSJE", "SE01"}}});
    logIn();
    {
        // The trade pick: the find dialog of the trade look-up, on "SE02".
        WhenShown pick(QStringLiteral("frmLookDlg"), PickInFindDialog(QStringLiteral("NMK50"), QStringLiteral("SE02")));
        click("acAdrBransje");
        EXPECT_EQ(pick.shown(), 1);
        TfrmBrowseAdrMain* list = activeAddressees();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->objectName(), QStringLiteral("frmMain1frmAdrBrowseMain"));
        EXPECT_EQ(list->TradeFilter, QStringLiteral("SE02"));
        EXPECT_EQ(main->pnlHeaderMain->text(), QStringLiteral("Bransje SE02 Kafé"));
        EXPECT_EQ(codes(*list->ListTable()).join(QLatin1Char(',')), QStringLiteral("HO0102"));
        EXPECT_TRUE(main->updatesEnabled());
        list->close();
    }

    // A cancelled pick: the list closes and no other list gets a filter.
    click("acAdr");
    TfrmBrowseAdrMain* plain = activeAddressees();
    ASSERT_NE(plain, nullptr);
    WhenShown cancel(QStringLiteral("frmLookDlg"), [](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    click("acAdrBransje");
    EXPECT_EQ(cancel.shown(), 1);
    QApplication::processEvents();
    EXPECT_FALSE(GridManager->FormNames().contains(QStringLiteral("frmMain1frmAdrBrowseMain")));
    EXPECT_EQ(plain->ListTable()->recordCount(), 5);
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(MainAreas, TheTradeFilterNeedsTheAddresseeListInFront)
{
    logIn();
    main->OpenAdrBrowse(kAdrTradeFilterTag);
    EXPECT_EQ(dialogs->texts(),
              QStringList{QStringLiteral("Feil, dette filtertet kan ikke kjøres på andre browser enn adressat, ikke: ")});
}

// A window of a later part of the program, for the actions that open one.
class TfrmFakeWindow : public QWidget {
public:
    explicit TfrmFakeWindow(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("frmKontoOver")); }
};

TEST_F(MainAreas, ActionsOfLaterPartsSayTheyAreNotThereYetUntilTheirWindowIsRegistered)
{
    logIn();
    // The windows these actions open, taken out of the registry for the test.
    const std::pair<const char*, const char*> later[] = {
        {"acBefaring", "TfrmBrwMhvMain"}, {"acStatus", "TfrmBrowseStatus"}, {"acKontover", "TfrmKontoOver"},
        {"acFrister", "TfrmBrwFrist"},    {"acArkiv", "TfrmBrwArkivMain"},  {"acPostliste", ""}};
    for (const auto& [action, className] : later) {
        const QString name = QString::fromLatin1(className);
        const TFormClass registered = FormClassOf(name);
        const TAreaActionHandler handler = AreaActionOf(QString::fromLatin1(action));
        RegisterFormClass(name, {});
        RegisterAreaAction(QString::fromLatin1(action), {});
        dialogs->clear();
        main->AreaActions()->Action(QString::fromLatin1(action))->trigger();
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Ikke tilgjengelig ennå")}) << action;
        RegisterFormClass(name, registered);
        RegisterAreaAction(QString::fromLatin1(action), handler);
    }
    // "Kontooversikt" twice gives two account windows once its class is there.
    const TFormClass accounts = FormClassOf(QStringLiteral("TfrmKontoOver"));
    RegisterFormClass(QStringLiteral("TfrmKontoOver"), FormClass<TfrmFakeWindow>());
    QAction* kontover = main->AreaActions()->Action(QStringLiteral("acKontover"));
    kontover->trigger();
    kontover->trigger();
    int windows = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) windows += w->objectName() == QLatin1String("frmKontoOver") && w->isVisible();
    EXPECT_EQ(windows, 2);
    RegisterFormClass(QStringLiteral("TfrmKontoOver"), accounts);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmKontoOver")) w->close();
}

TEST_F(MainAreas, TheInspectionPlanAsksForWhomThenWhereItGoes)
{
    setVariable("ZORVO_SYSTEM_DIR", QByteArray(ZV_FAKE_PRINT_DIR));
    zv::sys::Registry::application().writeString(QStringLiteral("Settings\\Printers"), QStringLiteral("Common"),
                                                 QStringLiteral("Felles-HP"));
    TFixedPrinters printers{{QStringLiteral("Felles-HP")}, QStringLiteral("Felles-HP")};
    ScopedSystemPrinters usePrinters(printers);
    FakePrintLibrary rapp("ZorvRapp");
    QString offered;
    SetPrintDialogRunner([&](TfrmPrintDlg& dlg) {
        offered = dlg.ItemCaption(dlg.ItemIndex());
        return int(QDialog::Accepted);
    });
    logIn();
    const struct {
        DialogButton everyone;
        const char* param;
    } cases[] = {{DialogButton::Yes, "%"}, {DialogButton::No, "ABC"}};
    for (const auto& c : cases) {
        rapp.reset();
        dialogs->answer(c.everyone);
        click("acZorRapp");
        EXPECT_EQ(dialogs->texts().last(), QStringLiteral("Vil du ha liste for alle saksbehandlere?"));
        EXPECT_EQ(offered, QStringLiteral("&Felles skriver (Felles-HP)"));
        EXPECT_EQ(rapp.calls(), "DoReport|" + DataPath.toStdString() + "|NesteTilsyn|" + c.param + "|Tilsynsplan|0\n");
    }
    SetPrintDialogRunner({});
    FreeReportDll();
}

QString PdfText(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(20000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The inspection plan through the real report library, on a machine without
// a printer: "F&il" in the print dialog saves it as a PDF, and so does the
// preview's "Lagre som PDF" (through the file dialog a user sees).
TEST_F(MainAreas, TheInspectionPlanIsSavedAsAPdfFromThePrintDialogAndFromThePreview)
{
    zv::test::DemoFolder demo(makeFolder(QStringLiteral("demo")));
    ASSERT_TRUE(demo.ok());
    setVariable("ZORVO_SYSTEM_DIR", QByteArray(ZV_BIN_DIR));
    setVariable("ZORVO_WINDOWS_DIR", makeFolder(QStringLiteral("windows")).toUtf8());
    TFixedPrinters none{{}, {}};
    ScopedSystemPrinters noPrinter(none);
    logIn();
    const QString saved = DataPath;
    DataPath = demo.path();
    int item = 0;
    SetPrintDialogRunner([&](TfrmPrintDlg& dlg) {
        dlg.SetItemIndex(item);
        return int(QDialog::Accepted);
    });
    const QString file = path(QStringLiteral("tilsynsplan.pdf"));
    zv::report::SetPdfFileChooser([&](const QString& suggested) {
        EXPECT_TRUE(suggested.endsWith(QStringLiteral("/Tilsynsplan.pdf"))) << suggested.toStdString();
        return file;
    });
    dialogs->answer(DialogButton::Yes);   // every case officer
    click("acZorRapp");
    zv::report::SetPdfFileChooser({});
    const QString text = PdfText(file);
    for (const char* t : {"Tilsynsplan", "Saksbehandler: KBH Kari Bakken Holm", "Planlagte tilsyn i alt:", "Side 1 av 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();

    // "&Skjerm": the preview of the library; its "Lagre som PDF" asks where through the file dialog.
    const QString fromPreview = path(QStringLiteral("fra forhåndsvisning.pdf"));
    item = 1;
    bool previewed = false;
    QFileDialog* seenDialog = nullptr;
    QTimer user;
    int ticks = 0;
    QObject::connect(&user, &QTimer::timeout, [&] {
        // Whatever goes wrong, the test does not wait for ever.
        if (++ticks > 600) {
            ADD_FAILURE() << "the preview did not save its PDF";
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && w != main.get()) d->reject();
            return;
        }
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* files = qobject_cast<QFileDialog*>(w); files && files->isVisible()) {
                // The user types the name and presses Enter, once the dialog has settled.
                auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                if (files != seenDialog || !name) {
                    seenDialog = files;
                    return;
                }
                name->setText(fromPreview);
                QTest::keyClick(name, Qt::Key_Return);
                return;
            }
        }
        QWidget* preview = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmPreview") && w->isVisible()) preview = w;
        if (!preview) return;
        if (!previewed) {
            previewed = true;
            // Saving waits in the file dialog, which this timer answers next.
            QTimer::singleShot(0, preview->findChild<QAction*>(QStringLiteral("actPdf")), &QAction::trigger);
        } else if (QFile::exists(fromPreview)) {
            preview->close();
        }
    });
    user.start(50);
    dialogs->answer(DialogButton::Yes);
    click("acZorRapp");
    user.stop();
    EXPECT_TRUE(previewed);
    const QString previewText = PdfText(fromPreview);
    EXPECT_TRUE(previewText.contains(QStringLiteral("Planlagte tilsyn i alt:"))) << previewText.toStdString();
    SetPrintDialogRunner({});
    FreeReportDll();
    DataPath = saved;
}

// On a machine without a printer the listing of the addressee list and the
// printout of an addressee still reach paper as a PDF file: from the
// preview's "Skriv ut til fil (PDF)", and from its "Skriv ut" once the user
// says yes to a PDF instead.
TEST_F(MainAreas, AListingAndARecordPrintoutAreSavedAsPdfWithoutAPrinter)
{
    TFixedPrinters none{{}, {}};
    ScopedSystemPrinters noPrinter(none);
    logIn();
    click("acAdr");
    TfrmBrowseAdrMain* list = activeAddressees();
    ASSERT_NE(list, nullptr);
    // The record window of the first addressee, opened from the list by Enter.
    QPointer<TfrmAdrEditMain> form;
    const auto openRecord = [&]() -> QAction* {
        auto* grid = list->findChild<QTableView*>(QStringLiteral("dbgBrowse"));
        EXPECT_TRUE(list->ListTable()->locate({QStringLiteral("REKV")}, {QStringLiteral("HO0101")}));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Return);
        form = qobject_cast<TfrmAdrEditMain*>(list->EditForm.data());
        return form ? form->findChild<QAction*>(QStringLiteral("acPrint")) : nullptr;
    };

    const struct {
        const char* what;
        std::function<QAction*()> print;
        bool byPrintButton;     // "Skriv ut" and yes to the question, or the PDF button
        const char* suggested;  // the file name offered, from the window's title
        std::vector<const char*> texts;
    } cases[] = {
        {"listing", [&] { return main->acPrint; }, true, "Registrerte adressater.pdf",
         {"Registrerte adressater", "Utlisting", "HO0101", "VV0701", "Sundvollen"}},
        {"record", openRecord, false, "Adressat - Sundvollen Hotell AS.pdf",
         {"Adressatopplysninger:", "Sundvollen Hotell AS", "HO0101"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = path(QStringLiteral("%1.pdf").arg(QLatin1String(c.what)));
        QString suggested;
        zv::report::SetPdfFileChooser([&](const QString& name) {
            suggested = name;
            return file;
        });
        SetShowHTMLRunner([&](TfrmHTML& preview) {
            if (c.byPrintButton) {
                dialogs->answer(DialogButton::Yes);
                preview.btnPrint->trigger();
            } else {
                preview.btnPdf->trigger();
            }
            return 0;
        });
        QAction* print = c.print();
        ASSERT_NE(print, nullptr);
        dialogs->clear();
        print->trigger();
        SetShowHTMLRunner({});
        zv::report::SetPdfFileChooser({});
        EXPECT_EQ(QFileInfo(suggested).fileName(), QString::fromUtf8(c.suggested));
        if (c.byPrintButton) {
            EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Det er ingen skriver på denne maskinen.\r"
                                                                   "Vil du skrive ut til fil (PDF) i stedet?")});
        }
        const QString text = PdfText(file);
        for (const char* t : c.texts)
            EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();
    }
    if (form) form->close();
}

// Without the system right "Brukerbehandling" is the user's own record and
// nothing more: no user list, no other user to step to, no rights page, no
// user to make or delete; with the right it opens the register.
TEST_F(MainAreas, TheUserRegisterNeedsTheSystemRight)
{
    logIn({{akSystem, rtRead | rtChange | rtCreate | rtDelete | rtStatus}});
    main->Verkty1->aboutToShow();
    EXPECT_TRUE(main->Brukerbehandling1->isVisible());
    EXPECT_FALSE(main->AreaActions()->Action(QStringLiteral("acUsers"))->isVisible());
    QStringList stepped;
    bool rightsPage = true, mayCreate = true, mayDelete = true;
    WhenShown own(QStringLiteral("frmEdtSaksbeh"), [&](QWidget* w) {
        auto* form = static_cast<TfrmEdtSaksbeh*>(w);
        // Whatever is found below, the window goes, so the modal loop ends.
        struct CloseAtEnd {
            QAction* close;
            ~CloseAtEnd() { if (close) close->trigger(); }
        } closer{form->findChild<QAction*>(QStringLiteral("bClose"))};
        for (const char* step : {"DataSetNext1", "DataSetLast1", "DataSetPrior1", "DataSetFirst1"}) {
            if (QAction* a = form->findChild<QAction*>(QString::fromLatin1(step)); a && a->isEnabled()) a->trigger();
            stepped << form->EditTable()->field(QStringLiteral("KODE")).asString().trimmed();
        }
        rightsPage = form->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->isTabVisible(1);
        mayCreate = form->findChild<QAction*>(QStringLiteral("DataSetInsert1"))->isEnabled();
        mayDelete = form->findChild<QAction*>(QStringLiteral("DataSetDelete1"))->isEnabled();
    });
    main->Brukerbehandling1->trigger();
    EXPECT_EQ(own.shown(), 1);
    EXPECT_EQ(stepped, QStringList(4, QStringLiteral("ABC")));
    EXPECT_FALSE(rightsPage) << "Adgang";
    EXPECT_FALSE(mayCreate) << "Opprett";
    EXPECT_FALSE(mayDelete) << "Slett";
    EXPECT_EQ(main->findChild<TfrmBrowse*>(), nullptr) << "no user list";
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();

    // With the right the same item opens the register, with every user.
    main->Sec()->Rights[size_t(akSystem)] = 0xFF;
    main->Verkty1->aboutToShow();
    EXPECT_TRUE(main->Brukerbehandling1->isVisible());
    main->Brukerbehandling1->trigger();
    EXPECT_EQ(own.shown(), 1);
    auto* list = qobject_cast<TfrmBrowse*>(GridManager->ActiveForm());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->metaObject()->className(), QByteArray("TfrmBrwSaksbeh"));
}

} // namespace
