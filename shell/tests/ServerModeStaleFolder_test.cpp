// A station in server mode whose own data folder is stale (other code texts,
// no layout table, no work list, no year table of samples), so anything read
// from it would show or fail: printed reports, reply letters, work lists and
// order sheets read the tables and the stored layouts through zvserver, over
// the served database's files; the laboratory's windows find the year's
// sample table there; and work on every table file of the folder says it is
// done on the server instead of changing the station's folder.
#include "DemoProgram.h"
#include "WhenShown.h"

#include "laboratory/zvBrwArbList.h"
#include "laboratory/zvBrwLab.h"
#include "laboratory/zvBrwOrdre.h"
#include "laboratory/zvBrwTsnLab.h"
#include "laboratory/zvEdtArbList.h"
#include "laboratory/zvEdtLabSerie.h"
#include "laboratory/zvTilordneTabell.h"
#include "archive/zvBrwArkivMain.h"
#include "archive/zvEdtArkiv.h"

#include "core/ServerWork.h"
#include "db/ServerConnection.h"
#include "framework/PrintLibraries.h"
#include "framework/SystemPrinters.h"
#include "framework/uHTML.h"
#include "framework/uPrintDlg.h"
#include "report/PdfFile.h"
#include "testsupport/ServerStation.h"

#include <QDate>
#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>

namespace {

// The served copy's texts; the station's folder keeps the demo's.
const char* const kServedOfficer = "Kari Tjener Holm";
const char* const kStaleOfficer = "Kari Bakken Holm";
const char* const kServedAnalysis = "Koliforme tjenerbakterier";

class ServerModeStaleFolder : public zv::test::DemoProgram {
protected:
    void SetUp() override
    {
        DemoProgram::SetUp();
        server = std::make_unique<zv::test::TestServer>();
        ASSERT_TRUE(server->ok());
        const QString served = server->dataFolder();
        setText(served, "NMK50", "TEKST", QString::fromUtf8(kStaleOfficer), QString::fromUtf8(kServedOfficer));
        setText(served, "NMK50", "TEKST", QStringLiteral("Koliforme bakterier"), QString::fromUtf8(kServedAnalysis));
        // The station's folder lacks what only the server has.
        const QString yearTable = QStringLiteral("NMK20") + QDate::currentDate().toString(QStringLiteral("yy"));
        ASSERT_TRUE(QFile::exists(QDir(served).filePath(yearTable + QStringLiteral(".DBF"))))
            << "the demo rows are missing";
        for (const QString& base : {QStringLiteral("ZORVRAPP"), QStringLiteral("NMKARBKO"), yearTable})
            for (const char* ext : {".DBF", ".FPT", ".CDX"})
                QFile::remove(demo->filePath(base + QString::fromLatin1(ext)));

        zv::db::connectServer(zv::test::stationLogin(*server));
        ServerMode = true;
        ServerDataPath = server->servedDatabase();
        ASSERT_TRUE(zv::db::useServerDatabase(ServerDataPath));
        ConnectionString = TdmSysDatasettings::BuildConnectionString(ServerDataPath);

        setVariable("ZORVO_SYSTEM_DIR", QByteArray(ZV_BIN_DIR));
        setVariable("ZORVO_WINDOWS_DIR", makeFolder(QStringLiteral("windows")).toUtf8());
        printers = std::make_unique<ScopedSystemPrinters>(noPrinter);
        SetPrintDialogRunner([](TfrmPrintDlg& dlg) {
            dlg.SetItemIndex(0);   // "F&il"
            return int(QDialog::Accepted);
        });
        zv::report::SetPdfFileChooser([this](const QString&) { return pdfFile(); });
    }
    void TearDown() override
    {
        zv::report::SetPdfFileChooser({});
        SetPrintDialogRunner({});
        FreeReportDll();
        FreeSvarDll();
        printers.reset();
        main.reset();
        zv::test::ServedStation::leaveServerMode();
        server.reset();
        DemoProgram::TearDown();
    }

