// The two printing libraries, loaded and called as the program does, on a
// copy of the demo data folder; their PDFs read back with pdftotext, and
// printed through the printer path on printers that write PDF files.
#include "printing/PrintFrame.h"
#include "printing/ZorvPrint.h"
#include "printing/uDmBaseReport.h"
#include "printing/uDmBaseSvar.h"

#include "testsupport/DemoFolder.h"
#include "testsupport/PdfPrinters.h"
#include "testsupport/QtPrint.h"

#include "db/TableDataSet.h"
#include "report/Fonts.h"
#include "report/Output.h"
#include "sql/Connection.h"
#include "sys/Registry.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Reads a PDF back as text by writing it to a temporary file and running pdftotext with output to
// standard output ("-"). -layout keeps text that stands on one line together, and pages are
// separated by form feeds (0x0C), which later checks count. A failed write or a run over 20 s
// counts as a non-fatal failure, and the text may then be empty.
QString pdfText(const QByteArray& pdf)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("r.pdf")));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pdf);
    f.close();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), f.fileName(), QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(20000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// One library as the program binds it.
struct Library {
    // Loads the library from the build's binary folder. A load failure is recorded without
    // stopping the test. Only the release and message-handler functions are resolved here; the
    // entry points are resolved at each call.
    explicit Library(const char* name) : lib(QDir(QStringLiteral(ZV_BIN_DIR)).filePath(QString::fromLatin1(name)))
    {
        if (!lib.load())
            ADD_FAILURE() << lib.errorString().toStdString();
        release = reinterpret_cast<ZvReleaseResultFn>(lib.resolve("ZvReleaseResult"));
        setHandler = reinterpret_cast<ZvSetMessageHandlerFn>(lib.resolve("ZvSetMessageHandler"));
    }
    QLibrary lib;
    ZvReleaseResultFn release = nullptr;
    ZvSetMessageHandlerFn setHandler = nullptr;
};

// The suite shares one demo folder and one loaded copy of each library, set up once for all tests.
// Tests that change data work on their own copies.
class Printing : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The temporary home gets its environment variables before bindUpperFunction and before
        // either library loads. That way this process and the libraries see the same Windows
        // folder and configuration folder, inside the temporary home.
        home_ = std::make_unique<QTemporaryDir>();
        qputenv("ZORVO_WINDOWS_DIR", home_->filePath(QStringLiteral("windows")).toUtf8());
        qputenv("XDG_CONFIG_HOME", home_->filePath(QStringLiteral("config")).toUtf8());
        // The demo folder built under the home is folder_, used by the tests that only read.
        // pristine_ is the template copyDemo copies from.
        const zv::test::DemoFolder demo(home_->filePath(QStringLiteral("demo")));
        ASSERT_TRUE(demo.ok());
        folder_ = demo.path();
        pristine_ = zv::test::DemoFolder::templateFolder();
        // The tables' index keys use UP in this process too.
        zv::printing::bindUpperFunction();
        // The libraries load only after UP is bound in this process, as the comment above
        // requires.
        rapp_ = std::make_unique<Library>("libZorvRapp.so");
        svar_ = std::make_unique<Library>("libZorvSvar.so");
    }
    static void TearDownTestSuite()
    {
        // The libraries are unloaded before the temporary home they point into is removed.
        rapp_.reset();
        svar_.reset();
        home_.reset();
    }

    // What one entry-point call gave back: its return code, the PDF bytes (empty unless a PDF came
    // back) and the error text.
    struct Call {
        int rc = 0;
        QByteArray pdf;
        QString error;
    };

    // Copies the bytes out first, because they belong to the library until release. Then it hands
    // the result back to the same library that filled it and checks that release cleared both
    // pointers, as ZorvPrint.h promises.
    static Call take(Library& lib, int rc, ZvPrintResult& result)
    {
        Call c;
        c.rc = rc;
        if (result.pdf)
            c.pdf = QByteArray(reinterpret_cast<const char*>(result.pdf), qsizetype(result.pdfSize));
        if (result.error)
            c.error = QString::fromUtf8(result.error);
        lib.release(&result);
        EXPECT_EQ(result.pdf, nullptr);
        EXPECT_EQ(result.error, nullptr);
        return c;
    }

    // Calls DoReport. The defaults are output -2 (a PDF in memory), the shared demo folder and the
    // title "Rapport". The UTF-8 temporaries last until the end of the full call expression, so
    // the pointers stay valid during the call.
    static Call report(const QString& name, const QString& param, int output = -2, const QString& folder = folder_,
                       const QString& title = QStringLiteral("Rapport"))
    {
        auto run = reinterpret_cast<DoReportFn>(rapp_->lib.resolve("DoReport"));
        ZvPrintResult result{};
        const int rc = run(folder.toUtf8().constData(), name.toUtf8().constData(), param.toUtf8().constData(),
                           title.toUtf8().constData(), output, &result);
        return take(*rapp_, rc, result);
    }

    // Calls DoSvarbrev with the layout SvarbrevI, the title "Svarbrev" and output -2. Every letter
    // in these tests therefore comes back as a PDF.
    static Call letter(const QString& series, const QString& folder = folder_, const QString& layout = QStringLiteral("SvarbrevI"))
    {
        auto run = reinterpret_cast<DoSvarbrevFn>(svar_->lib.resolve("DoSvarbrev"));
        ZvPrintResult result{};
        const int rc = run(folder.toUtf8().constData(), layout.toUtf8().constData(), series.toUtf8().constData(),
                           "Svarbrev", -2, &result);
        return take(*svar_, rc, result);
    }

    // A copy of the demo folder for a test that changes it; `keep` decides which files go along.
    static std::unique_ptr<QTemporaryDir> copyOfDemo(const std::function<bool(const QString&)>& keep = {})
    {
        auto copy = std::make_unique<QTemporaryDir>();
        for (const QString& f : QDir(pristine_).entryList(QDir::Files)) {
            if (!keep || keep(f)) {
                EXPECT_TRUE(QFile::copy(QDir(pristine_).filePath(f), copy->filePath(f)));
            }
        }
        return copy;
    }

    // The fratext of every nmklang row whose LANG is `lang`, sorted. This is the language table
    // that the reply letter adds its captions to.
    static QStringList languageRows(const QString& folder, const QString& lang)
    {
        auto conn = zv::sql::Connection::openFolder(folder.toStdString());
        auto q = conn.prepare("SELECT fratext FROM nmklang WHERE lang = ?l ORDER BY fratext");
        q.bind(0, zv::sql::Value::chars(lang.toStdString()));
        QStringList rows;
        while (q.next())
            rows << QString::fromStdString(q.value(0).text);
        return rows;
    }

    // Inline statics are shared by every test of the suite and by the OnPaper subclass.
    static inline std::unique_ptr<QTemporaryDir> home_;
    static inline QString folder_;
    static inline QString pristine_;   // the demo folder as mkdemo made it
    static inline std::unique_ptr<Library> rapp_;
    static inline std::unique_ptr<Library> svar_;
};

