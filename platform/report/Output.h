// The outputs of a laid-out report: PDF (a file, or bytes in memory), a
// printer (Qt print support over CUPS) and the preview window (PreviewDialog).
// All of them paint the same pages, read one at a time from a PageSource, so
// a long report never has all its pages in memory; millimetres become device
// units here and nowhere else.
//
// Paper shows what the preview shows. A printer gets the layout's paper size
// and orientation; where it cannot give that paper, or where a label printer
// keeps the labels it is loaded with, each page is turned when only turned it
// fits, and made smaller when it fits neither way: nothing is ever cut off.
#pragma once

#include "Document.h"
#include "Report.h"

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QIODevice;
class QPainter;
class QPrinter;

namespace zv::report {

struct PdfInfo {
    QString title;
    QString author;
};

// Paints `page` onto a painter whose device has `dotsPerMm` dots per
// millimetre, the paper's top-left corner at the painter's origin. With
// `wholeDots` each letter is placed on a whole dot (for a device of fine dots,
// a PDF: smaller and quicker to write).
void paintPage(QPainter& painter, const Page& page, double dotsPerMm, bool wholeDots = false);

// The pages as a PDF (fonts embedded as subsets, compressed) with the title
// and author in its document information, written to `device` page by page.
// Throws ReportError (ReportCancelled when `progress` says stop).
void writePdf(const PageSource& pages, QIODevice& device, const PdfInfo& info, const Progress& progress = {});
// The same as bytes in memory.
QByteArray toPdf(const PageSource& pages, const PdfInfo& info, const Progress& progress = {});
// The same into `file`, which is replaced only when the PDF is whole.
void savePdf(const PageSource& pages, const QString& file, const PdfInfo& info, const Progress& progress = {});

// Where the pages of a report go on a printer's paper: turned a quarter
// round, and at what scale (1 unless it fits no other way).
struct Placement {
    bool turned = false;
    double scale = 1;
};
// `content` and `paper` in millimetres, as they lie.
Placement placeOnPaper(QSizeF content, QSizeF paper);

struct PrintSettings {
    // A label printer keeps the paper it is loaded with and prints in this
    // orientation; otherwise the printer gets the layout's paper.
    std::optional<bool> labelLandscape;
    Progress progress;
};

// Paints every page on the printer: its paper as the settings say, each page
// placed on it by placeOnPaper. Throws ReportError when the printer cannot be
// started (ReportCancelled, after aborting the job, when stopped).
void printDocument(const PageSource& pages, QPrinter& printer, const PrintSettings& settings = {});

// Prints on the named printer, or on the default printer when the name is
// empty or not installed. Returns the name of the printer used; throws
// ReportError when the machine has no printer.
QString printTo(const PageSource& pages, const QString& printerName, const PrintSettings& settings = {});

// The printers of this machine (CUPS through Qt), in one place so that tests
// can put printers of their own in its stead (ScopedPrinters).
class Printers {
public:
    virtual ~Printers() = default;
    virtual QStringList names() const;
    // Empty when there is none.
    virtual QString defaultName() const;
    // A printer set up for that installed printer.
    virtual std::unique_ptr<QPrinter> open(const QString& name) const;

    static const Printers& current();
};

class ScopedPrinters {
public:
    explicit ScopedPrinters(std::shared_ptr<Printers> printers);
    ~ScopedPrinters();
    ScopedPrinters(const ScopedPrinters&) = delete;
    ScopedPrinters& operator=(const ScopedPrinters&) = delete;

private:
    std::shared_ptr<Printers> previous_;
};

// The installed printers and the default one (empty when there is none).
QStringList printerNames();
QString defaultPrinterName();

// The file a PDF of that title is offered as: the title made a file name, in
// the user's documents folder.
QString suggestedPdfPath(const QString& title);

} // namespace zv::report
