// zv::report::PreviewDialog: the print preview of a laid-out report, opened
// at full-screen size, with Qt's print dialog (and so every printer the
// system knows) behind its print button.
#pragma once

#include "Document.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

namespace zv::report {

class PreviewDialog : public QPrintPreviewDialog {
    Q_OBJECT
public:
    PreviewDialog(Document doc, const QString& title, QWidget* parent = nullptr);
    ~PreviewDialog() override;

    const Document& document() const { return doc_; }
    // Pages the preview shows once it has painted them.
    int pageCount() const;

private:
    void paint(QPrinter* printer);

    Document doc_;
};

// Shows the preview modally; returns when the user closes it.
void preview(const Document& doc, const QString& title, QWidget* parent = nullptr);

} // namespace zv::report