    // The text field of the records of `table` in `folder` that hold `from`.
    static void setText(const QString& folder, const char* table, const char* field, const QString& from,
                        const QString& to)
    {
        ASSERT_GE(writeStoredText(folder, table, field, from, field, to), 1) << table << " " << from.toStdString();
    }

    // The live records of NMKLANG in `folder` of the language `lang` whose FRATEXT is `text`.
    static int captions(const QString& folder, const QString& lang, const QString& text)
    {
        auto cursor = xb::Cursor::open(QDir(folder).filePath(QStringLiteral("NMKLANG.DBF")).toStdString());
        xb::Table& t = cursor->table();
        t.setHideDeleted(true);
        const auto text_of = [&](const char* field) {
            return QString::fromStdString(xb::toUtf8(cursor->record().fieldValue(t.schema().find(field)).str,
                                                     t.schema().codePage)).trimmed();
        };
        int n = 0;
        for (bool ok = cursor->first(); ok; ok = cursor->next())
            n += text_of("LANG") == lang && text_of("FRATEXT") == text;
        return n;
    }

    QString pdfFile() const { return path(QStringLiteral("utskrift.pdf")); }

    // The PDF's text after `print` (empty when none was saved).
    QString printed(const std::function<void()>& print)
    {
        QFile::remove(pdfFile());
        dialogs->clear();
        print();
        if (!QFile::exists(pdfFile())) return {};
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfFile(), QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(20000));
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // The laboratory's series list, the series `jrnlnr` of this year opened.
    TfrmEdtLabSerie* openSeries(const QString& jrnlnr)
    {
        click("acSeries");
        auto* list = shownList<TfrmBrwLab>();
        if (!list) return nullptr;
        goTo(list, "JRNLNR", jrnlnr);
        return openRecordWindow<TfrmEdtLabSerie>(list, false);
    }

    // The work list KO's record window on its page of building the list
    // (null when it did not open).
    TfrmEdtArbList* openWorkList()
    {
        click("abArbList");
        auto* list = shownList<TfrmBrwArbList>();
        if (!list) return nullptr;
        goTo(list, "KODE", QStringLiteral("KO"));
        list->OpenRow();
        auto* w = qobject_cast<TfrmEdtArbList*>(list->EditForm.data());
        if (!w || !zv::test::Activate(w)) return nullptr;
        w->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
        return w;
    }

