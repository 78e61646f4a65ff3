#include "WordProcessor.h"

#include "OfficeError.h"

#include "sys/Dialogs.h"
#include "sys/Shell.h"

#include <QFileInfo>
#include <QUrl>

namespace zv::office {

WordProcessor& WordProcessor::standard()
{
    static WordProcessor processor;
    return processor;
}

void WordProcessor::edit(const QString& path)
{
    if (!QFileInfo(path).isFile())
        throw OfficeError(QStringLiteral("Dokumentet %1 finnes ikke.").arg(path));
    if (!zv::sys::Shell::current().open(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath())))
        throw OfficeError(QStringLiteral("Fant ikke noe program som kan åpne %1.").arg(path));
}

bool doOrTell(const std::function<void()>& action)
{
    try {
        action();
    } catch (const OfficeError& e) {
        zv::sys::Dialogs::current().message(e.message());
        return false;
    }
    return true;
}

void WordProcessor::print(const QString& path, const QString& printer)
{
    LibreOffice::print(path, printer);
}

void WordProcessor::convertToPdf(const QVector<PdfJob>& jobs)
{
    LibreOffice::convertToPdf(jobs);
}

} // namespace zv::office