// Series parameters are the two-digit current year, a blank and the number, e.g. yy + " 104". Each
// case names a report, its parameter and texts its PDF must contain. An empty parameter keeps the
// layout's own value.
TEST_F(Printing, EveryNamedReportRendersToPdf)
{
    const QString yy = QDate::currentDate().toString(QStringLiteral("yy"));
    const struct {
        const char* name;
        QString param;
        std::vector<const char*> texts;
    } cases[] = {
        {"NesteTilsyn", "%", {"Saksbehandler: KBH Kari Bakken Holm", "Kafé Elvebredden", "Planlagte tilsyn i alt:", "Side 1 av 1"}},
        {"NesteTilsyn", "OLS", {"Pizzeria Roma Hønefoss", "Antall tilsyn:"}},
        {"NMK50", "D", {"Drikkevann", "Råvann", "Antall koder:"}},
        {"NMK50", "", {"Koliforme bakterier", "Ringerike Miljøtilsyn IKS"}},   // the layout's own parameter: analyses
        {"Frister", "", {"Temperaturlogg for kjølerom", "Søknad om skjenkebevilling", "Åpne frister i alt:"}},
        {"Arbeidsskjema", yy + " 104", {"Arbeidsskjema", "Tyristrand vannverk SA", "Turbiditet", "Analysert av:"}},
        {"LabEtiketter", yy + " 105", {"/105-1", "Is til konsum", "Sundvollen Hotell AS"}},
        {"LabBarcode", yy + " 103", {"/103-2", "Badevann"}},
        {"Arbeidsliste", "NMKARBKO", {"Arbeidsliste", "Koliforme og E. coli", "Kjøkken, kran ved oppvask", "Antall prøver:"}},
        {"Uttakssted", "100101", {"Sted 01: Inntak råvann", "Sted 03: Nettprøve sentrum", "Hønefoss vannverk"}},
    };
    // Each report must return 0 and bytes starting with "%PDF" before its texts are looked for.
    for (const auto& c : cases) {
        const Call call = report(QString::fromUtf8(c.name), c.param);
        ASSERT_EQ(call.rc, 0) << c.name << ": " << call.error.toStdString();
        ASSERT_TRUE(call.pdf.startsWith("%PDF")) << c.name;
        const QString text = pdfText(call.pdf);
        for (const char* t : c.texts)
            EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << c.name << " lacks " << t << "\n" << text.toStdString();
    }
    // Only layouts with the page style band get the office's frame.
    EXPECT_FALSE(pdfText(report(QStringLiteral("LabEtiketter"), yy + QStringLiteral(" 105")).pdf).contains(QStringLiteral("-----")));
    // One label a page.
    EXPECT_EQ(pdfText(report(QStringLiteral("LabEtiketter"), yy + QStringLiteral(" 105")).pdf).count(QChar(0x0C)), 2);
}

