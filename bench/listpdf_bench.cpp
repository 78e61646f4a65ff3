// The archive list of 20,000 cards (by default) printed as a user prints it:
// "Skriv ut" makes the list's HTML page and opens it in the preview, whose
// "Skriv ut til fil (PDF)" writes the PDF. Measured from each click: the
// seconds until the progress window shows, until the work is done, and the
// process's peak memory. The preview shows a long list a part at a time: the
// time to the first part on the screen, and to turning to the last one. The list is the archive list's own dataset and
// columns (18 of them, a wide list), read through the grid as the window
// reads it.
// Usage: listpdf_bench [cards]; ZV_BENCH_PDF=file keeps the PDF.
#include "DictionaryTables.h"

#include "archive/zvdmBrwArkiv.h"
#include "framework/GridHTML.h"
#include "framework/PrintProgress.h"
#include "framework/uGauge.h"
#include "framework/uHTML.h"
#include "report/PdfFile.h"

#include "core/uGlobals.h"
#include "db/DataSource.h"
#include "db/GridModel.h"
#include "sys/ScriptedDialogs.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTextBrowser>
#include <QTextDocument>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

using namespace bench;

namespace {

// When the progress window first shows after `start`: a timer looks every
// 10 ms, which it can only do while the program keeps its events going.
class FirstProgress {
public:
    FirstProgress()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (seen_ >= 0) return;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<TfrmGauge*>(w) && w->isVisible()) seen_ = ms(start_);
        });
    }
    void Start()
    {
        start_ = Clock::now();
        seen_ = -1;
        timer_.start(10);
    }
    double Seen() const { return seen_; }

private:
    QTimer timer_;
    Clock::time_point start_;
    double seen_ = -1;
};

double PeakMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zv::sys::ScriptedDialogs dialogs([](const QString& what) { std::fprintf(stderr, "%s\n", qPrintable(what)); });
    zv::sys::ScopedDialogs useDialogs(dialogs);
    const uint32_t n = argc > 1 ? uint32_t(std::stoul(argv[1])) : 20000u;
    QTemporaryDir dir;
    DataPath = dir.path();
    LocalPath = dir.path();

    MakeTable(dir.path(), "NMKAUDIT", 0, {});
    const char* titles[] = {"Søknad om godkjenning av serveringssted", "Tilsynsrapport, Hønefoss vannverk",
                            "Varsel om vedtak", "Klage på lukt fra ventilasjonsanlegg i Elvegata",
                            "Svar på henvendelse om drikkevann"};
    const char* kinds = "IMNXYRG";
    MakeTable(dir.path(), "NMK01", n, [&](uint32_t r) {
        const QDate day = QDate(2026, 1, 1).addDays(int(uint64_t(r) * 340 / (n + 1)));
        return std::map<std::string, std::string>{
            {"AAR", "26"},
            {"JRNLNR", QString::number(r).rightJustified(5, QLatin1Char('0')).toStdString()},
            {"INNUT", std::string(1, kinds[r % 7])},
            {"REKV", std::to_string(100000 + r % 5000)},
            {"ARKSTED", std::to_string(100000 + r % 4000)},
            {"REGDATO", day.toString(QStringLiteral("yyyyMMdd")).toStdString()},
            {"FRIST", day.addDays(14).toString(QStringLiteral("yyyyMMdd")).toStdString()},
            {"OVERSKRIFT", titles[r % 5]},
            {"SAKSBEH", r % 3 ? "KBH" : "OLS"},
            {"STATUS", r % 4 ? "S" : "B"},
            {"ARKSAK", "420"},
            {"KFELLES", "233"},
            {"KFAG", "M41"},
            {"SAKAAR", "2026"},
            {"SAKNR", QString::number(1 + r / 4).rightJustified(5, QLatin1Char('0')).toStdString()},
            {"DOK", QString::number(1 + r % 4).rightJustified(3, QLatin1Char(' ')).toStdString()},
            {"PLASS", "Hylle 3"}};
    });

    TdmBrwArkiv dm;
    dm.DoCreate();
    zv::db::DataSource source(dm.tNMk01);
    zv::db::GridModel model(&source);
    model.setColumns(dm.Columns());
    QTableView view;
    zv::db::bindTableView(&view, &model);

    const QString keep = qEnvironmentVariable("ZV_BENCH_PDF");
    const QString pdf = keep.isEmpty() ? dir.filePath(QStringLiteral("arkiv.pdf")) : keep;
    zv::report::SetPdfFileChooser([&pdf](const QString&) { return pdf; });

    FirstProgress watch;
    double previewProgress = -1, previewLoaded = -1, previewShown = -1, lastPart = -1, previewPeak = 0, pdfProgress = -1,
           pdfDone = -1, stopAnswered = -1;
    int parts = 0;
    // "Skriv ut" (more than 500 rows: "Ja"), up to the preview standing.
    dialogs.answer(zv::sys::DialogButton::Yes);
    Clock::time_point click = Clock::now();
    watch.Start();
    SetShowHTMLRunner([&](TfrmHTML& frm) {
        previewProgress = watch.Seen();
        previewLoaded = ms(click);
        // On the screen: the page laid out in the window.
        frm.show();
        QApplication::processEvents();
        frm.WebBrowser->document()->documentLayout()->documentSize();
        previewShown = ms(click);
        // The last rows: the last part of a list shown in parts.
        parts = frm.Parts();
        const Clock::time_point turn = Clock::now();
        if (parts > 0) {
            frm.ShowPart(parts - 1);
            QApplication::processEvents();
            frm.WebBrowser->document()->documentLayout()->documentSize();
        }
        lastPart = ms(turn);
        previewPeak = PeakMb();
        // "Skriv ut til fil (PDF)" → "Lagre".
        click = Clock::now();
        watch.Start();
        frm.btnPdf->trigger();
        pdfProgress = watch.Seen();
        pdfDone = ms(click);
        // Again, "Avbryt" pressed a second after the click (while the list is
        // laid out): the time until the program is back.
        QTimer press;
        Clock::time_point pressed{};
        bool done = false;
        QObject::connect(&press, &QTimer::timeout, [&] {
            if (done || ms(click) < 1000) return;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* gauge = qobject_cast<TfrmGauge*>(w); gauge && gauge->isVisible()) {
                    pressed = Clock::now();
                    gauge->bCancel->click();
                    done = true;
                }
        });
        click = Clock::now();
        press.start(10);
        frm.btnPdf->trigger();
        press.stop();
        stopAnswered = done ? ms(pressed) : -1;
        return 0;
    });
    const bool shown = GridToHTML(QStringLiteral("Arkiv"), QStringLiteral("Arkiv"), QString(), &view);
    // The stopped print's layout, left behind, ends before the program does.
    TPrintProgress::WaitForLeftWork();
    int pages = 0;
    {
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        info.waitForFinished(60000);
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(info.readAllStandardOutput()));
        pages = m.hasMatch() ? m.captured(1).toInt() : 0;
    }
    std::printf("archive list of %u cards, %d columns%s\n", n, int(model.columns().size()), shown ? "" : " (not shown)");
    // None: the preview stood before the window was due.
    if (previewProgress < 0)
        std::printf("%-44s %11s\n", "Skriv ut: first progress after", "none");
    else
        std::printf("%-44s %9.1f s\n", "Skriv ut: first progress after", previewProgress / 1000);
    std::printf("%-44s %9.1f s\n", "Skriv ut: page made and loaded after", previewLoaded / 1000);
    std::printf("%-44s %9.1f s\n", "Skriv ut: preview on the screen after", previewShown / 1000);
    std::printf("%-44s %9.1f s  (%d parts)\n", "Skriv ut: last rows on the screen after", lastPart / 1000, parts);
    std::printf("%-44s %9.0f MB\n", "Skriv ut: peak memory with the preview", previewPeak);
    std::printf("%-44s %9.1f s\n", "PDF: first progress after", pdfProgress / 1000);
    std::printf("%-44s %9.1f s  %d pages, %.1f MB\n", "PDF: written after", pdfDone / 1000, pages,
                QFileInfo(pdf).size() / 1e6);
    if (stopAnswered < 0)
        std::printf("%-44s %11s\n", "PDF: Avbryt after 1 s answered after", "not pressed");
    else
        std::printf("%-44s %9.2f s\n", "PDF: Avbryt after 1 s answered after", stopAnswered / 1000);
    std::printf("peak memory %.0f MB\n", PeakMb());
    return 0;
}
