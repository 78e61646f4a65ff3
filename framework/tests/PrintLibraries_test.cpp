/*
 * Tests that PrintReport and PrintSvarbrev show the print dialog, turn the chosen item into an
 * output code and pass that code to a fake print library. They also cover silent printing,
 * cancelling, libraries that fail to load, missing printers, saving to PDF, the progress window
 * and library errors. The Printing fixture points the private environment at the fake library
 * folder and stores two printer names in the registry. It installs a fixed set of system printers
 * and replaces the dialog runner with a lambda that counts dialogs, records the preselected item
 * and clicks the item named by choose. TearDown frees both libraries and clears the dialog runner
 * and PDF chooser, so the next test loads fresh libraries and sees no hooks.
 */
#include "framework/PrintLibraries.h"
#include "framework/SystemPrinters.h"
#include "framework/uGauge.h"
#include "framework/uPrintDlg.h"
#include "framework/tests/fakeprint/FakePrintLibrary.h"

#include "report/PdfFile.h"
#include "sys/Registry.h"
#include "sys/testing/PrivateEnvironment.h"
#include "sys/testing/TestDialogs.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLibrary>
#include <QPushButton>
#include <QTimer>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Registry section that holds the configured printer names; SetUp writes Common and Local here,
// and one test adds Label.
const QString kPrinters = QStringLiteral("Settings\\Printers");

using FakeLibrary = FakePrintLibrary;

class Printing : public zv::sys::test::PrivateEnvironment {
protected:
    void SetUp() override
    {
        // The base SetUp runs first so that setVariable and the registry writes below land in the
        // private environment.
        PrivateEnvironment::SetUp();
        // The print libraries are looked up in the folder this variable names; an empty folder
        // makes them fail to load, as a later test shows.
        setVariable("ZORVO_SYSTEM_DIR", QByteArray(ZV_FAKE_PRINT_DIR));
        auto reg = zv::sys::Registry::application();
        // Both names are among the installed printers below, so items 2 and 3 resolve without a
        // warning; Label stays unset here.
        reg.writeString(kPrinters, QStringLiteral("Common"), QStringLiteral("Felles-HP"));
        reg.writeString(kPrinters, QStringLiteral("Local"), QStringLiteral("Kontor-Laser"));
        // Replaces the modal run of the dialog. A negative choose acts as Cancel; otherwise the
        // item's radio indicator is clicked and OK is returned, so the dialog's own ItemIndex
        // yields the choice.
        SetPrintDialogRunner([this](TfrmPrintDlg& dlg) {
            ++dialogsShown;
            preselected = dlg.ItemIndex();
            if (choose < 0) return int(QDialog::Rejected);
            // The user clicks the item and OK.
            dlg.show();
            // Items are found by the object name pattern RadioGroup1Item followed by the item
            // index, for example RadioGroup1Item3 for the local printer.
            auto* item = dlg.findChild<QRadioButton*>(QStringLiteral("RadioGroup1Item%1").arg(choose));
            QStyleOptionButton option;
            option.initFrom(item);
            // The click goes to the centre of the radio indicator, computed by the current style,
            // so the item is selected the way a user selects it.
            const QRect indicator = item->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, item);
            QTest::mouseClick(item, Qt::LeftButton, {}, indicator.center());
            return int(QDialog::Accepted);
        });
    }
    void TearDown() override
    {
        // Unloads both libraries so a test that changes ZORVO_SYSTEM_DIR or the fake library is
        // not affected by one loaded earlier.
        FreeReportDll();
        FreeSvarDll();
        SetPrintDialogRunner({});
        zv::report::SetPdfFileChooser({});
        PrivateEnvironment::TearDown();
    }

    // Prints report NesteTilsyn from /data with parameter % and title Tilsynsplan; defaultIndex 2
    // is the item the dialog preselects.
    int report(bool silent = false, int defaultIndex = 2)
    {
        return PrintReport(QStringLiteral("/data"), QStringLiteral("NesteTilsyn"), QStringLiteral("%"), silent,
                           defaultIndex, QStringLiteral("Tilsynsplan"));
    }

    // Felles-HP is both installed and the default; Zebra is installed but is configured only in
    // tests that write the Label entry.
    TFixedPrinters printers{{QStringLiteral("Felles-HP"), QStringLiteral("Kontor-Laser"), QStringLiteral("Zebra")},
                            QStringLiteral("Felles-HP")};
    // Declared after printers because members are initialised in declaration order and this one
    // uses printers for the fixture's lifetime.
    ScopedSystemPrinters usePrinters{printers};
    int choose = 1;
    int dialogsShown = 0;
    // A value no dialog index takes, so the tests can see whether the runner ran.
    int preselected = -9;
};