    std::unique_ptr<zv::test::TestServer> server;
    TFixedPrinters noPrinter{{}, {}};
    std::unique_ptr<ScopedSystemPrinters> printers;
};

TEST_F(ServerModeStaleFolder, ReportsAndLettersReadTheServedDatabase)
{
    logIn();
    dialogs->answerInput(QStringLiteral("torgh"));
    main->UtvidetMeny1->trigger();
    dialogs->clear();
    const QString yy = QDate::currentDate().toString(QStringLiteral("yy"));
    const auto fromSeries = [this](const char* jrnlnr, const char* action) {
        return [this, jrnlnr, action] {
            TfrmEdtLabSerie* w = openSeries(QString::fromLatin1(jrnlnr));
            ASSERT_NE(w, nullptr) << shownTexts().toStdString();
            w->findChild<QAction*>(QString::fromLatin1(action))->trigger();
            w->close();
        };
    };
    const struct {
        const char* what;
        std::function<void()> print;
        QStringList shows;
    } cases[] = {
        // A named report from the main window, its layout and its SELECTs on the server.
        {"inspection plan",
         [this] {
             dialogs->answer(zv::sys::DialogButton::Yes);   // every case officer
             click("acZorRapp");
         },
         {QStringLiteral("Tilsynsplan"), QStringLiteral("Saksbehandler: KBH ") + QString::fromUtf8(kServedOfficer)}},
        // The reply letter of a series in work.
        {"letter", fromSeries(" 107", "acSvabrev"), {QString::fromUtf8(kServedAnalysis), yy + QStringLiteral("/107")}},
        // The work sheet: a named report over the series' samples.
        {"work sheet", fromSeries(" 107", "acPrint"), {QStringLiteral("Arbeidsskjema"), QString::fromUtf8(kServedAnalysis)}},
        // A transferred series: its samples are in the year's table, which only the server has.
        {"letter of a transferred series", fromSeries(" 112", "acSvabrev"), {QString::fromUtf8(kServedAnalysis)}},
        {"labels of a transferred series", fromSeries(" 112", "acLabelprint"), {yy + QStringLiteral("/112-1")}},
        // A work list built on the server and printed: its table only the server has.
        {"work list",
         [this] {
             TfrmEdtArbList* w = openWorkList();
             ASSERT_NE(w, nullptr);
             dialogs->answer(zv::sys::DialogButton::Yes);   // "Er du sikker?"
             w->findChild<QAction*>(QStringLiteral("ToolButton1"))->trigger();
             w->close();
         },
         {QStringLiteral("Liste KO"), QStringLiteral("Antall prøver:"), QStringLiteral("Sundvollen Hotell")}},
        // The order sheet: its data through the server, its page (ordre.htm) the station's own file.
        {"order sheet",
         [this] {
             auto* orders = addresseeTab<TfrmBrwOrdre>(QStringLiteral("100101"), QStringLiteral("Ordre"));
             ASSERT_NE(orders, nullptr);
             orders->OpenRow();
             QWidget* w = orders->EditForm.data();
             ASSERT_NE(w, nullptr);
             SetShowHTMLRunner([this](TfrmHTML& preview) {
                 preview.OnPrint = [this, &preview](QPrinter& printer) {
                     printer.setOutputFormat(QPrinter::PdfFormat);
                     printer.setOutputFileName(pdfFile());
                     preview.WebBrowser->print(&printer);
                     printer.setOutputFormat(QPrinter::NativeFormat);
                 };
                 preview.btnPrint->trigger();
                 return 0;
             });
             w->findChild<QAction*>(QStringLiteral("acPrint"))->trigger();
             SetShowHTMLRunner({});
             w->close();
         },
         {QStringLiteral("ORDRESKJEMA FOR LABORATORIEANALYSER"), QString::fromUtf8(kServedOfficer)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString text = printed(c.print);
        ASSERT_FALSE(text.isEmpty()) << "nothing printed: " << shownTexts().toStdString();
        for (const QString& t : c.shows) EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();
        EXPECT_FALSE(text.contains(QString::fromUtf8(kStaleOfficer))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Koliforme bakterier"))) << text.toStdString();
        EXPECT_FALSE(shownTexts().contains(QStringLiteral("Du må ha filen"))) << shownTexts().toStdString();
    }
    // The Norwegian captions the language table lacked were added once, on
    // the server, for translators to find.
    for (const char* caption : {"Analyseresultater", "Med vennlig hilsen"}) {
        EXPECT_EQ(captions(server->dataFolder(), QStringLiteral("B"), QString::fromUtf8(caption)), 1) << caption;
        EXPECT_EQ(captions(demo->path(), QStringLiteral("B"), QString::fromUtf8(caption)), 0) << caption;
    }
}

// The logos are files, which the server does not send: a station in server
// mode without them in its own folder prints the letter without them and
// says where they come from.
TEST_F(ServerModeStaleFolder, ALetterWithoutTheLogosOnTheStationSaysTheServerSendsNoFiles)
{
    for (const char* logo : {"firmalogo.bmp", "na-logo.bmp"}) ASSERT_TRUE(QFile::remove(demo->filePath(QString::fromLatin1(logo))));
    logIn();
    dialogs->answerInput(QStringLiteral("torgh"));
    main->UtvidetMeny1->trigger();
    const QString text = printed([this] {
        TfrmEdtLabSerie* w = openSeries(QStringLiteral(" 107"));
        ASSERT_NE(w, nullptr) << shownTexts().toStdString();
        w->findChild<QAction*>(QStringLiteral("acSvabrev"))->trigger();
    });
    EXPECT_TRUE(text.contains(QString::fromUtf8(kServedAnalysis))) << text.toStdString();
    const QStringList shown = dialogs->texts();
    const struct {
        const char* file;
        const char* use;
    } logos[] = {{"firmalogo.bmp", "firmalogo"}, {"na-logo.bmp", "akkrediteringslogo"}};
    for (const auto& logo : logos) {
        const QString file = QString::fromLatin1(logo.file);
        const QString message = QStringLiteral("Du må ha filen %1 for å kunne bruke %2 på svarbrevene! Databaseserveren "
                                               "sender ikke filer: kopier %3 fra databasens mappe på serveren til denne mappen.")
                                    .arg(QDir::toNativeSeparators(demo->filePath(file)), QString::fromLatin1(logo.use), file);
        EXPECT_TRUE(shown.contains(message)) << message.toStdString() << "\n" << shownTexts().toStdString();
    }
}

// The order sheet's page is a file too: without it on the station the sheet
// is not made, and the message says where it comes from.
TEST_F(ServerModeStaleFolder, AnOrderSheetWithoutItsPageOnTheStationSaysTheServerSendsNoFiles)
{
    ASSERT_TRUE(QFile::remove(demo->filePath(QStringLiteral("ordre.htm"))));
    logIn();
    auto* orders = addresseeTab<TfrmBrwOrdre>(QStringLiteral("100101"), QStringLiteral("Ordre"));
    ASSERT_NE(orders, nullptr);
    orders->OpenRow();
    QWidget* w = orders->EditForm.data();
    ASSERT_NE(w, nullptr);
    bool shown = false;
    SetShowHTMLRunner([&](TfrmHTML&) {
        shown = true;
        return 0;
    });
    dialogs->clear();
    w->findChild<QAction*>(QStringLiteral("acPrint"))->trigger();
    SetShowHTMLRunner({});
    EXPECT_FALSE(shown);
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("Finner ikke ") + demo->filePath(QStringLiteral("ordre.htm"))
                                      + QStringLiteral(". Databaseserveren sender ikke filer: kopier ordre.htm fra "
                                                       "databasens mappe på serveren til denne mappen.")))
        << shownTexts().toStdString();
    w->close();
}

// A print whose server goes away as it starts says so and prints nothing;
// the next print, once the server is back, logs in again and prints.
TEST_F(ServerModeStaleFolder, APrintWhileTheServerIsAwaySaysSoAndTheNextOnePrints)
{
    logIn();
    const auto plan = [this] {
        dialogs->answer(zv::sys::DialogButton::Yes);   // every case officer
        click("acZorRapp");
    };
    bool stopAtPrint = true;
    SetPrintDialogRunner([&](TfrmPrintDlg& dlg) {
        if (stopAtPrint) server->stop();
        stopAtPrint = false;
        dlg.SetItemIndex(0);   // "F&il"
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(printed(plan).isEmpty());
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("Forbindelsen til databaseserveren er brutt"))) << shownTexts().toStdString();
    server->restart();
    ASSERT_TRUE(server->ok());
    const QString text = printed(plan);
    EXPECT_TRUE(text.contains(QString::fromUtf8(kServedOfficer))) << shownTexts().toStdString() << "\n" << text.toStdString();
}

// A transferred series keeps its samples in the year's table, which the
// server has and the station's folder lacks: it is not deleted.
TEST_F(ServerModeStaleFolder, ATransferredSeriesWhoseSamplesAreInTheServersYearTableIsNotDeleted)
{
    logIn();
    dialogs->answerInput(QStringLiteral("torgh"));
    main->UtvidetMeny1->trigger();
    click("acSeries");
    auto* list = shownList<TfrmBrwLab>();
    ASSERT_NE(list, nullptr);
    goTo(list, "JRNLNR", QStringLiteral(" 112"));
    dialogs->clear();
    dialogs->answer(zv::sys::DialogButton::Yes);   // "Slette?"
    list->findChild<QAction*>(QStringLiteral("DataSetDelete1"))->trigger();
    const QString yy = QDate::currentDate().toString(QStringLiteral("yy"));
    EXPECT_TRUE(dialogs->texts().contains(QStringLiteral("Du kan ikke slette denne posten fordi den refererer til data i NMK20")
                                          + yy + QStringLiteral(".DBF!")))
        << shownTexts().toStdString();
    auto cursor = xb::Cursor::open(QDir(server->dataFolder()).filePath(QStringLiteral("NMKJR.DBF")).toStdString());
    xb::Table& t = cursor->table();
    t.setHideDeleted(true);
    int kept = 0;
    for (bool ok = cursor->first(); ok; ok = cursor->next())
        kept += QString::fromStdString(xb::toUtf8(cursor->record().fieldValue(t.schema().find("JRNLNR")).str,
                                                  t.schema().codePage)) == QLatin1String(" 112");
    EXPECT_EQ(kept, 1);
}

// "Endre Rekv. kode" rewrites every table file of the folder: in server mode
// it says that it is done on the server, and changes nothing.
TEST_F(ServerModeStaleFolder, AnAddresseeCodeChangeIsDoneOnTheServer)
{
    logIn();
    click("acAdr");
    auto* list = shownList<TfrmBrowseAdrMain>();
    ASSERT_NE(list, nullptr);
    goTo(list, "REKV", QStringLiteral("SE0501"));
    dialogs->clear();
    bool opened = false;
    QTimer::singleShot(0, list, [&opened] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            opened = true;
            dialog->close();
        }
    });
    list->findChild<QAction*>(QStringLiteral("acEndreKode"))->trigger();
    EXPECT_FALSE(opened) << "the code change's window opened";
    EXPECT_EQ(dialogs->texts(), QStringList{DoneOnServerText(QStringLiteral(
                                    "Adressatkoden endres i alle tabellene i datamappen på servermaskinen (Endre Rekv. kode)."))});
}

