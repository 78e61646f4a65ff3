// For tests: a word processor that records what it is asked to edit and
// print and does neither; PDFs are still made by LibreOffice unless
// `pdfFails` is set (then the conversion fails as LibreOffice's would).
// Installed while the object lives.
#pragma once

#include "office/OfficeError.h"
#include "office/WordProcessor.h"

#include <QStringList>

namespace zv::office {

class RecordingWordProcessor : public WordProcessor {
public:
    RecordingWordProcessor() : scope_(*this) {}

    void edit(const QString& path) override
    {
        if (editFails)
            throw OfficeError(QStringLiteral("Fant ikke noe program som kan åpne %1.").arg(path));
        edited << path;
    }
    void print(const QString& path, const QString& printer) override { printed << path + QLatin1Char('|') + printer; }
    void convertToPdf(const QVector<PdfJob>& jobs) override
    {
        if (pdfFails)
            throw OfficeError(QStringLiteral("LibreOffice kunne ikke lage PDF av %1.").arg(jobs.value(0).document));
        WordProcessor::convertToPdf(jobs);
    }

    QStringList edited;
    QStringList printed;
    bool editFails = false;
    bool pdfFails = false;

private:
    ScopedWordProcessor scope_;
};

} // namespace zv::office