// The dialog maps item i to output code i - 3 for items 2 to 4: item 4 gives 2. Item 0 (file)
// gives -2 and item 1 (screen) gives -1; printer captions show the names from the registry.
TEST_F(Printing, TheDialogOffersTheDestinationsWithTheirCodesAndPrinters)
{
    TfrmPrintDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Utskrift"));
    EXPECT_EQ(dlg.ItemIndex(), 1);
    const struct {
        const char* caption;
        int code;
    } items[] = {
        {"F&il", -2},
        {"&Skjerm", -1},
        {"&Felles skriver (Felles-HP)", 0},
        {"&Lokal skriver (Kontor-Laser)", 1},
        {"&Etikettskriver (Må defineres i oppsett)", 2},
    };
    // ItemCount is expected to match the five rows of items.
    for (int i = 0; i < TfrmPrintDlg::ItemCount; ++i) {
        EXPECT_EQ(dlg.ItemCaption(i), QString::fromUtf8(items[i].caption)) << i;
        EXPECT_EQ(TfrmPrintDlg::OutputCodeOf(i), items[i].code) << i;
    }
}

TEST_F(Printing, TheChosenItemGivesTheLibraryItsCode)
{
    FakeLibrary rapp("ZorvRapp");
    // Item 0 saves to file, so a chooser returning a path in the private folder keeps that case
    // from asking anything.
    zv::report::SetPdfFileChooser([this](const QString&) { return path(QStringLiteral("plan.pdf")); });
    // Whatever the order of the installed printers, "&Lokal skriver" is code 1.
    const struct {
        int item;
        int code;
    } cases[] = {{0, -2}, {1, -1}, {2, 0}, {3, 1}};
    for (const auto& c : cases) {
        rapp.reset();
        choose = c.item;
        EXPECT_EQ(report(), 0);
        // Every run preselects item 2 because report() passes defaultIndex 2.
        EXPECT_EQ(preselected, 2);
        EXPECT_EQ(rapp.calls(), "DoReport|/data|NesteTilsyn|%|Tilsynsplan|" + std::to_string(c.code) + "\n") << c.item;
    }
}

// A silent print takes defaultIndex as the item and shows no dialog: index 4 becomes code 2, and
// -1 stays -1 (the screen).
TEST_F(Printing, SilentPrintsOnThePreselectedItemWithoutTheDialog)
{
    FakeLibrary rapp("ZorvRapp");
    // With a label printer stored and installed, item 4 prints with no question.
    zv::sys::Registry::application().writeString(kPrinters, QStringLiteral("Label"), QStringLiteral("Zebra"));
    report(true, 4);
    EXPECT_EQ(dialogsShown, 0);
    EXPECT_EQ(rapp.calls(), "DoReport|/data|NesteTilsyn|%|Tilsynsplan|2\n");
    // A negative index keeps the screen.
    rapp.reset();
    report(true, -1);
    EXPECT_EQ(rapp.calls(), "DoReport|/data|NesteTilsyn|%|Tilsynsplan|-1\n");
}

