// Prints a rich-text page (a list, a record printout, the post journal) on a
// printer or into a PDF, page by page, reporting each page so the user can
// follow and stop a long print.
//
// What it guarantees:
// - No word and no number is broken inside a narrow column: a page whose
//   columns do not take their widest word on the paper is turned to landscape
//   (unless the user chose the orientation), and when it still does not fit,
//   it is laid out as on wider paper and scaled down to the paper.
// - A page that fits is laid out at the printer's own resolution, as Qt prints
//   it, with 2 cm margins and the page number at the foot. A page too long for
//   that (a text layout's coordinates overflow past some 2,000 paper pages) is
//   laid out at 96 dots an inch and scaled to the printer, with the same
//   margins and numbers.
#pragma once

#include <QPageLayout>
#include <QSizeF>

#include <functional>

class QPrinter;
class QTextDocument;

namespace zv::html {

// Called after each page with the pages printed and the page count; false
// stops the print.
using PageProgress = std::function<bool(int done, int total)>;

enum class PrintResult { Printed, Cancelled };

// How a page goes onto paper of `paper` (the printable area, in 96-dpi
// pixels, in the orientation asked for): the orientation to print in and how
// much wider than the paper the page must be laid out (1: as wide as the
// paper). `widthAt` gives the page's width when laid out on paper of a given
// width, words kept whole.
struct PaperChoice {
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    double widen = 1;
};
PaperChoice ChoosePaper(QPageLayout::Orientation asked, bool orientationChosen, QSizeF paper,
                        const std::function<double(double paperWidth)>& widthAt);

// Prints `page` on `printer` (whose page layout gives paper and orientation;
// the orientation may be turned as above when `orientationChosen` is false).
// Throws std::runtime_error when the printer fails; a stopped print aborts the
// printer's job.
PrintResult PrintPages(const QTextDocument& page, QPrinter& printer, bool orientationChosen,
                       const PageProgress& progress);

} // namespace zv::html