// The title is 39 characters, then 300 x's, then " SLUTT", 345 characters in all. Its non-ASCII
// letters check the UTF-8 decoding. Only the start is looked for, since the title's box may cut
// the rest.
TEST_F(Printing, TakesUtf8StringsLongerThanTheOldShortStrings)
{
    // The old interface cut every string at 255 characters.
    const QString title = QStringLiteral("Tilsynsplan for Ærlige Øystein på Åsen ") + QString(300, QLatin1Char('x')) +
                          QStringLiteral(" SLUTT");
    // The same report as the first case, with only the title changed.
    const Call call = report(QStringLiteral("NesteTilsyn"), QStringLiteral("%"), -2, folder_, title);
    ASSERT_EQ(call.rc, 0) << call.error.toStdString();
    const QString text = pdfText(call.pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Tilsynsplan for Ærlige Øystein på Åsen xxx"))) << text.toStdString();
}

// The first four cases ask for a layout that is not there, or give a work-list parameter that is
// no plain existing table name: an SQL tail, a relative path, a missing table. The last three ask
// for a series that is not there. Every case must fail with its Norwegian text and no PDF.
TEST_F(Printing, RefusesWhatItCannotPrintWithAMessage)
{
    const struct {
        const char* name;
        const char* param;
        const char* message;
    } cases[] = {
        {"Finnesikke", "", "Fant ikke rapportmalen \"Finnesikke\""},
        {"Arbeidsliste", "NMKARBKO WHERE 1=1", "er ikke en tabell i dataområdet"},
        {"Arbeidsliste", "../NMK50", "er ikke en tabell i dataområdet"},
        {"Arbeidsliste", "NMKARBFINNES", "er ikke en tabell i dataområdet"},
        // The work sheet and the labels of a series that is not there.
        {"Arbeidsskjema", "9999", "Labserien 9999 finnes ikke"},
        {"Arbeidsskjema", "99 999", "Labserien 99/999 finnes ikke"},
        {"LabEtiketter", "99 999", "Labserien 99/999 har ingen prøver å skrive etiketter for"},
    };
    // In the messages, a parameter "99 999" comes out as "99/999", while "9999" stays as given.
    for (const auto& c : cases) {
        const Call call = report(QString::fromUtf8(c.name), QString::fromUtf8(c.param));
        EXPECT_NE(call.rc, 0) << c.name;
        EXPECT_TRUE(call.pdf.isEmpty());
        EXPECT_TRUE(call.error.contains(QString::fromUtf8(c.message))) << call.error.toStdString();
    }
    // A data folder that does not exist fails when the database is opened.
    const Call nofolder = report(QStringLiteral("NMK50"), QStringLiteral("E"), -2, home_->filePath(QStringLiteral("ingen")));
    EXPECT_NE(nofolder.rc, 0);
    EXPECT_TRUE(nofolder.error.contains(QStringLiteral("Kunne ikke åpne databasen"))) << nofolder.error.toStdString();
    // The letter reports a missing series with the key as given, in quotes.
    const Call noseries = letter(QStringLiteral("9999"));
    EXPECT_NE(noseries.rc, 0);
    EXPECT_TRUE(noseries.error.contains(QStringLiteral("Fant ikke labserien \"9999\""))) << noseries.error.toStdString();
    // A cleared result is left alone.
    ZvPrintResult empty{};
    rapp_->release(&empty);
    rapp_->release(nullptr);
}

// The expected texts are written with "26/" as the year. That part is replaced with the current
// two-digit year, since the demo's series belong to the current year.
TEST_F(Printing, ReplyLetterInTheLettersLanguage)
{
    // Series 1: Norwegian, answered (samples in NMK20yy), a copy to the series'
    // own copy-to and to the requisitioner's fixed one.
    const Call no = letter(QStringLiteral("1"));
    // The Norwegian letter of series 1 must list the samples, the results with their footnote, the
    // signature and both copy-to addresses over two pages.
    ASSERT_EQ(no.rc, 0) << no.error.toStdString();
    const QString norsk = pdfText(no.pdf);
    for (const char* t : {"Analyseresultater", "Labserie", "26/101", "Hønefoss vannverk", "Att.:", "Tone Brekke",
                          "Koliforme bakterier", "Ikke påvist", "Kimtall 22 °C", "Clostridium perfringens 1)",
                          "1) Analysen er utført av akkreditert underleverandør", "Med vennlig hilsen",
                          "Kari Bakken Holm", "Laboratorieleder", "Kopi til:", "Hole kommune, teknisk etat",
                          "Ringerike kommune, VA-etaten", "Side 2 av 2"})
        EXPECT_TRUE(norsk.contains(QString::fromUtf8(t).replace(QLatin1String("26/"), QDate::currentDate().toString(QStringLiteral("yy/")))))
            << t << "\n" << norsk.toStdString();
    // Codes beginning with 98 or 99 are the laboratory's own.
    EXPECT_FALSE(norsk.contains(QStringLiteral("Intern kontrollprøve")));
    // Samples by number, results by slot.
    EXPECT_LT(norsk.indexOf(QStringLiteral("Råvann, 30 m dyp")), norsk.indexOf(QStringLiteral("Etter UV-anlegg")));
    // Within a sample, Koliforme comes before Turbiditet, which follows the result slot order
    // rather than the alphabet.
    EXPECT_LT(norsk.indexOf(QStringLiteral("Koliforme")), norsk.indexOf(QStringLiteral("Turbiditet")));
    // The same letter twice is the same letter.
    EXPECT_EQ(pdfText(letter(QStringLiteral("1")).pdf).remove(QRegularExpression(QStringLiteral("\\d\\d\\.\\d\\d\\.\\d{4}"))),
              QString(norsk).remove(QRegularExpression(QStringLiteral("\\d\\d\\.\\d\\d\\.\\d{4}"))));

    // Series 2: the requisitioner writes English.
    const Call en = letter(QStringLiteral("      2"));
    // The key is given right-aligned in 7 characters, as pk_serie stores it. Series 1 above was
    // given unpadded.
    ASSERT_EQ(en.rc, 0) << en.error.toStdString();
    const QString english = pdfText(en.pdf);
    for (const char* t : {"Analytical report", "Lab series", "Samples from", "Nordic Fjord Seafood AS", "John Hansen",
                          "Not detected", "Detected", "Too many to count", "Yours sincerely", "Page 1 of 1",
                          "Mattilsynet, avd. Buskerud"})
        EXPECT_TRUE(english.contains(QString::fromUtf8(t))) << t << "\n" << english.toStdString();
    // The English letter must not carry the Norwegian heading.
    EXPECT_FALSE(english.contains(QStringLiteral("Analyseresultater")));

    // Series 3 is in work: its samples come from NMK21, a blank answer is "U.arbeid".
    const Call work = letter(QStringLiteral("3"));
    // Series 3 is still in work. Its sample text must appear, and its blank answers must read
    // "U.arbeid".
    ASSERT_EQ(work.rc, 0) << work.error.toStdString();
    const QString inWork = pdfText(work.pdf);
    EXPECT_TRUE(inWork.contains(QStringLiteral("Hovedbasseng, dyp ende")));
    EXPECT_TRUE(inWork.contains(QStringLiteral("U.arbeid")));
}

// Captions are added to the language table under LANG "B". A Norwegian letter adds its 26 fixed
// captions. A later letter that needs "U.arbeid" adds only that one, for 27. Answer texts such as
// "Ikke påvist" are never added. An English letter finds all its captions under "E" and adds
// nothing.
TEST_F(Printing, ReplyLetterAddsOnlyItsFixedCaptionsToTheLanguageTable)
{
    const auto copy = copyOfDemo();
    const QString folder = copy->path();
    // The copy must start with no "B" rows, so the counts below are what the letters added.
    ASSERT_TRUE(languageRows(folder, QStringLiteral("B")).isEmpty());
    ASSERT_EQ(letter(QStringLiteral("1"), folder).rc, 0);   // Norwegian, with "Ikke påvist" among the answers
    const QStringList added = languageRows(folder, QStringLiteral("B"));
    EXPECT_EQ(added.size(), 26);   // the letter's own words; no answer words, no U.arbeid (none blank)
    for (const char* caption : {"Analyseresultater", "Prøver fra", "Med vennlig hilsen", "Uttaksprosedyre"})
        EXPECT_TRUE(added.contains(QString::fromUtf8(caption))) << caption;
    EXPECT_FALSE(added.contains(QStringLiteral("Ikke påvist")));
    ASSERT_EQ(letter(QStringLiteral("3"), folder).rc, 0);   // blank answers: "U.arbeid" is a fixed word
    const QStringList after = languageRows(folder, QStringLiteral("B"));
    EXPECT_EQ(after.size(), 27);
    EXPECT_TRUE(after.contains(QStringLiteral("U.arbeid")));
    // English has every caption already: nothing is added.
    const int english = int(languageRows(folder, QStringLiteral("E")).size());
    ASSERT_EQ(letter(QStringLiteral("2"), folder).rc, 0);
    EXPECT_EQ(languageRows(folder, QStringLiteral("E")).size(), english);
}

// This process plays the other workstation. It opens NMK50 and finds the semaphore record under
// the key "hSEMAFO" (T "h", KODE "SEMAFO"), creating it if missing. Then it locks that record.
TEST_F(Printing, CaptionsWaitWhileAnotherWorkstationHoldsTheSemaphore)
{
    const auto copy = copyOfDemo();
    const QString folder = copy->path();
    // Another workstation numbering a record holds the semaphore record.
    zv::db::TableDataSet other;
    other.setDatabaseName(folder);
    other.setTableName(QStringLiteral("NMK50"));
    other.setIndexName(QStringLiteral("NMK50"));
    other.open();
    if (!other.findKey(QStringLiteral("hSEMAFO"), true)) {
        other.append();
        other.field(QStringLiteral("T")).setValue(QStringLiteral("h"));
        other.field(QStringLiteral("KODE")).setValue(QStringLiteral("SEMAFO"));
        other.post();
        ASSERT_TRUE(other.findKey(QStringLiteral("hSEMAFO"), true));
    }
    // While the record stays locked, the letter must still print but add no captions. After
    // unlocking, the same letter adds all 26.
    ASSERT_TRUE(other.lockRecord(other.recNo()));
    const Call call = letter(QStringLiteral("1"), folder);
    ASSERT_EQ(call.rc, 0) << call.error.toStdString();
    EXPECT_TRUE(pdfText(call.pdf).contains(QStringLiteral("Analyseresultater")));
    EXPECT_TRUE(languageRows(folder, QStringLiteral("B")).isEmpty());
    other.unlockRecord(other.recNo());
    ASSERT_EQ(letter(QStringLiteral("1"), folder).rc, 0);
    EXPECT_EQ(languageRows(folder, QStringLiteral("B")).size(), 26);
}

// The copy leaves out na-logo.bmp. A handler bound in the letter library gathers each message into
// the local list through the context pointer.
TEST_F(Printing, MissingLogoIsToldAndTheLetterStillPrints)
{
    const auto copy = copyOfDemo([](const QString& f) { return f != QLatin1String("na-logo.bmp"); });
    QStringList messages;
    svar_->setHandler([](const char* text, void* ctx) { static_cast<QStringList*>(ctx)->append(QString::fromUtf8(text)); },
                      &messages);
    const Call call = letter(QStringLiteral("1"), copy->path());
    // The handler is cleared before `messages` goes out of scope, so later letters cannot write
    // into it.
    svar_->setHandler(nullptr, nullptr);
    ASSERT_EQ(call.rc, 0) << call.error.toStdString();
    EXPECT_TRUE(pdfText(call.pdf).contains(QStringLiteral("Analyseresultater")));
    // Exactly one message must come, naming the logo's path in the copied folder with native
    // separators.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("Du må ha filen ") + QDir::toNativeSeparators(copy->path()) + QDir::separator() +
                               QStringLiteral("na-logo.bmp for å kunne bruke akkrediteringslogo på svarbrevene!"));
}