TEST_F(Printing, CancelPrintsNothing)
{
    FakeLibrary rapp("ZorvRapp");
    FakeLibrary svar("ZorvSvar");
    choose = -1;
    EXPECT_EQ(report(), 0);
    EXPECT_TRUE(PrintSvarbrev(QStringLiteral("/data"), QStringLiteral("SvarbrevI"), QStringLiteral("      7"), false, 2,
                              QStringLiteral("Svarbrev"))
                    .isEmpty());
    // Each call shows the dialog once, and a rejected dialog sends nothing to either library.
    EXPECT_EQ(dialogsShown, 2);
    EXPECT_EQ(rapp.calls(), "");
    EXPECT_EQ(svar.calls(), "");
}

TEST_F(Printing, ALibraryThatDoesNotLoadIsTriedAgainAtEachPrint)
{
    // An empty folder named tom, so neither library can load.
    setVariable("ZORVO_SYSTEM_DIR", makeFolder(QStringLiteral("tom")).toUtf8());
    zv::sys::TestDialogs dialogs;
    EXPECT_EQ(report(), 0);
    EXPECT_EQ(report(), 0);
    EXPECT_TRUE(PrintSvarbrev(QStringLiteral("/data"), QStringLiteral("SvarbrevI"), QStringLiteral("      7"), false, 2,
                              QStringLiteral("Svarbrev"))
                    .isEmpty());
    // Each attempt reports its own failure, so a failed load is not remembered and is tried again.
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Kunne ikke laste zorvrapp.dll"),
                                            QStringLiteral("Kunne ikke laste zorvrapp.dll"),
                                            QStringLiteral("Kunne ikke laste zorvsvar.dll")}));
    // The dialog never shows, because the library is loaded before the dialog is run.
    EXPECT_EQ(dialogsShown, 0);

    // Once the folder holds the libraries again, the next print loads ZorvRapp, prints to the
    // screen (choose is still 1) and adds no message.
    setVariable("ZORVO_SYSTEM_DIR", QByteArray(ZV_FAKE_PRINT_DIR));
    FakeLibrary rapp("ZorvRapp");
    report();
    EXPECT_EQ(rapp.calls(), "DoReport|/data|NesteTilsyn|%|Tilsynsplan|-1\n");
    EXPECT_EQ(dialogs.texts().size(), 3);
}

TEST_F(Printing, APrinterThatIsNotInstalledFallsBackToTheDefaultWithAMessage)
{
    FakeLibrary rapp("ZorvRapp");
    auto reg = zv::sys::Registry::application();
    // Local now names a printer that is not among the installed ones.
    reg.writeString(kPrinters, QStringLiteral("Local"), QStringLiteral("Borte"));
    {
        zv::sys::TestDialogs dialogs;
        choose = 3;
        // Item 3 warns that the local printer is missing but still sends code 1.
        report();
        // None stored for labels: labels go to the default printer only when the user says so.
        choose = 4;
        // With no label printer stored, the user is asked; No sends nothing.
        dialogs.answer(zv::sys::DialogButton::No);
        report();
        dialogs.answer(zv::sys::DialogButton::Yes);
        // Even a silent print asks this question; Yes sends code 2, so only two DoReport calls are
        // logged.
        report(true, 4);
        const QString question = QStringLiteral("Det er ikke angitt noen etikettskriver i oppsettet.\r"
                                                "Vil du skrive ut på standardskriveren \"Felles-HP\"?");
        EXPECT_EQ(dialogs.texts(),
                  (QStringList{QStringLiteral("Skriveren \"Borte\" (lokal skriver) er ikke installert på denne maskinen."
                                              "\rUtskriften går til standardskriveren \"Felles-HP\"."),
                               question, question}));
        EXPECT_EQ(rapp.calls(), "DoReport|/data|NesteTilsyn|%|Tilsynsplan|1\nDoReport|/data|NesteTilsyn|%|Tilsynsplan|2\n");
    }
    // No printer at all: said, and nothing is sent.
    TFixedPrinters none{{}, {}};
    // An empty printer set in effect for the rest of the test; being declared later, it is
    // destroyed before the fixture's own set.
    ScopedSystemPrinters useNone(none);
    rapp.reset();
    zv::sys::TestDialogs dialogs;
    choose = 2;
    // Item 2 needs a printer; with none installed, only the message is shown.
    report();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Det er ingen skriver på denne maskinen")});
    EXPECT_EQ(rapp.calls(), "");
    // The screen needs no printer.
    choose = 1;
    report();
    EXPECT_EQ(rapp.calls(), "DoReport|/data|NesteTilsyn|%|Tilsynsplan|-1\n");
}