// A work list another station has open (its table in the served folder) is
// not rebuilt: the server's exclusive open is the check, not a look at the
// station's own folder, which has no such list.
TEST_F(ServerModeStaleFolder, AWorkListInUseAtAnotherStationIsNotRebuiltOnTheServer)
{
    const QString served = QDir(server->dataFolder()).filePath(QStringLiteral("NMKARBKO.DBF"));
    ASSERT_TRUE(QFile::exists(served)) << "the demo rows are missing";
    ASSERT_FALSE(QFile::exists(demo->filePath(QStringLiteral("NMKARBKO.DBF"))));
    const QByteArray before = [&] {
        QFile f(served);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    logIn();
    dialogs->answerInput(QStringLiteral("torgh"));
    main->UtvidetMeny1->trigger();
    TfrmEdtArbList* w = openWorkList();
    ASSERT_NE(w, nullptr);
    {
        zv::db::TableDataSet other;
        other.setTableName(served);
        other.open();
        dialogs->clear();
        dialogs->answer(zv::sys::DialogButton::Yes);   // "Er du sikker?"
        w->findChild<QAction*>(QStringLiteral("ToolButton1"))->trigger();
        EXPECT_TRUE(shownTexts().contains(QStringLiteral("Arbeidslisten er i bruk av noen andre!"))) << shownTexts().toStdString();
    }
    QFile f(served);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before) << "the list is left as it was";
    w->close();
}