// choosePrinter must keep an installed configured name and use the fallback for a name that is not
// installed or is empty. PrintsLandscape must be true for the two label printer names, whatever
// their case, and false for an office printer or no name.
TEST_F(Printing, PrinterCodesFindTheConfiguredPrinterOrTheDefault)
{
    const struct {
        const char* configured;
        QStringList installed;
        const char* chosen;
    } cases[] = {
        {"Felles", {"Felles", "Lokal"}, "Felles"},
        {"Borte", {"Felles"}, "Standard"},
        {"", {"Felles"}, "Standard"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zv::printing::choosePrinter(QString::fromUtf8(c.configured), c.installed, QStringLiteral("Standard")),
                  QString::fromUtf8(c.chosen));
    for (const auto& [name, landscape] : {std::pair{"Zebra ZD420", true}, std::pair{"dymo LabelWriter 450", true},
                                          std::pair{"HP LaserJet", false}, std::pair{"", false}})
        EXPECT_EQ(TtDmBaseReport::PrintsLandscape(QString::fromUtf8(name)), landscape) << name;
    // Without any printer on the machine a printer code fails with a message.
    if (zv::printing::GetConfiguredPrinter(5).isEmpty()) {
        // Code 5 is 3 or more, so it means the default printer. This check runs only when the
        // machine has none, and then the call must fail with a message.
        const Call call = report(QStringLiteral("NMK50"), QStringLiteral("E"), 5);
        EXPECT_NE(call.rc, 0);
        EXPECT_TRUE(call.error.contains(QStringLiteral("ingen skriver"))) << call.error.toStdString();
    }
}

TEST_F(Printing, PageFrameStandsOnTheOfficeGrid)
{
    // The module is driven as the library drives it, but only laid out, not printed. The parameter
    // KBH keeps that inspector's inspections.
    TtDmBaseReport module(QStringLiteral("Tilsynsplan"), folder_, QString());
    module.Load(QStringLiteral("NesteTilsyn"));
    module.SetParam(QStringLiteral("KBH"));
    module.AddPageFrame();
    const zv::report::Document doc = module.report().run();
    ASSERT_EQ(doc.pages.size(), 1u);
    const zv::report::Item* title = doc.findText(0, QStringLiteral("Tilsynsplan"));
    ASSERT_NE(title, nullptr);
    // The grid is 2.3333333 mm a column and 4.125 mm a row. The title at column 3, row 2 lies at
    // 7.0 mm by 8.25 mm. The office name and the page number both lie on row 69: 69 × 4.125 =
    // 284.625 mm. The page number's left edge, 163.33333 mm, is column 70.
    EXPECT_NEAR(title->rect.left(), 3 * 2.3333333, 0.001);
    EXPECT_NEAR(title->rect.top(), 2 * 4.125, 0.001);
    EXPECT_EQ(title->font.family, QStringLiteral("Courier New"));
    const zv::report::Item* office = doc.findText(0, QStringLiteral("Ringerike Miljøtilsyn IKS"));
    ASSERT_NE(office, nullptr);
    EXPECT_NEAR(office->rect.top(), 69 * 4.125, 0.001);
    const zv::report::Item* page = doc.findText(0, QStringLiteral("Side 1 av 1"));
    ASSERT_NE(page, nullptr);
    EXPECT_NEAR(page->rect.left(), 163.33333, 0.001);
    EXPECT_NEAR(page->rect.top(), 284.625, 0.001);
    EXPECT_EQ(doc.findText(0, QStringLiteral("Ola Lie Sundby")), nullptr);   // only KBH's inspections
}

// ---- every set-up of a sample

// The stored text of `field` in the first row of `table` where `key` is `value`.
QString storedValue(const QString& folder, const QString& table, const char* key, const QString& value, const char* field)
{
    // Locates the first row whose `key` equals `value` as stored, e.g. JRNLNR " 107" with its
    // leading blank. It returns an empty string when no row matches, which callers cannot tell
    // from an empty field.
    zv::db::TableDataSet t;
    t.setDatabaseName(folder);
    t.setTableName(table);
    t.open();
    return t.locate({QString::fromLatin1(key)}, {value}) ? t.field(QString::fromLatin1(field)).asString() : QString();
}

// What the transfer leaves of a finished series: its sample rows moved from
// the samples in work to the year's table, its status "F".
void finishSeries(const QString& folder, const QString& yy, const QString& jrnlnr)
{
    // Copies each NMK21 row of the series field by field, by name, into NMK20 + yy, then deletes
    // it from NMK21. The loop calls next only on rows it skips. After a delete it goes on from the
    // row the cursor stands on.
    zv::db::TableDataSet work;
    work.setDatabaseName(folder);
    work.setTableName(QStringLiteral("NMK21"));
    work.open();
    zv::db::TableDataSet year;
    year.setDatabaseName(folder);
    year.setTableName(QStringLiteral("NMK20") + yy);
    year.open();
    for (work.first(); !work.eof();) {
        if (work.field(QStringLiteral("JRNLNR")).asString() != jrnlnr) {
            work.next();
            continue;
        }
        year.append();
        for (zv::db::Field* f : work.dataFields())
            year.field(f->name()).setValue(f->value());
        year.post();
        work.deleteRecord();
    }
    // Then the series is marked finished by setting BESVART to "F".
    zv::db::TableDataSet series;
    series.setDatabaseName(folder);
    series.setTableName(QStringLiteral("NMKJR"));
    series.open();
    ASSERT_TRUE(series.locate({QStringLiteral("JRNLNR")}, {jrnlnr}));
    series.edit();
    series.field(QStringLiteral("BESVART")).setValue(QStringLiteral("F"));
    series.post();
}

// A sample with a second set-up ("Nytt oppsett", PARNR "1"): the letter and
// the work sheet carry the results of both set-ups, the first set-up's
// first, in work and after the transfer alike; the labels carry the sample
// once, from the table its rows are in.
TEST_F(Printing, LettersWorkSheetsAndLabelsCarryEverySetUpOfASampleBeforeAndAfterTheTransfer)
{
    const auto copy = copyOfDemo();
    const QString folder = copy->path();
    const QString yy = QDate::currentDate().toString(QStringLiteral("yy"));
    // The series key is looked up by its stored journal number. The series must start out in work,
    // with BESVART "U", so that the first pass tests the rows in NMK21.
    const QString key = storedValue(folder, QStringLiteral("NMKJR"), "JRNLNR", QStringLiteral(" 107"), "PK_SERIE");
    ASSERT_FALSE(key.isEmpty());
    ASSERT_EQ(storedValue(folder, QStringLiteral("NMKJR"), "JRNLNR", QStringLiteral(" 107"), "BESVART"), QStringLiteral("U"));

    // The same checks run twice: first with the rows in work, then after finishSeries moved them
    // to the year table. The second pass changes the copy for good.
    for (const bool transferred : {false, true}) {
        SCOPED_TRACE(transferred ? "after the transfer" : "in work");
        if (transferred)
            finishSeries(folder, yy, QStringLiteral(" 107"));

        const Call sent = letter(key, folder);
        ASSERT_EQ(sent.rc, 0) << sent.error.toStdString();
        const QString text = pdfText(sent.pdf);
        // The first set-up's results, then the second's.
        for (const char* t : {"Koliforme bakterier", "Kimtall 22 °C", "Jern", "35", "Mangan", "<2"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();
        EXPECT_LT(text.indexOf(QStringLiteral("Kimtall 22 °C")), text.indexOf(QStringLiteral("Jern")));
        // Both set-ups must come under one sample heading, so the sample's ID appears once.
        EXPECT_EQ(text.count(QStringLiteral("ID-107-1")), 1) << "the sample once, with both set-ups\n" << text.toStdString();

        const Call sheet = report(QStringLiteral("Arbeidsskjema"), yy + QStringLiteral(" 107"), -2, folder);
        ASSERT_EQ(sheet.rc, 0) << sheet.error.toStdString();
        const QString bench = pdfText(sheet.pdf);
        for (const char* t : {"Labserie ", "Koliforme bakterier", "Turbiditet", "Jern", "35", "Mangan", "<2"})
            EXPECT_TRUE(bench.contains(QString::fromUtf8(t))) << t << "\n" << bench.toStdString();
        EXPECT_TRUE(bench.contains(yy + QStringLiteral("/107")));
        // The work sheet likewise shows one sample heading for both set-ups.
        EXPECT_EQ(bench.count(QStringLiteral("Prøve ")), 1) << bench.toStdString();

        const Call labels = report(QStringLiteral("LabEtiketter"), yy + QStringLiteral(" 107"), -2, folder);
        ASSERT_EQ(labels.rc, 0) << labels.error.toStdString();
        const QString label = pdfText(labels.pdf);
        EXPECT_TRUE(label.contains(yy + QStringLiteral("/107-1"))) << label.toStdString();
        // One form feed means one page, so the sample gets one label, not one per set-up.
        EXPECT_EQ(label.count(QChar(0x0C)), 1) << "one label for the sample and its set-ups";
    }

    // The demo's finished series 112: its second set-up on the letter, its
    // samples on the labels and the barcodes.
    const QString key112 = storedValue(folder, QStringLiteral("NMKJR"), "JRNLNR", QStringLiteral(" 112"), "PK_SERIE");
    // Series 112 comes already finished in the demo. Its second set-up must reach the letter, and
    // its sample must reach the labels and the barcode labels.
    const QString finished = pdfText(letter(key112, folder).pdf);
    for (const char* t : {"Jern", "35", "Mangan", "<2"})
        EXPECT_TRUE(finished.contains(QString::fromUtf8(t))) << t << "\n" << finished.toStdString();
    const QString labels112 = pdfText(report(QStringLiteral("LabEtiketter"), yy + QStringLiteral(" 112"), -2, folder).pdf);
    EXPECT_TRUE(labels112.contains(yy + QStringLiteral("/112-1"))) << labels112.toStdString();
    const Call barcodes = report(QStringLiteral("LabBarcode"), yy + QStringLiteral(" 112"), -2, folder);
    ASSERT_EQ(barcodes.rc, 0) << barcodes.error.toStdString();
    EXPECT_TRUE(pdfText(barcodes.pdf).contains(yy + QStringLiteral("/112-1")));

    // A series without samples says so instead of printing a blank label.
    {
        // A series is added with the number 990 and status "F". Its key is padded to 7 characters,
        // and it has no sample rows in any table.
        zv::db::TableDataSet series;
        series.setDatabaseName(folder);
        series.setTableName(QStringLiteral("NMKJR"));
        series.open();
        series.append();
        series.field(QStringLiteral("PAAR")).setValue(yy);
        series.field(QStringLiteral("JRNLNR")).setValue(QStringLiteral(" 990"));
        series.field(QStringLiteral("BESVART")).setValue(QStringLiteral("F"));
        series.field(QStringLiteral("PK_SERIE")).setValue(QStringLiteral("    990"));
        series.post();
    }
    // Both label layouts must refuse this series with a message naming it as yy/990, and produce
    // no PDF.
    for (const char* layout : {"LabEtiketter", "LabBarcode"}) {
        const Call empty = report(QString::fromLatin1(layout), yy + QStringLiteral(" 990"), -2, folder);
        EXPECT_NE(empty.rc, 0) << layout;
        EXPECT_TRUE(empty.pdf.isEmpty()) << layout;
        EXPECT_TRUE(empty.error.contains(QStringLiteral("Labserien ") + yy
                                         + QStringLiteral("/990 har ingen prøver å skrive etiketter for")))
            << empty.error.toStdString();
    }
}

// ---- every layout on paper

// What each layout prints from the demo folder: the report, its parameter,
// texts it must show whole, and the barcodes on it.
struct LayoutCase {
    // The name of a named report, or "SvarbrevI" for a letter. For a letter, param holds the
    // series key.
    const char* name;          // a named report, or "SvarbrevI" with a series
    QString param;
    std::vector<const char*> texts;
    std::vector<QString> barcodes;
};

// The expected barcodes are listed sorted, because the test sorts what it scans before comparing.
std::vector<LayoutCase> everyLayout()
{
    const QString yy = QDate::currentDate().toString(QStringLiteral("yy"));
    return {
        {"NesteTilsyn", "%", {"Kafé Elvebredden", "Planlagte tilsyn i alt:"}, {}},
        {"NMK50", "E", {"Koliforme bakterier", "Antall koder:"}, {}},
        {"Frister", "", {"Temperaturlogg for kjølerom", "Åpne frister i alt:"}, {}},
        {"Arbeidsskjema", yy + " 104", {"Tyristrand vannverk SA", "Turbiditet", "Analysert av:"}, {}},
        {"Arbeidsliste", "NMKARBKO", {"Koliforme og E. coli", "Kjøkken, kran ved oppvask", "Kimtall 22 °C"}, {}},
        {"LabEtiketter", yy + " 105", {"Is til konsum", "Sundvollen Hotell AS"}, {}},
        {"LabBarcode", yy + " 103", {"Badevann"}, {yy + QStringLiteral("0103001"), yy + QStringLiteral("0103002")}},
        {"Uttakssted", "100101", {"Inntak råvann", "Hønefoss vannverk"}, {}},
        {"SvarbrevI", "1", {"Analyseresultater", "Med vennlig hilsen", "Kopi til:"}, {}},
        {"SvarbrevI", "2", {"Analytical report", "Yours sincerely", "Copy to:"}, {}},
        {"SvarbrevI", "3", {"Hovedbasseng, dyp ende", "U.arbeid"}, {}},
    };
}

// Tells the letter cases apart from the named reports by the layout name alone.
bool isLetter(const LayoutCase& c)
{
    return QByteArray(c.name) == "SvarbrevI";
}

// The case laid out in memory, as the library lays it out.
zv::report::Document layOut(const LayoutCase& c, const QString& folder)
{
    // A letter is built from the series, its fixed texts and the SvarbrevI layout of the data
    // folder. A named report is loaded, given its parameter and the office frame. Both are run in
    // memory only.
    if (isLetter(c)) {
        TtDmBaseSvar module(QStringLiteral("Svarbrev"), folder);
        module.PrepareSeries(c.param);
        module.BuildFixedTexts();
        zv::report::Report report(zv::printing::loadLayout({folder}, QStringLiteral("SvarbrevI")));
        module.Install(report);
        return report.run();
    }
    TtDmBaseReport module(QStringLiteral("Rapport"), folder, QString());
    module.Load(QString::fromUtf8(c.name));
    module.SetParam(c.param);
    module.AddPageFrame();
    return module.report().run();
}

// Each printer kind from printerKinds runs the whole list of layouts once.
class OnPaper : public Printing, public ::testing::WithParamInterface<zv::test::PrinterKind> {};

// Every layout goes through the printer path to a printer of each kind, as a
// user's print on the "Felles skriver" would: what comes out lies whole on
// the paper, nothing touches its edge, and its barcodes scan.
TEST_P(OnPaper, EveryLayoutPrintsWholeThroughThePrinterPath)
{
    // Printers of this kind write their jobs as PDF files into `out`. ScopedPrinters makes them
    // the engine's printers while `use` lives. The registry entry makes code 0 (Common) find this
    // printer by name.
    const zv::test::PrinterKind kind = GetParam();
    QTemporaryDir out;
    zv::test::PdfPrinters printers(out.path(), {kind});
    const zv::report::ScopedPrinters use(printers.shared());
    zv::sys::Registry(QStringLiteral("Software\\Vorlix\\Zorvo"))
        .writeString(QStringLiteral("Settings\\Printers"), QStringLiteral("Common"), kind.name);
    for (const LayoutCase& c : everyLayout()) {
        // Only named reports keep a label printer's labels; a letter asks for its own paper.
        const bool label = TtDmBaseReport::PrintsLandscape(kind.name) && !isLetter(c);
        const std::string what = std::string(c.name) + ' ' + c.param.toStdString();
        // Each print must add exactly one file. The newest file is the one this layout printed.
        const size_t before = printers.files().size();
        // Print is called in this process, on the shared demo folder, through the same printer
        // path as a user's print on code 0.
        if (isLetter(c))
            TtDmBaseSvar::Print(folder_, QStringLiteral("SvarbrevI"), c.param,
                                QStringLiteral("Svarbrev"), zv::printing::kCommonPrinter);
        else
            TtDmBaseReport::Print(folder_, QString::fromUtf8(c.name), c.param,
                                  QStringLiteral("Rapport"), zv::printing::kCommonPrinter, QString());
        ASSERT_EQ(printers.files().size(), before + 1) << what;
        const QString file = printers.files().back();

        // The layout is laid out again in memory, so the printed pages can be compared with the
        // expected page count and paper.
        const zv::report::Document doc = layOut(c, folder_);
        const std::vector<zv::test::PdfPage> pages = zv::test::pdfWords(file);
        ASSERT_EQ(pages.size(), doc.pages.size()) << what;
        // An office printer takes the layout's paper as it lies; a label printer keeps its labels.
        const QSizeF layoutPaper(doc.page.paperWidth() * 72 / 25.4, doc.page.paperHeight() * 72 / 25.4);
        const QSizeF labels(kind.paper.width() * 72 / 25.4, kind.paper.height() * 72 / 25.4);
        QStringList words;
        for (const zv::test::PdfPage& page : pages) {
            // A label page may come out turned, so its width may match either side of the label.
            if (label)
                EXPECT_TRUE(std::abs(page.size.width() - labels.width()) < 2 || std::abs(page.size.width() - labels.height()) < 2)
                    << what << ": " << page.size.width() << " x " << page.size.height();
            else
                EXPECT_TRUE(std::abs(page.size.width() - layoutPaper.width()) < 2 &&
                            std::abs(page.size.height() - layoutPaper.height()) < 2)
                    << what << ": " << page.size.width() << " x " << page.size.height();
            const QRectF paper(QPointF(0, 0), page.size);
            for (const zv::test::PdfWord& w : page.words) {
                // Every word's box must lie on the paper, with half a point of slack.
                EXPECT_TRUE(paper.adjusted(-0.5, -0.5, 0.5, 0.5).contains(w.box)) << what << ": " << w.text.toStdString();
                words << w.text;
            }
        }
        const QString text = words.join(QLatin1Char(' '));
        // The expected texts are split at blanks, because the printed words come back one by one.
        // Each part must then be a whole printed word.
        for (const char* t : c.texts)
            for (const QString& word : QString::fromUtf8(t).split(QLatin1Char(' ')))
                EXPECT_TRUE(words.contains(word)) << what << " lacks " << word.toStdString() << " of " << t;
        // No page may have ink at the paper's edge.
        EXPECT_TRUE(zv::test::pagesInkedAtTheEdge(file).empty()) << what;
        if (!c.barcodes.empty()) {
            // The scanned codes are sorted, so only the set of codes counts, not their order on
            // the page.
            QStringList codes = zv::test::decodeBarcodes(file);
            codes.sort();
            EXPECT_EQ(codes, QStringList(c.barcodes.begin(), c.barcodes.end())) << what;
        }
    }
}

// The name for each parameter is picked by its index modulo 4, in the order of the names listed
// here.
std::string printerKindName(const ::testing::TestParamInfo<zv::test::PrinterKind>& info)
{
    static const char* const names[] = {"A4Portrait", "A4Landscape", "ZebraLabels", "DymoLabels"};
    return names[info.index % 4];
}

INSTANTIATE_TEST_SUITE_P(Printers, OnPaper, ::testing::ValuesIn(zv::test::printerKinds()), printerKindName);

// What each layout prints stands whole in its box: no field of the demo
// folder's data is cut at its box's edge, and no date prints blank as "  .  .".
TEST_F(Printing, EveryLayoutsTextsFitTheirBoxes)
{
    // Only text items are checked. A date printed blank shows up as " .  .". An unwrapped text
    // must measure no wider than its box, allowing 0.05 mm.
    for (const LayoutCase& c : everyLayout()) {
        const std::string what = std::string(c.name) + ' ' + c.param.toStdString();
        const zv::report::Document doc = layOut(c, folder_);
        for (int p = 0; p < int(doc.pages.size()); ++p)
            for (const zv::report::Item& item : doc.pages[size_t(p)].items) {
                if (item.kind != zv::report::Item::Kind::Text)
                    continue;
                EXPECT_FALSE(item.text.contains(QStringLiteral(" .  ."))) << what << ": " << item.text.toStdString();
                if (!item.wrap) {
                    EXPECT_LE(zv::report::textWidthMm(item.font, item.text), item.rect.width() + 0.05)
                        << what << ": \"" << item.text.toStdString() << "\" is wider than its box";
                }
            }
    }
}

// The work list names what the definition says over every page: its
// analyses and its material, never those of the page's first row; each row
// shows its own material.
TEST_F(Printing, WorkListHeadingsComeFromTheDefinition)
{
    // The work list is laid out in memory. Texts whose top lies less than 27 mm below the page's
    // top margin count as heading; the rest are rows.
    const zv::report::Document doc = layOut({"Arbeidsliste", "NMKARBKO", {}, {}}, folder_);
    ASSERT_EQ(doc.pages.size(), 1u);
    const double headerBottom = doc.page.top + 27;
    QStringList heading, rows;
    for (const zv::report::Item& item : doc.pages[0].items)
        if (item.kind == zv::report::Item::Kind::Text)
            (item.rect.top() < headerBottom ? heading : rows) << item.text;
    // The first row is a sample of bathing water without the first analysis.
    for (const char* t : {"Koliforme og E. coli", "Prøvemateriale:", "alle", "Koliforme bakterier", "E. coli",
                          "Kimtall 22 °C", "/100 ml"})
        EXPECT_TRUE(heading.contains(QString::fromUtf8(t))) << t << ": " << heading.join(QLatin1Char('|')).toStdString();
    // The first row's material, bathing water, must not reach the heading, which shows "alle" from
    // the definition.
    EXPECT_FALSE(heading.contains(QStringLiteral("Badevann")));
    for (const char* t : {"Badevann", "Drikkevann", "Is til konsum", "/////", "<1"})
        EXPECT_TRUE(rows.contains(QString::fromUtf8(t))) << t;
}

// A long report tells the host how far it has come and stops when told.
TEST_F(Printing, ALongReportReportsItsPagesAndStopsWhenTold)
{
    // The handler records each text. It returns 0 on the call whose count equals stopAt. Counts
    // start at 1, so stopAt 0 never stops a print.
    struct Seen {
        int calls = 0;
        int stopAt = 0;
        QStringList texts;
    } seen;
    const ZvProgressHandler handler = [](int, const char* text, void* context) -> int {
        auto* s = static_cast<Seen*>(context);
        s->texts << QString::fromUtf8(text);
        return ++s->calls == s->stopAt ? 0 : 1;
    };
    // The progress handler is bound in the report library only, because only DoReport is called
    // here.
    auto setProgress = reinterpret_cast<ZvSetProgressHandlerFn>(rapp_->lib.resolve("ZvSetProgressHandler"));
    ASSERT_NE(setProgress, nullptr);
    setProgress(handler, &seen);
    // A full run must report making page 1 and then printing page 1 of 1.
    const Call done = report(QStringLiteral("NMK50"), QStringLiteral("E"));
    EXPECT_EQ(done.rc, 0);
    EXPECT_TRUE(seen.texts.contains(QStringLiteral("Lager side 1"))) << seen.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(seen.texts.contains(QStringLiteral("Skriver side 1 av 1")));
    // Stopped at its first report: nothing comes back, and it is not an error.
    seen = Seen{0, 1, {}};
    const Call stopped = report(QStringLiteral("NMK50"), QStringLiteral("E"));
    setProgress(nullptr, nullptr);
    EXPECT_EQ(stopped.rc, ZV_PRINT_CANCELLED);
    EXPECT_TRUE(stopped.pdf.isEmpty());
    EXPECT_TRUE(stopped.error.isEmpty());
}

// The English letter takes every one of its own words from the language
// table: read back, it holds none of the Norwegian words of those texts.
TEST_F(Printing, TheEnglishLetterHasNoNorwegianWordsOfItsOwn)
{
    // The letter's own words are those a Norwegian letter adds to the language table.
    const auto copy = copyOfDemo();
    // Norwegian letters 1 and 3 on a fresh copy fill LANG "B" with the letter's own words, at
    // least the 27 counted above.
    ASSERT_EQ(letter(QStringLiteral("1"), copy->path()).rc, 0);
    ASSERT_EQ(letter(QStringLiteral("3"), copy->path()).rc, 0);
    const QStringList own = languageRows(copy->path(), QStringLiteral("B"));
    ASSERT_GE(own.size(), 27);
    // The English letter of series 2 is then printed from the same copy.
    const Call en = letter(QStringLiteral("2"), copy->path());
    ASSERT_EQ(en.rc, 0) << en.error.toStdString();
    const QString english = pdfText(en.pdf);
    // Unicode properties make \w match letters such as æ, ø and å. Otherwise a word would be split
    // at those letters.
    const auto unicode = QRegularExpression::UseUnicodePropertiesOption;
    for (const QString& text : own)
        for (const QString& word : text.split(QRegularExpression(QStringLiteral("[^\\w]+"), unicode), Qt::SkipEmptyParts)) {
            // Parts shorter than two characters are skipped, and the rest must not appear in the
            // English text as whole words.
            if (word.size() < 2)
                continue;
            const QRegularExpression whole(QStringLiteral("(^|[^\\w])") + QRegularExpression::escape(word) +
                                               QStringLiteral("($|[^\\w])"),
                                           unicode);
            EXPECT_FALSE(english.contains(whole)) << word.toStdString() << " of \"" << text.toStdString() << "\"";
        }
    EXPECT_TRUE(english.contains(QStringLiteral("Page 1 of 1")));
}

} // namespace