TEST_F(Printing, FileSavesTheReportAndTheReplyLetterComesBack)
{
    FakeLibrary rapp("ZorvRapp");
    FakeLibrary svar("ZorvSvar");
    QStringList suggested;
    QString target = path(QStringLiteral("plan"));
    // Records each suggested file name and answers with target; an empty target means the user
    // cancelled.
    zv::report::SetPdfFileChooser([&](const QString& s) {
        suggested << s;
        return target;
    });
    choose = 0;
    report();
    ASSERT_EQ(suggested.size(), 1);
    // The suggested name is the report title with .pdf added.
    EXPECT_TRUE(suggested[0].endsWith(QStringLiteral("/Tilsynsplan.pdf"))) << suggested[0].toStdString();
    QFile f(target + QStringLiteral(".pdf"));   // a name typed without its extension gets it
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("%PDF-1.4 fake"));
    // Cancelled where to save: the library is not asked to make the PDF.
    rapp.reset();
    // An empty answer is treated as a cancelled save.
    target.clear();
    report();
    EXPECT_EQ(rapp.calls(), "");

    // The reply letter's PDF comes back to its caller; chosen in the dialog it is saved too,
    // unless the caller keeps it itself.
    target = path(QStringLiteral("svarbrev.pdf"));
    // For the file item, PrintSvarbrev returns the PDF bytes and writes them only when save is
    // true; for the screen and printer items it returns empty bytes and writes nothing.
    const struct {
        int item;
        bool save;
        QByteArray result;
        bool saved;
    } cases[] = {{0, true, QByteArray("%PDF-1.4 fake"), true},
                 {0, false, QByteArray("%PDF-1.4 fake"), false},
                 {1, true, QByteArray(), false},
                 {2, true, QByteArray(), false}};
    for (const auto& c : cases) {
        QFile::remove(target);
        choose = c.item;
        EXPECT_EQ(PrintSvarbrev(QStringLiteral("/data"), QStringLiteral("SvarbrevI"), QStringLiteral("      7"), false, 2,
                                QStringLiteral("Svarbrev"), c.save),
                  c.result)
            << c.item;
        EXPECT_EQ(QFile::exists(target), c.saved) << c.item;
    }
    // The reply letter library receives code -2 for the file item, the same as the report library.
    EXPECT_EQ(svar.calls().substr(0, svar.calls().find('\n')), "DoSvarbrev|/data|SvarbrevI|      7|Svarbrev|-2");
}

TEST_F(Printing, ALongPrintShowsItsProgressAndAvbrytStopsIt)
{
    FakeLibrary rapp("ZorvRapp");
    choose = 2;
    // A print of 40 pages that reports each; the user clicks "Avbryt" once the window shows.
    rapp.reset(nullptr, 40);
    QString shown;
    bool modal = false;
    QTimer watch;
    // Polls the top-level widgets until a visible TfrmGauge shows its cancel button, records its
    // two labels and modality, then clicks cancel.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* gauge = qobject_cast<TfrmGauge*>(w);
            // Waiting for bCancel to be visible keeps the click from landing before the window is
            // ready.
            if (!gauge || !gauge->isVisible() || !gauge->bCancel->isVisible()) continue;
            shown = gauge->Label1->text() + QLatin1Char(' ') + gauge->Label2->text();
            modal = gauge->isModal();
            QTest::mouseClick(gauge->bCancel, Qt::LeftButton);
            watch.stop();
        }
    });
    watch.start(20);
    {
        zv::sys::TestDialogs dialogs;   // stopped, nothing more is said
        EXPECT_EQ(report(), 0);
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Lager side "))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("% utført..."))) << shown.toStdString();
    EXPECT_TRUE(modal);
    // The fake logs avbrutt after the cancelled call.
    EXPECT_EQ(rapp.calls(), "DoReport|/data|NesteTilsyn|%|Tilsynsplan|0\navbrutt\n");
    // The window goes with the print, and so does the program's handler.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<TfrmGauge*>(w) && w->isVisible());
    // Ending the print removes the progress handler and restores the cursor.
    EXPECT_FALSE(rapp.hasProgressHandler());
    EXPECT_FALSE(QApplication::overrideCursor());
    // A quick print shows no window at all.
    rapp.reset(nullptr, 3);
    shown.clear();
    watch.start(5);
    report();
    watch.stop();
    EXPECT_TRUE(shown.isEmpty()) << shown.toStdString();
    EXPECT_EQ(rapp.calls(), "DoReport|/data|NesteTilsyn|%|Tilsynsplan|0\n");
}

