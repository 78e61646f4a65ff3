/*
 * choosePdfFile takes its answer from a chooser function stored by SetPdfFileChooser or, when none
 * is stored, from a save dialog; it adds ".pdf" to a name that has no extension.
 */
#include "PdfFile.h"

#include "Output.h"

#include <QFileDialog>
#include <QFileInfo>

namespace zv::report {

namespace {

std::function<QString(const QString&)>& chooserSlot()
{
    // A function-local static, shared by the whole process; it exists from its first use and needs
    // no setup order.
    static std::function<QString(const QString&)> chooser;
    return chooser;
}

} // namespace

QString choosePdfFile(QWidget* parent, const QString& title, const QString& caption)
{
    const QString suggested = suggestedPdfPath(title);
    QString file = chooserSlot() ? chooserSlot()(suggested)
                                 : QFileDialog::getSaveFileName(parent, caption, suggested,
                                                                QStringLiteral("PDF-filer (*.pdf)"));
    // An empty answer means cancelled and stays empty; "Rapport" becomes "Rapport.pdf", while
    // "a.txt" is kept as it is.
    if (!file.isEmpty() && QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".pdf");
    return file;
}

void SetPdfFileChooser(std::function<QString(const QString&)> chooser)
{
    chooserSlot() = std::move(chooser);
}

} // namespace zv::report
