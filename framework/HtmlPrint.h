// Prints a rich-text page (a list, a record printout, the post journal) on a
// printer or into a PDF, page by page, reporting each page so the user can
// follow and stop a long print.
//
// What it guarantees:
// - No word and no number is broken inside a narrow column: a page whose
//   columns do not take their widest word on the paper is turned to landscape
//   (unless the user chose the orientation), and when it still does not fit,
//   it is laid out as on wider paper and scaled down to the paper.
// - A page of up to 20 paper pages that fits is laid out at the printer's own
//   resolution, as Qt prints it, with 2 cm margins and the page number at the
//   foot. A longer page (a list of thousands of rows, whose layout would take
//   as long again) is printed as laid out at 96 dots an inch, scaled to the
//   printer, with the same margins and numbers.
#pragma once

#include <QPageLayout>
#include <QSizeF>

#include <atomic>
#include <functional>
#include <memory>

class QPrinter;
class QTextDocument;

namespace zv::html {

// Called after each page with the pages printed and the page count; false
// stops the print.
using PageProgress = std::function<bool(int done, int total)>;

// Makes the page to print. It is called where the page is laid out, which
// may be another thread than the caller's: it must touch nothing the
// caller's thread uses meanwhile.
using PageMaker = std::function<std::unique_ptr<QTextDocument>()>;
// The flag a stoppable piece of work looks at between its steps.
using StopFlag = std::atomic<bool>;
// Called by the work before it touches the caller's printer or progress:
// false when the caller has gone on without it.
using Claim = std::function<bool()>;
using AsideWork = std::function<void(const StopFlag& stop, const Claim& claim)>;
// Runs `work` and returns when it is done: in place, or on another thread
// while the caller's keeps its windows going (the progress window and its
// "Avbryt", which sets the flag). False when the work was stopped. A work
// stopped before it has claimed the caller may be left to end on its own (the
// layout of a long page is one step of many seconds); it owns all it uses
// until then.
using Aside = std::function<bool(const AsideWork& work)>;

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

// Prints the page `make` makes on `printer` (whose page layout gives paper
// and orientation; the orientation may be turned as above when
// `orientationChosen` is false). The page is made, laid out and painted
// through `aside` (in place when there is none), so a long list need not
// stop the caller's windows: `progress` is then called on that thread. What
// the layout needs of the printer is read before; a print stopped while it is
// laid out returns at once, and the printer is not touched again.
// Throws std::runtime_error when the printer fails; a stopped print aborts the
// printer's job.
PrintResult PrintPages(const PageMaker& make, QPrinter& printer, bool orientationChosen, const PageProgress& progress,
                       const Aside& aside = {});

// The text of a printed page is the text as typed: the page's font never
// joins letters into one sign (no "fi" ligature), so text copied from a PDF
// or sought in it is what the page holds.
void KeepLettersApart(QTextDocument& page);

} // namespace zv::html
