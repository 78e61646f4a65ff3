/* The C interface of the two printing libraries, ZorvSvar (the reply letter
 * of a laboratory series) and ZorvRapp (a report chosen by name). The program
 * loads each library by name at its first print and binds these functions by
 * name; nothing else is exported.
 *
 * Strings are UTF-8, zero-terminated, of any length, owned by the caller and
 * copied at entry. One call at a time (the libraries are not reentrant); call
 * them on the thread that runs the program's user interface, since the screen
 * output opens a window.
 *
 * Output codes:
 *   -1            the print preview at full-screen size, with the print dialog
 *                 behind its print button; returns when the user closes it
 *   other < 0     (the program uses -2) a PDF in memory, handed back in `result`
 *   0, 1, 2       the printer named Common, Local or Label under the user's key
 *                 Software\Vorlix\Zorvo, section Settings\Printers; a name that
 *                 is not installed (or empty) prints on the default printer
 *   3 or more     the default printer
 *
 * Every call fills `result` (which may be null when nothing is wanted back):
 * on success `pdf`/`pdfSize` hold the PDF for a PDF code and are null/0
 * otherwise, and `error` is null; on failure the call returns non-zero and
 * `error` holds a Norwegian message. Whatever a call puts in `result` belongs
 * to the library until the caller hands it back with ZvReleaseResult of the
 * same library (the bytes stay valid until then, also after the next call).
 *
 * Messages the libraries show themselves (a missing logo file) go to the
 * handler set with ZvSetMessageHandler; without one they are shown in a
 * message box when the program has windows, else written to standard error.
 *
 * A long print tells the handler set with ZvSetProgressHandler how far it has
 * come (percent 0 to 100, or -1 while the end is not known yet, and a text
 * such as "Lager side 12"), about every page; the handler returns 0 to stop
 * it, and the call then returns ZV_PRINT_CANCELLED with nothing printed (a
 * job already at the printer is aborted) and nothing in `result`.
 */
#ifndef ZORVPRINT_H
#define ZORVPRINT_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(ZV_PRINT_LIBRARY)
#define ZV_PRINT_API __attribute__((visibility("default")))
#else
#define ZV_PRINT_API
#endif

typedef struct ZvPrintResult {
    unsigned char* pdf;
    size_t pdfSize;
    char* error;
} ZvPrintResult;

typedef void (*ZvMessageHandler)(const char* text, void* context);
typedef int (*ZvProgressHandler)(int percent, const char* text, void* context);

#define ZV_PRINT_CANCELLED 2

/* ZorvSvar: the reply letter of the series `seriesKey` (pk_serie of NMKJR, as
 * stored: 7 characters, right-aligned) with the layout `templateName` from the
 * table zorvrapp of the data folder. */
typedef int (*DoSvarbrevFn)(const char* dataPath, const char* templateName, const char* seriesKey,
                            const char* title, int32_t output, ZvPrintResult* result);
/* ZorvRapp: the report `reportName` with `param` as its first parameter (an
 * empty param keeps the layout's own value). Layouts are read from the table
 * zorvrapp next to the library, and from the data folder's when that table
 * lacks the name. */
typedef int (*DoReportFn)(const char* dataPath, const char* reportName, const char* param, const char* title,
                          int32_t output, ZvPrintResult* result);
/* A station whose tables a database server holds (server mode): the library
 * reads no table from the data folder it is given, but asks the host whether
 * the folder's statements run on the server (`served`, non-zero: yes) and has
 * the host run them there (`run`, 0 when done). `call` is a zv::sql::ServedCall
 * (sql/Served.h, the same source in host and library): the host fills its
 * result, or its error with the server's Norwegian text. A null table (or
 * none set) reads the folder itself. The library keeps a copy of the table.
 * The reply letter's library has the host add a caption its language table
 * lacks (`addCaption`, LANG `lang`, the text `text`): 0 added, 1 there
 * already, 2 the semaphore stayed busy; -1 failed, with the Norwegian
 * message in `error` (`errorSize` bytes, zero-terminated). */
typedef struct ZvServedStatements {
    void* context;
    int (*served)(void* context, const char* folder);
    int (*run)(void* context, void* call);
    int (*addCaption)(void* context, const char* folder, const char* lang, const char* text, char* error,
                      size_t errorSize);
} ZvServedStatements;
typedef void (*ZvSetServedStatementsFn)(const ZvServedStatements* statements);
typedef void (*ZvReleaseResultFn)(ZvPrintResult* result);
typedef void (*ZvSetMessageHandlerFn)(ZvMessageHandler handler, void* context);
typedef void (*ZvSetProgressHandlerFn)(ZvProgressHandler handler, void* context);

ZV_PRINT_API int DoSvarbrev(const char* dataPath, const char* templateName, const char* seriesKey,
                            const char* title, int32_t output, ZvPrintResult* result);
ZV_PRINT_API int DoReport(const char* dataPath, const char* reportName, const char* param, const char* title,
                          int32_t output, ZvPrintResult* result);
/* Frees what a call put in `result` and clears it; a cleared result is left alone. */
ZV_PRINT_API void ZvReleaseResult(ZvPrintResult* result);
ZV_PRINT_API void ZvSetMessageHandler(ZvMessageHandler handler, void* context);
ZV_PRINT_API void ZvSetProgressHandler(ZvProgressHandler handler, void* context);
ZV_PRINT_API void ZvSetServedStatements(const ZvServedStatements* statements);

#ifdef __cplusplus
}
#endif

#endif
