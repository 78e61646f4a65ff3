#include "PreviewDialog.h"

#include "Output.h"

#include "sys/Dialogs.h"

#include <QGuiApplication>
#include <QPrintPreviewWidget>
#include <QScreen>

namespace zv::report {

PreviewDialog::PreviewDialog(Document doc, const QString& title, QWidget* parent)
    : QPrintPreviewDialog(parent), doc_(std::move(doc))
{
    // The preview and its print button paint through the same routine, on
    // the dialog's own printer.
    setWindowTitle(title.isEmpty() ? QStringLiteral("Forhåndsvisning") : title);
    // Full-screen size also where no window manager maximises it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
    if (auto* widget = findChild<QPrintPreviewWidget*>())
        widget->fitToWidth();
    connect(this, &QPrintPreviewDialog::paintRequested, this, &PreviewDialog::paint);
}

PreviewDialog::~PreviewDialog() = default;

int PreviewDialog::pageCount() const
{
    const auto* widget = findChild<QPrintPreviewWidget*>();
    return widget ? widget->pageCount() : 0;
}

void PreviewDialog::paint(QPrinter* printer)
{
    try {
        printDocument(doc_, *printer);
    } catch (const ReportError& e) {
        sys::Dialogs::current().warning(e.message(), windowTitle());
    }
}

void preview(const Document& doc, const QString& title, QWidget* parent)
{
    PreviewDialog dialog(doc, title, parent);
    dialog.exec();
}

} // namespace zv::report