TEST_F(Printing, ALibraryFailureIsShown)
{
    FakeLibrary rapp("ZorvRapp");
    // The fake library fails with this message; report() returns non-zero and the message is shown
    // unchanged.
    rapp.reset("Rapporten \"NesteTilsyn\" finnes ikke");
    zv::sys::TestDialogs dialogs;
    EXPECT_NE(report(), 0);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Rapporten \"NesteTilsyn\" finnes ikke")});
}

} // namespace

#include "TestRegister.h"

#include "core/uGlobals.h"

namespace {

// A code-table record prints the report of its kind; other records print nothing.
TEST_F(Printing, TheRecordWindowOfACodeRecordPrintsItsKindsList)
{
    // Builds a code table in a private folder and checks that the record window's print action
    // prints the list for the current record's kind.
    FakeLibrary rapp("ZorvRapp");
    const QString folder = makeFolder(QStringLiteral("data"));
    testreg::Folder() = folder;
    testreg::CreateTables(folder);
    // KODER has the kind T, a code and a text, and is indexed on T+KODE.
    testreg::CreateTable(folder, "KODER", "T,C,1,0,KODE,C,6,0,TEKST,C,30,0", {{"KODER", "T+KODE"}});
    {
        auto cursor = xb::Cursor::open(QDir(folder).filePath(QStringLiteral("KODER.DBF")).toStdString());
        // One record with kind B and one with a blank kind.
        for (const char* t : {"B", " "}) {
            xb::Record rec = cursor->table().blank();
            cursor->table().setValue(rec, cursor->table().schema().find("T"), xb::Value::chars(t));
            cursor->append(rec);
        }
    }
    const QString savedData = DataPath;
    // The record window reads its data from DataPath, so it is pointed at the test folder and put
    // back at the end.
    DataPath = folder;
    testreg::TfrmEdtTest edit(nullptr, QStringLiteral("KODER"), QStringLiteral("KODER"));
    edit.setWindowTitle(QStringLiteral("Koder"));
    auto* print = edit.findChild<QAction*>(QStringLiteral("acPrint"));
    ASSERT_NE(print, nullptr);
    const struct {
        int record;
        std::string call;
    } cases[] = {
        {1, "DoReport|" + folder.toStdString() + "|NMK50|B|Bransjer|0\n"},
        {2, ""},   // no kind
    };
    choose = 2;
    for (const auto& c : cases) {
        rapp.reset();
        edit.EditTable()->gotoBookmark(zv::db::Bookmark(c.record));
        print->trigger();
        EXPECT_EQ(rapp.calls(), c.call) << c.record;
    }
    EXPECT_EQ(preselected, 2);
    // A table without kinds prints nothing here.
    testreg::TfrmEdtTest other(nullptr);
    rapp.reset();
    other.findChild<QAction*>(QStringLiteral("acPrint"))->trigger();
    EXPECT_EQ(rapp.calls(), "");
    DataPath = savedData;
}

} // namespace
