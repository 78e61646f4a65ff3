// zv::report::PreviewDialog: the preview of a laid-out report, opened at
// full-screen size. It draws only the pages in view (a report of thousands
// of pages opens at once), and prints or saves as PDF through the same path
// as every other output:
//
//   "&Skriv ut..."      Qt's print dialog (every printer the system knows,
//                       and printing to a PDF file), then the printer path
//   "Lagre som &PDF..." a file dialog offering the report's title as name
//   "&Første", "&Forrige", "&Neste", "&Siste" (Home, PgUp, PgDown, End),
//   "Side [n] av m", "Tilpass &bredde", "&Hel side", "Zoom &inn", "Zoom &ut",
//   "Lu&kk" (Esc)
//
// Failures are shown through the dialog service; a job the user stops says
// nothing more.
#pragma once

#include "Document.h"
#include "Output.h"
#include "Report.h"

#include <QDialog>

#include <memory>

class QAction;
class QLabel;
class QScrollArea;
class QSpinBox;

namespace zv::report {

class PageView;

class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    // `pages` must live as long as the dialog; `progress` is told of long
    // prints and PDFs made from here.
    PreviewDialog(const PageSource& pages, const QString& title, const Progress& progress = {},
                  QWidget* parent = nullptr);
    // A document of its own.
    PreviewDialog(Document doc, const QString& title, QWidget* parent = nullptr);
    ~PreviewDialog() override;

    int pageCount() const;
    // The page at the top of the view (0-based).
    int currentPage() const;
    void showPage(int index);

    // The toolbar's commands.
    void printPages();
    void savePdf();
    void fitWidth();
    void fitPage();
    void zoomBy(double factor);

    // The title and author a PDF saved from here carries (the window title by default).
    void setPdfInfo(const PdfInfo& info) { pdfInfo_ = info; }

    QAction* printAction() const { return print_; }
    QAction* pdfAction() const { return pdf_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Fit { Width, Page, Free };
    void build();
    void pageScrolled();
    void applyFit();

    std::unique_ptr<Document> own_;
    const PageSource& pages_;
    QString title_;
    Progress progress_;
    PdfInfo pdfInfo_;
    QScrollArea* scroll_ = nullptr;
    PageView* view_ = nullptr;
    QSpinBox* pageBox_ = nullptr;
    QLabel* pageCountLabel_ = nullptr;
    QAction* print_ = nullptr;
    QAction* pdf_ = nullptr;
    Fit fit_ = Fit::Width;
};

// Shows the preview modally; returns when the user closes it.
void preview(const PageSource& pages, const QString& title, const Progress& progress = {}, const PdfInfo& pdf = {},
             QWidget* parent = nullptr);

} // namespace zv::report
