// TfrmLabelDlgBase: the label dialog "Etiketter". The label is shown in a
// text box where the user may change it before printing; it prints on the
// printer chosen on the page "Skriver" (the label printer of the settings at
// first), on the label printer's roll or on an A4 sheet of labels, as many
// copies as "Antall disse:" says. The page "Ekstra" prints a free text the
// same way.
//
// This class fills the label from template lines over the caller's table
// (PrintLabels, the lookup edits' "Etikett"); TfrmLabelDlg (uLabelDlg) fills
// it from an addressee. Both keep the caller's data set where it was: the
// record it stood on is current again when the dialog is done.
//
// A printer that is not installed (or none chosen) prints on the default
// printer after a message; printing never changes the system's printer.
#pragma once

#include "LabelText.h"

#include "db/DataSet.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <vector>

class QComboBox;
class QGroupBox;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTextEdit;

namespace zv::db {
class DataSource;
}

class TfrmLabelDlgBase : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLabelDlgBase(QWidget* parent = nullptr);
    ~TfrmLabelDlgBase() override;

    // The caller's data set; its current record is remembered and labelled.
    virtual bool BindDataSource(zv::db::DataSource* source);
    // Fills the label of the current record (the template lines here).
    virtual void BuildLabel(int labelType);
    // The label of template lines over the caller's table.
    void FillFromTemplate();
    void SetTemplateLines(const QStringList& lines) { templateLines_ = lines; }
    const QStringList& TemplateLines() const { return templateLines_; }
    // Shows or hides the group "Type etikett:".
    void SetTypeGroupVisible(bool on);

    // Prints the label `copies` times; false when nothing was printed.
    virtual bool PrintLabel(int copies = 1);
    bool PrintExtra(int copies = 1);
    // Prints several labels in one print (one after another on the roll or
    // the sheet).
    bool PrintLabels(const std::vector<TLabel>& labels, int copies = 1);

    // The printer list and the stored choices.
    void InitPrinters();
    void LoadLabelDefaults();

    // What the dialog shows (tests and the entry points read it).
    TLabel CurrentLabel() const;
    void SetLabelText(const TLabel& label);
    void SetExtraText(const TLabel& label);
    int LabelType() const;
    void SetLabelType(int index);
    int Copies() const;
    void SetCopies(int copies);
    // The chosen printer ("" when none; PdfFileEntry() for a PDF file).
    QString SelectedPrinter() const;
    bool SelectPrinter(const QString& name);
    QStringList PrinterList() const;
    TLabelPaper Paper() const;
    void SetPaper(TLabelPaper paper);
    int StartPlace() const;
    void SetStartPlace(int place);
    // The page shown: 0 "Etiketter", 1 "Skriver", 2 "Ekstra".
    int PageIndex() const;
    zv::db::DataSet* DataSet() const { return dataSet_; }

    // The last entry of the printer list: the labels as a PDF file.
    static QString PdfFileEntry();

    // The record the dialog was opened on becomes current again.
    void RestoreRecord();

    // The buttons and keys, as the user works them.
    void sbFirstClick(int tag);
    void bSkrivClick();
    void bSkrivLukkClick();
    void bSkriverClick();
    void SaveDefaultType();
    void cbTyperChange();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // A record change of the caller's data set.
    virtual void dsoEtiketterDataChange();
    // Forgets the key of the label built last (the next record builds anew).
    virtual void ForgetLastKey() {}
    void ClearLabel();
    bool HasTemplateLines() const { return !templateLines_.isEmpty(); }

    QPointer<zv::db::DataSet> dataSet_;
    zv::db::DataSource* dsoEtiketter = nullptr;

private:
    void BuildPageLabels();
    void BuildPagePrinter();
    void BuildPageExtra();
    void ChooseFont();
    bool Output(const zv::report::Document& doc);

    QTabWidget* PageControl1 = nullptr;
    QTextEdit* RichEdit1 = nullptr;
    QTextEdit* RichEdit2 = nullptr;
    QPushButton* sbFirst = nullptr;
    QPushButton* sbPrior = nullptr;
    QPushButton* sbNext = nullptr;
    QPushButton* sbLast = nullptr;
    QSpinBox* seAntall = nullptr;
    QSpinBox* seAntallExtra = nullptr;
    QGroupBox* gbTyper = nullptr;
    QComboBox* cbTyper = nullptr;
    QListWidget* PrintListBox = nullptr;
    QComboBox* cbPapir = nullptr;
    QSpinBox* seStart = nullptr;
    QPushButton* bSkriv = nullptr;
    QPushButton* bSkrivLukk = nullptr;

    QStringList templateLines_;
    zv::db::Bookmark remembered_ = 0;
    bool changingType_ = false;
};

// ---------------------------------------------------------------------------
// Entry point and test hooks
// ---------------------------------------------------------------------------

// The template label of the current record: printed at once, or through the
// dialog when ShowDialog.
void PrintLabels(zv::db::DataSource* source, const QStringList& labelLines, bool showDialog);
// One template label for each of `rows`, in one print, without the dialog.
void PrintLabelsForRows(zv::db::DataSource* source, const QStringList& labelLines,
                        const std::vector<zv::db::Bookmark>& rows);

// Runs a label dialog instead of showing it modally (returns its result).
void SetLabelDialogRunner(std::function<int(TfrmLabelDlgBase&)> runner);
// Receives what would go to a printer (document, printer name) instead of it.
void SetLabelPrinterOutput(std::function<void(const zv::report::Document&, const QString&)> output);
// Shows a label dialog modally (or through the runner).
int RunLabelDialog(TfrmLabelDlgBase& dlg);
