// zv::office::LibreOffice: LibreOffice run without a window ("soffice
// --headless") to turn documents into PDF and to print them.
//
// Each run gets a profile folder of this program's own (one per process,
// removed at exit), so a LibreOffice the user has open is never disturbed
// and never answers in its place. A run that does not end within the time
// limit is stopped with all its processes. A run that fails, or leaves no
// PDF behind, is reported as a failure with what LibreOffice said; nothing
// is reported done that was not done.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace zv::office {

struct PdfJob {
    QString document;
    QString pdf;   // where the PDF goes
};

class LibreOffice {
public:
    // The program: $ZORVO_SOFFICE, else "soffice" on the path; empty when
    // neither is there.
    static QString program();

    // Converts each document to its PDF, many documents in one run. An
    // existing PDF is replaced (unless it is open elsewhere); the folders
    // must exist. Throws OfficeError naming the first document that failed;
    // the others of the run are converted all the same.
    static void convertToPdf(const QVector<PdfJob>& jobs);

    // Prints the document on `printer` (empty: the default printer). Throws
    // OfficeError when there is no such printer or LibreOffice fails.
    static void print(const QString& document, const QString& printer);

    // Seconds a run may take (a guard against a program that hangs).
    static int timeoutSeconds();
};

} // namespace zv::office