// An archive card handed over to an inspection looks for its document row
// in the served NMKMHR, which the station's own folder lacks.
TEST_F(ServerModeStaleFolder, AnArchiveCardHandedToAnInspectionFindsItsDocumentOnTheServer)
{
    for (const char* ext : {".DBF", ".FPT", ".CDX"})
        QFile::remove(demo->filePath(QStringLiteral("NMKMHR") + QString::fromLatin1(ext)));
    QString aar, jrnlnr;
    {
        zv::db::TableDataSet rows;
        rows.setTableName(QDir(server->dataFolder()).filePath(QStringLiteral("NMKMHR.DBF")));
        rows.open();
        for (rows.first(); !rows.eof() && jrnlnr.isEmpty(); rows.next())
            if (!rows.field(QStringLiteral("JRNLNR")).asString().trimmed().isEmpty()) {
                aar = rows.field(QStringLiteral("AAR")).asString();
                jrnlnr = rows.field(QStringLiteral("JRNLNR")).asString();
            }
    }
    ASSERT_FALSE(jrnlnr.isEmpty()) << "the demo rows are missing";
    logIn();
    click("acArkiv");
    auto* journal = shownList<TfrmBrwArkivMain>();
    ASSERT_NE(journal, nullptr);
    ASSERT_TRUE(journal->ListTable()->locate({QStringLiteral("AAR"), QStringLiteral("JRNLNR")}, {aar, jrnlnr}));
    journal->FollowCurrentRow();
    journal->OpenRow();
    auto* card = qobject_cast<TfrmEdtArkiv*>(journal->EditForm.data());
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(zv::test::Activate(card));
    dialogs->clear();
    dialogs->answer(zv::sys::DialogButton::No);   // "Vil du åpne tilknyttet MHV-Registreringen ?"
    card->findChild<QAction*>(QStringLiteral("acTilMhv"))->trigger();
    EXPECT_TRUE(shownTexts().startsWith(QStringLiteral("Et MHV-tilsynsdokument med JrnlNr: ") + jrnlnr))
        << shownTexts().toStdString();
    card->close();
}

