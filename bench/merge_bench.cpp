// Letter merge figures: one letter template (a letterhead, an address block
// and some twenty merge fields) merged with 500 addressees into 500
// documents, as the archive merges one card's letter at a time:
//   1. the office layer: template read, one row merged, document saved;
//   2. the merge driver (TMergeClass): the same through its data document;
//   3. the 500 documents made PDF by LibreOffice (runs of 100 documents).
// Prints the time of each stage, per document, and the peak memory.
// Usage: merge_bench [addressees] [--no-pdf]
#include "archive/uWordProcessor.h"
#include "office/LibreOffice.h"
#include "office/OfficeError.h"
#include "office/TextDocument.h"
#include "office/TextMerge.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace zv::office;
using Clock = std::chrono::steady_clock;

namespace {

// Uses the steady clock, so a change to the system time during a run cannot skew a stage's figure.
double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Splits the line at « and makes each part up to » a merge field, with the rest as plain text. For
// "Dato: «6»" the parts are "Dato: " and "6»", giving the text "Dato: ", field 6 and an empty
// text. A line without « becomes one text node, and "" becomes an empty paragraph.
void paragraph(TextDocument& doc, const QString& line)
{
    XmlNode* p = doc.body().append(XmlNode::element(QStringLiteral("text:p")));
    const QStringList parts = line.split(QChar(0x00AB));
    p->append(XmlNode::text(parts.first()));
    for (int i = 1; i < parts.size(); ++i) {
        p->append(TextDocument::mergeField(parts[i].section(QChar(0x00BB), 0, 0)));
        p->append(XmlNode::text(parts[i].section(QChar(0x00BB), 1)));
    }
}

// Removes the blank document's first paragraph so the letter starts with the address block, so the
// blank must hold at least one paragraph. The office:master-styles and style:master-page nodes
// must exist before the header is added.
QString writeTemplate(const QString& path)
{
    TextDocument doc = TextDocument::blank();
    doc.body().take(paragraphsIn(doc.body()).front());
    for (const char* line : {"«1»", "«2»", "«3»", "", "Vår ref.: «40» («4»)   Deres ref.: «26»   Dato: «6»", "",
                             "Varsel om tilsyn – «7»", "",
                             "Ringerike Miljøtilsyn IKS varsler med dette tilsyn ved «42», «43», «44».",
                             "Under tilsynet går vi gjennom internkontrollen. Kontaktperson: «18», telefon «22».",
                             "Virksomheten er registrert med bransje og kommune «24» og foretaksnummer «50».", "",
                             "Med hilsen", "", "«9»", "«10»", "", "«16»", "«17»"})
        paragraph(doc, QString::fromUtf8(line));
    XmlNode* page = doc.styles().firstChild("office:master-styles")->firstChild("style:master-page");
    XmlNode* header = page->append(XmlNode::element(QStringLiteral("style:header")));
    header->append(XmlNode::element(QStringLiteral("text:p")))->append(XmlNode::text(QStringLiteral("Ringerike Miljøtilsyn IKS")));
    // Replace mode, so a template left by an earlier run in the same path is overwritten.
    doc.save(path, TextDocument::SaveMode::Replace);
    return path;
}

// Nineteen columns, one for each field number used in writeTemplate, in the same order as the
// values addressee() returns. Index i pairs them, so column "40" (index 14) gets "26 / 00012-n"
// and column "17" gets the empty string.
const QStringList kColumns{QStringLiteral("1"),  QStringLiteral("2"),  QStringLiteral("3"),  QStringLiteral("4"),
                           QStringLiteral("6"),  QStringLiteral("7"),  QStringLiteral("9"),  QStringLiteral("10"),
                           QStringLiteral("16"), QStringLiteral("17"), QStringLiteral("18"), QStringLiteral("22"),
                           QStringLiteral("24"), QStringLiteral("26"), QStringLiteral("40"), QStringLiteral("42"),
                           QStringLiteral("43"), QStringLiteral("44"), QStringLiteral("50")};

// Only the number differs between addressees, so each document has the same shape and size.
QStringList addressee(int n)
{
    const QString number = QString::number(n);
    return {QStringLiteral("Bakeri & Kafé Øst nr. ") + number, QStringLiteral("Storgata ") + number,
            QStringLiteral("3510 Hønefoss"), QStringLiteral("   ") + number + QStringLiteral(" / 26"),
            QStringLiteral("06.05.2026"), QStringLiteral("Kontroll av kjøkken og lager"), QStringLiteral("Kari Bakken Holm"),
            QStringLiteral("Avdelingsingeniør"), QStringLiteral("Kopi til: \rMattilsynet, Postboks 383, 2381 Brumunddal\r"),
            QString(), QStringLiteral("Åse Ærlig"), QStringLiteral("32 11 22 33"), QStringLiteral("56.101 3305"),
            QStringLiteral("deres ") + number, QStringLiteral("26 / 00012-") + number,
            QStringLiteral("Bakeri & Kafé Øst nr. ") + number, QStringLiteral("Storgata ") + number,
            QStringLiteral("3510 Hønefoss"), QStringLiteral("98765432") + number};
}

} // namespace

