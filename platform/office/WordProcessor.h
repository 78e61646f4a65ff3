// zv::office::WordProcessor: the program's word processor, in place of an
// office suite driven by automation. It is the one way the windows reach
// what needs a program outside this one:
// - edit(): the desktop's own program for the document opens it;
// - print(): LibreOffice prints it without a window;
// - convertToPdf(): LibreOffice makes its PDF.
// What a document holds (merge fields, bookmarks, markers, inserting one
// document into another, section breaks) is this program's own code:
// TextDocument and mergeRows() (TextMerge.h); letters are merged, filled
// and saved there, and then shown, printed or converted here.
//
// Every failure throws OfficeError with a Norwegian text for the user: a
// document open elsewhere (LibreOffice's lock file) is never overwritten, a
// missing document or program is named, and a conversion or a print that
// LibreOffice did not finish is reported as failed.
//
// Tests install a replacement (ScopedWordProcessor, or
// testing/RecordingWordProcessor.h) so nothing is shown or printed.
#pragma once

#include "LibreOffice.h"

#include "sys/Service.h"

#include <QString>
#include <QVector>

#include <functional>

namespace zv::office {

class WordProcessor {
public:
    virtual ~WordProcessor() = default;

    static WordProcessor& current() { return zv::sys::ServiceSlot<WordProcessor>::current(); }
    static WordProcessor& standard();

    // Opens the document for editing in the program the desktop has for it.
    virtual void edit(const QString& path);
    // Prints the document (empty printer: the default one).
    virtual void print(const QString& path, const QString& printer = {});
    // Makes the PDF of each document.
    virtual void convertToPdf(const QVector<PdfJob>& jobs);
    void convertToPdf(const QString& document, const QString& pdf) { convertToPdf(QVector<PdfJob>{{document, pdf}}); }
};

using ScopedWordProcessor = zv::sys::ScopedService<WordProcessor>;

// Runs an office action; when it fails, the user reads why (the dialog
// service) and the answer is false.
bool doOrTell(const std::function<void()>& action);

} // namespace zv::office
