// The outputs of a laid-out report: PDF in memory, a printer (Qt print
// support over CUPS) and the print preview window with printing from it. All
// of them paint the same page list; millimetres become device units here and
// nowhere else.
#pragma once

#include "Document.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class QPainter;
class QPrinter;
class QWidget;

namespace zv::report {

struct PdfInfo {
    QString title;
    QString author;
};

// Paints page `page` onto a painter whose device has `dotsPerMm` dots per
// millimetre, the paper's top-left corner at the device's origin.
void paintPage(QPainter& painter, const Document& doc, int page, double dotsPerMm);

// The document as a PDF (fonts embedded as subsets, compressed), with the
// title and author in its document information. Throws ReportError.
QByteArray toPdf(const Document& doc, const PdfInfo& info);

// Sets the printer's paper to the document's and paints every page on it.
// Throws ReportError when the printer cannot be started.
void printDocument(const Document& doc, QPrinter& printer);

// Prints on the named printer, or on the default printer when the name is
// empty or not installed; the orientation given overrides the layout's.
// Returns the name of the printer used.
QString printTo(const Document& doc, const QString& printerName, std::optional<bool> landscape = std::nullopt);

// The installed printers and the default one (empty when there is none).
QStringList printerNames();
QString defaultPrinterName();


} // namespace zv::report