int main(int argc, char** argv)
{
    // A display-less run still needs a Qt platform plugin; a QT_QPA_PLATFORM set by the caller is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // A missing, non-numeric or non-positive first argument gives 500, and "--no-pdf" in first
    // place also gives 500. Count is therefore at least 1, which jobs.first() below relies on.
    const int count = args.size() > 1 && args.at(1).toInt() > 0 ? args.at(1).toInt() : 500;
    const bool pdf = !args.contains(QStringLiteral("--no-pdf"));
    QTemporaryDir dir;
    qputenv("ZORVO_TEMP_DIR", QFile::encodeName(dir.path()));
    const QString main = writeTemplate(dir.filePath(QStringLiteral("brev3.DOT")));
    QDir().mkpath(dir.filePath(QStringLiteral("lag")));
    QDir().mkpath(dir.filePath(QStringLiteral("driver")));

    // 1. The office layer.
    auto start = Clock::now();
    // Each iteration reopens the template from disk, so the per-document time includes reading it.
    // Names are zero-padded to five digits: n=7 gives lag/A2600007.DOC.
    for (int n = 1; n <= count; ++n) {
        MergeData data;
        data.columns = kColumns;
        data.rows = {addressee(n)};
        mergeRows(TextDocument::open(main), data)
            .document.save(dir.filePath(QStringLiteral("lag/A26%1.DOC").arg(n, 5, 10, QLatin1Char('0'))),
                           TextDocument::SaveMode::NewFileOnly);
    }
    const double layer = seconds(start);
    std::printf("office layer:  %d documents in %.2f s (%.1f ms a document)\n", count, layer, layer * 1000 / count);

    // 2. The merge driver.
    start = Clock::now();
    for (int n = 1; n <= count; ++n) {
        TMergeClass merge;
        // Captures n by value and adds one item per column when the merge starts, so the driver
        // sees the same values as the office layer.
        merge.OnStartMerge = [n](TextDocument*, TMergeItems& items) {
            const QStringList values = addressee(n);
            for (int i = 0; i < kColumns.size(); ++i)
                items.AddItem().SetField(kColumns.at(i), values.at(i));
        };
        merge.NewDoc = dir.filePath(QStringLiteral("driver/A26%1.DOC").arg(n, 5, 10, QLatin1Char('0')));
        merge.OpenDocument(main, 0);
        // Stops at the first failed merge, so no driver figure is printed for a partial run.
        if (!merge.Merge()) {
            std::fprintf(stderr, "merge %d failed\n", n);
            return 1;
        }
    }
    const double driver = seconds(start);
    std::printf("merge driver:  %d documents in %.2f s (%.1f ms a document)\n", count, driver, driver * 1000 / count);

    // 3. PDF.
    if (pdf) {
        // Converts the stage-1 documents in lag, not the driver's. The output name swaps ".DOC"
        // for ".PDF", so lag/A2600007.DOC becomes lag/A2600007.PDF.
        QVector<PdfJob> jobs;
        for (int n = 1; n <= count; ++n) {
            const QString doc = dir.filePath(QStringLiteral("lag/A26%1.DOC").arg(n, 5, 10, QLatin1Char('0')));
            jobs.append({doc, QString(doc).replace(QStringLiteral(".DOC"), QStringLiteral(".PDF"))});
        }
        start = Clock::now();
        try {
            // The single conversion is timed on its own to separate LibreOffice's start-up. The
            // batch then converts every job, including that first one again.
            LibreOffice::convertToPdf({jobs.first()});
            const double first = seconds(start);
            std::printf("PDF, one:      1 document in %.2f s (LibreOffice started with a new profile)\n", first);
            start = Clock::now();
            LibreOffice::convertToPdf(jobs);
        } catch (const OfficeError& e) {
            std::fprintf(stderr, "%s\n", qUtf8Printable(e.message()));
            return 1;
        }
        // Start was reset before the batch, so this covers only the batch and not the single first
        // conversion.
        const double all = seconds(start);
        std::printf("PDF, batch:    %d documents in %.2f s (%.1f ms a document, LibreOffice runs of 100)\n", count, all,
                    all * 1000 / count);
        // Leaves out the driver stage and the single conversion, since the PDFs come from the
        // office layer's documents.
        std::printf("with PDF:      %.2f s in all for the office layer and the PDFs\n", layer + all);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is read as kilobytes, so dividing by 1024 gives megabytes.
    std::printf("peak memory:   %.0f MB\n", usage.ru_maxrss / 1024.0);
    return 0;
}