// The laboratory's assignment of codes lists the served code register.
TEST_F(ServerModeStaleFolder, TheCodeAssignmentListsTheServedRegister)
{
    logIn();
    TfrmTilordneTabell dialog(QStringLiteral("A"));
    EXPECT_EQ(dialog.Register().cursor(), nullptr) << "the register is not on the server";
    EXPECT_EQ(dialog.Register().databaseName(), ServerDataPath);
    zv::db::LocateOptions partly;
    partly.partialKey = true;
    EXPECT_TRUE(dialog.Register().locate({QStringLiteral("TEKST")}, {QString::fromUtf8(kServedAnalysis)}, partly));
}

// The EU codes (eukode.txt) are a text file the server does not send: the
// conversion reads the station's own copy, and without one says where to
// copy it from.
TEST_F(ServerModeStaleFolder, TheEuCodeConversionReadsTheStationsOwnCodeFile)
{
    ASSERT_TRUE(QFile::exists(demo->filePath(QStringLiteral("eukode.txt")))) << "the demo rows are missing";
    logIn();
    click("acMhvProver");
    auto* samples = qobject_cast<TfrmBrwTsnLab*>(GridManager->ActiveForm());
    ASSERT_NE(samples, nullptr);
    int codes = 0;
    {
        WhenShown conversion(QStringLiteral("frmTsnLabEUKODE"), [&](QWidget* w) {
            codes = w->findChild<QTreeWidget*>(QStringLiteral("tvEU"))->topLevelItemCount();
            w->close();
        });
        samples->findChild<QAction*>(QStringLiteral("acKonverterEU"))->trigger();
        EXPECT_EQ(conversion.shown(), 1);
    }
    EXPECT_GT(codes, 0);
    EXPECT_FALSE(shownTexts().contains(QStringLiteral("Finner ikke"))) << shownTexts().toStdString();

    QFile::remove(demo->filePath(QStringLiteral("eukode.txt")));
    dialogs->clear();
    WhenShown conversion(QStringLiteral("frmTsnLabEUKODE"), [](QWidget* w) { w->close(); });
    samples->findChild<QAction*>(QStringLiteral("acKonverterEU"))->trigger();
    EXPECT_EQ(dialogs->texts().value(0), QStringLiteral("Finner ikke EU-kodene (eukode.txt) i dataområdet ") + DataPath
                                             + StationFileText(QStringLiteral("eukode.txt")));
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("Databaseserveren sender ikke filer")));
}

} // namespace
