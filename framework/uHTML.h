// TfrmHTML: the preview window of every HTML page the program makes
// ("Forhåndsvisning"): print, print to a PDF file, page set-up, save and
// publish by FTP. ShowHTML runs it modally; in print-only mode the page is
// printed as soon as it is loaded and the window closes. On a machine with
// no printer, printing offers the PDF file instead.
//
// A long page (a list of thousands of rows, a year's journal) is shown a
// part of some hundred rows or entries at a time, turned by "Forrige del" and
// "Neste del" or by the part's number: the window opens at once, whatever the
// page's length. It prints, saves and sends the whole page.
#pragma once

#include "HtmlParts.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QLabel;
class QTextBrowser;
class QToolBar;
class QAction;
class QPrinter;
class QSpinBox;
class TPrintProgress;

class TfrmHTML : public QDialog {
    Q_OBJECT
public:
    explicit TfrmHTML(QWidget* parent = nullptr);
    ~TfrmHTML() override;

    QString FileName;
    bool PrintOnly = false;
    QTextBrowser* WebBrowser = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QLabel* StatusPanel0 = nullptr;
    QLabel* StatusPanel1 = nullptr;
    QAction* btnPrint = nullptr;   // Tag 1
    QAction* btnPdf = nullptr;     // Tag 5
    QAction* btnSetup = nullptr;   // Tag 2
    QAction* btnSave = nullptr;    // Tag 4
    QAction* btnSendTo = nullptr;
    QAction* btnFtp = nullptr;
    QAction* btnClose = nullptr;
    // The parts of a long list, shown only then: "Forrige del", the part's
    // number ("Del n av m"), "Neste del", and the rows of the part shown.
    QToolBar* PartBar = nullptr;
    QAction* btnPrevPart = nullptr;
    QAction* btnNextPart = nullptr;
    QSpinBox* PartBox = nullptr;
    QLabel* PartRows = nullptr;

    // Loads FileName; false when it cannot be read, or when the user
    // stopped a long page while it was read (Stopped()). A long page is read
    // under `progress` when given (the window of the work that made the page
    // goes on, its time counted from that work's start), else under a
    // progress window of its own.
    bool Navigate(TPrintProgress* progress = nullptr);
    bool Stopped() const { return stopped_; }
    // The parts of the page shown (0: shown whole), and the one shown.
    int Parts() const { return parts_.Count(); }
    int Part() const { return part_; }
    // Shows part `part` (counted from 0) of a long list.
    void ShowPart(int part);
    // 1 print without asking, 2 page set-up, 3 properties, 4 save as,
    // 5 print to a PDF file (asking where, the title offered as its name).
    void BrowserCommand(int command);
    // "&FTP": the upload settings, then the upload of FileName.
    void ToolButton8Click();
    // "Skriv ut til &fil (PDF)".
    void PrintToPdf();

    // Test hooks: the printer used by command 1, the save-as file chooser.
    std::function<void(QPrinter&)> OnPrint;
    std::function<QString()> ChooseSaveFile;
    std::function<int(class TwebSetup&)> RunSetup;

private:
    // "&Lagre som": a copy of the page at `target`; false, and the user
    // told, when it could not be written.
    bool SaveCopyAs(const QString& target);
    // Prints the page with the progress window; false when the user stopped
    // it. Throws when the printer fails.
    bool PrintOn(QPrinter& printer);

    // The page's text as loaded: prints make their own page of it.
    QString html_;
    zv::html::PageParts parts_;
    int part_ = 0;
    bool stopped_ = false;
    // The page set-up of this preview's prints.
    std::unique_ptr<QPrinter> printer_;
    // Whether the user chose the orientation in "Sideoppsett": the page is
    // then never turned to make its columns fit.
    bool orientationChosen_ = false;
};

// False when the preview could not be shown; the file is then handed to the
// desktop, which reads it later (the caller must keep it).
// `progress`: the progress window of the work that made the page, which goes
// on while the page is read and closes when the preview stands.
bool ShowHTML(const QString& Caption, const QString& FileName, bool FullScreen, bool PrintOnly,
              TPrintProgress* progress = nullptr);
// Test hook: runs the preview instead of showing it modally (in print-only
// mode instead of printing it).
void SetShowHTMLRunner(std::function<int(TfrmHTML&)> runner);
