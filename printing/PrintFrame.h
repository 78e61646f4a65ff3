// What the two printing libraries share: the output codes, the printer
// lookup, the layout table `zorvrapp`, the report settings every report gets,
// and the frame of an entry point (strings in, PDF bytes or an error out).
#pragma once

#include "LanguageCaption.h"
#include "ZorvPrint.h"

#include "report/Document.h"
#include "report/Report.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace zv::printing {

enum OutputCode : int32_t {
    kScreen = -1,
    kPdf = -2,          // any negative code but -1
    kCommonPrinter = 0,
    kLocalPrinter = 1,
    kLabelPrinter = 2,  // 3 and more: the default printer
};

// The document information of every PDF the libraries make.
inline constexpr const char* kPdfTitle = "Rapport fra Zorvo";
inline constexpr const char* kPdfAuthor = "Zorvo miljø- og næringsmiddeltilsyn";

// The printer configured for `code` under the user's key, when installed;
// else the default printer (empty when the machine has none).
QString GetConfiguredPrinter(int code);
// The choice behind it, apart from the machine: `configured` if it is one of
// `installed`, else `fallback`.
QString choosePrinter(const QString& configured, const QStringList& installed, const QString& fallback);

// The host's table for a station in server mode (ZorvPrint.h); null: none.
// From then on the statements of a folder the host names served run on the
// server through the host, and the checks below ask the server too.
void setServedStatements(const ZvServedStatements* statements);
// Has the host add a caption to the language table of the served `folder`
// (LanguageCaption.h); throws report::ReportError when it fails.
CaptionAdded addServedCaption(const QString& folder, const QString& lang, const QString& text);
// Whether the statements of `folder` run on the database server.
bool isServed(const QString& folder);
// Whether `folder` holds the table `name` (a plain table name, else false):
// its file in the folder, or for a served folder the server's table.
bool hasTable(const QString& folder, const QString& name);

// The layout text stored under `name` in the table zorvrapp of `folder`;
// nothing when the folder has no such table or the table no such row. The
// name is compared as stored (40 characters, trailing blanks ignored).
// Throws report::ReportError when the table cannot be read.
std::optional<QString> readLayout(const QString& folder, const QString& name);
// The layout from the first of `folders` that has it; throws
// report::ReportError ("Fant ikke rapportmalen ...") when none has.
report::Layout loadLayout(const QStringList& folders, const QString& name);

// Where a report goes: the output code, the title of the preview window,
// and for printers the label printer rule of the library.
struct Output {
    int32_t code = kScreen;
    QString title;
    // The ZorvRapp rule: a label printer of that name keeps its labels and
    // prints in this orientation (the pages turned to fit); nothing for any
    // other printer, which gets the layout's paper.
    std::function<std::optional<bool>(const QString& printer)> labelPrinter;
};

// Runs the report and sends it where the code says; the PDF for a PDF code.
// The pages wait on disk, not in memory; the host's progress handler hears
// of each page and may stop it (report::ReportCancelled).
QByteArray produce(report::Report& report, const Output& output);

// The host's progress handler as the report engine takes it; empty when the
// host set none.
report::Progress hostProgress();
// Says again to the host what it heard last (a query busy between pages);
// false when the user stopped the print.
bool stillWanted();
void setProgressHandler(ZvProgressHandler handler, void* context);

// Binds UP, which the index keys of the tables use, from the program's
// registration file sdecdx.udf in the Windows folder, or from the standard
// lines (textfold's MyUpper next to the program) when the program has not
// written one yet. Throws report::ReportError.
void bindUpperFunction();

// Messages a library shows itself.
void showMessage(const QString& text);
void setMessageHandler(ZvMessageHandler handler, void* context);

// The frame of an entry point: runs `body`, and fills `result` with its PDF
// or with the message of whatever it threw. One call at a time: a call made
// while another runs (from a routine the report runs) fails with `busy`.
// Returns the entry point's result code (0 = done, ZV_PRINT_CANCELLED when
// the user stopped it).
int runEntry(ZvPrintResult* result, const QString& busy, const std::function<QByteArray()>& body);
void releaseResult(ZvPrintResult* result);

// A C string argument as text (null counts as empty).
QString argument(const char* utf8);

} // namespace zv::printing
