// The post journal list of a year of 100,000 journal entries (by default):
// the time until the list's first page of rows shows, and until the whole
// year's journal ("Skriv ut") stands as a PDF, loaded in the preview and
// printed by its "Skriv ut til fil (PDF)". The addressee names come from the lookup module, which the
// bench leaves out, so the per-card name look-up is not in the figures.
// Usage: postlist_bench [entries] [--no-pdf | --public]; --public prints the
// public list ("Offentlig postliste") instead; ZV_BENCH_PDF=file keeps the PDF.
#include "DictionaryTables.h"

#include "archive/PostListRules.h"
#include "archive/zvdmBrwPostListe.h"
#include "framework/uHTML.h"
#include "report/PdfFile.h"

#include "core/uGlobals.h"

#include "db/DataSource.h"
#include "db/GridModel.h"
#include "db/TableDataSet.h"
#include "sys/ScriptedDialogs.h"

#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/resource.h>

using namespace bench;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zv::sys::ScriptedDialogs dialogs([](const QString& what) { std::fprintf(stderr, "%s\n", qPrintable(what)); });
    zv::sys::ScopedDialogs useDialogs(dialogs);
    const uint32_t n = argc > 1 ? uint32_t(std::stoul(argv[1])) : 100000u;
    QTemporaryDir dir;
    DataPath = dir.path();
    LocalPath = dir.path();

    auto t = Clock::now();
    MakeTable(dir.path(), "NMKAUDIT", 0, {});
    // A year of entries, a few a day, with the odd exempt one; the year before
    // is in the table too, as in a real journal.
    const char* titles[] = {"Søknad om godkjenning av serveringssted", "Tilsynsrapport", "Varsel om vedtak",
                            "Klage på lukt fra restaurant", "Svar på henvendelse om drikkevann"};
    MakeTable(dir.path(), "NMK01", n + n / 10, [&](uint32_t r) {
        const bool thisYear = r <= n;
        const uint32_t no = thisYear ? r : r - n;
        const QDate day = QDate(thisYear ? 2026 : 2025, 1, 1).addDays(int(uint64_t(no) * 365 / (n + 1)));
        std::map<std::string, std::string> row{{"AAR", thisYear ? "26" : "25"},
                                               {"JRNLNR", QString::number(no).rightJustified(5, QLatin1Char('0')).toStdString()},
                                               {"INNUT", r % 2 ? "I" : "U"},
                                               {"REKV", std::to_string(100000 + r % 5000)},
                                               {"REGDATO", day.toString(QStringLiteral("yyyyMMdd")).toStdString()},
                                               {"OVERSKRIFT", titles[r % 5]},
                                               {"SAKSBEH", r % 3 ? "KBH" : "OLS"},
                                               {"STATUS", r % 4 ? "S" : "U"},
                                               {"SAKAAR", thisYear ? "2026" : "2025"},
                                               {"SAKNR", QString::number(1 + no / 4).rightJustified(5, QLatin1Char('0')).toStdString()},
                                               {"DOK", QString::number(1 + no % 4).rightJustified(3, QLatin1Char('0')).toStdString()}};
        if (r % 97 == 0) {
            row["UNNTATT"] = "O13";
            row["UNNTREF"] = "F13";
        }
        return row;
    });
    std::printf("journal of %u entries this year made in %.1f s\n", n, ms(t) / 1000.0);

    TdmBrwPostListe dm;
    dm.DoCreate();
    zv::db::TableDataSet& cards = *dm.tNmk01;

    PostList::TOptions options;
    options.dateField = QStringLiteral("REGDATO");
    options.date1 = QStringLiteral("01.01.2026");
    options.date2 = QStringLiteral("31.12.2026");
    const PostList::TFilter filter = PostList::BuildFilter(options, true);

    // First page: the filter set, the grid's snapshot taken and a screen of
    // rows read with their worked-out texts.
    t = Clock::now();
    cards.setFilterExpression(filter.filter);
    cards.setFiltered(true);
    zv::db::DataSource source(&cards);
    zv::db::GridModel model(&source);
    model.setColumns({QStringLiteral("FullJrnlnr"), QStringLiteral("REGDATO"), QStringLiteral("OVERSKRIFT"),
                      QStringLiteral("ADRESSAT"), QStringLiteral("StatusT"), QStringLiteral("FullSak")});
    QString shown;
    for (int row = 0; row < 40 && row < model.rowCount(); ++row)
        for (int column = 0; column < model.columnCount(); ++column)
            shown += model.data(model.index(row, column)).toString();
    std::printf("%-44s %9.0f ms  %d rows in the list\n", "first page of the year's list", ms(t), model.rowCount());

    if (argc > 2 && std::string(argv[2]) == "--no-pdf")
        return 0;
    // The journal page: every card's texts, the HTML, and the PDF.
    t = Clock::now();
    QVector<PostList::TCard> list;
    list.reserve(model.rowCount());
    for (cards.first(); !cards.eof(); cards.next())
        list << dm.Card();
    const double read = ms(t);
    const bool publicList = argc > 2 && std::string(argv[2]) == "--public";
    const QString html = publicList
        ? PostList::PublicHtml(list, filter.title, QStringLiteral("Kontoret"), QStringLiteral("Offentlig postliste"))
        : PostList::JournalHtml(list, filter.title, QDate(2026, 12, 31), false, QStringLiteral("Kontoret"));
    const double made = ms(t);
    // As "Skriv ut" does it: the page is written to a file, the preview
    // loads it, and its "Skriv ut til fil (PDF)" prints it.
    const QString page = dir.filePath(QStringLiteral("TempX.HTML"));
    {
        QFile out(page);
        if (!out.open(QIODevice::WriteOnly) || out.write(html.toUtf8()) < 0)
            return 1;
    }
    TfrmHTML preview;
    preview.FileName = page;
    if (!preview.Navigate())
        return 1;
    const double loaded = ms(t);
    // ZV_BENCH_PDF names a file to keep the PDF in, to look at.
    const QString keep = qEnvironmentVariable("ZV_BENCH_PDF");
    const QString pdf = keep.isEmpty() ? dir.filePath(QStringLiteral("postliste.pdf")) : keep;
    zv::report::SetPdfFileChooser([&pdf](const QString&) { return pdf; });
    preview.btnPdf->trigger();
    const double printed = ms(t);
    int pages = 0;
    {
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        info.waitForFinished(60000);
        const QString text = QString::fromUtf8(info.readAllStandardOutput());
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(text);
        pages = m.hasMatch() ? m.captured(1).toInt() : 0;
    }
    std::printf("%-44s %9.0f ms\n", "cards read with their texts", read);
    std::printf("%-44s %9.0f ms  %.1f MB of HTML\n", "journal page made", made - read, html.size() * 2 / 1e6);
    std::printf("%-44s %9.0f ms\n", "journal page loaded in the preview", loaded - made);
    std::printf("%-44s %9.0f ms  %d pages, %.1f MB\n", "journal printed to PDF", printed - loaded, pages,
                QFileInfo(pdf).size() / 1e6);
    std::printf("%-44s %9.0f ms\n", "from the list to the PDF", printed);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory %.0f MB (%d characters shown)\n", usage.ru_maxrss / 1024.0, int(shown.size()));
    return 0;
}
