// TfrmMalMaker ("Flettefelt"): the template editor, a tool window that stays
// on top beside the word processor in which the user writes a letter
// template. It registers templates as template records ("&Registrer ny
// mal"), gives the merge fields the merges fill ("&Flettefelt": a field is
// put on the clipboard as the word processor's own merge field, with its
// description as blue hidden help text when "Tilføy hjelptekst" is ticked,
// and pasted where the cursor stands), opens and creates templates in the
// desktop's word processor, and runs a test merge with fixed test values
// whose result opens beside the template.
//
// The word processor is the desktop's own program: "Kople til Word" makes
// the editor ready and starts a new template; the editor works on the file
// of the template (what the word processor last saved of it).
#pragma once

#include <QDateTime>
#include <QDialog>
#include <QString>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTableView;
class QToolBar;
class QToolBox;
class TdmMalMaker;

namespace zv::db {
class DataSource;
class GridModel;
}

class TfrmMalMaker;

// "&Malmaker": the main window is minimised while the editor, connected to
// the word processor, is shown modally; then it comes back as it was.
void RunTemplateEditor(QWidget* mainWindow);

class TfrmMalMaker : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 3040;

    explicit TfrmMalMaker(QWidget* parent = nullptr);
    ~TfrmMalMaker() override;

    // The temporary folder is the test folder; when it is missing the user
    // picks one. False when none was picked: the editor cannot work and
    // closes when shown.
    bool CheckTestFolder();

    // ---- what the user does (the tool bar, the lists and buttons call these)
    void acStartWordExecute();
    void acSetFieldExecute();
    void acHideExecute();
    void acDoHelpExecute();
    void acNewExecute();
    void acOpenExecute();
    void acTestExecute();
    void acSavePosExecute();
    // The record buttons: 1 new, 2 save, 3 delete, 4 cancel, 5 open the template.
    void RecordButton(int tag);
    // Opens a template in the word processor; a missing file is told.
    void OpenTemplate(const QString& path);
    // Saves the record being edited (asking first when `ask`); false when
    // it was not saved.
    bool SaveRecord(bool ask);

    bool Connected() const { return connected_; }
    bool HelpText() const { return helpText_; }
    QString TestFolder;
    // The template the editor works on, and whether it is a new one that
    // has not been saved under a name of the user's yet.
    const QString& ActiveDocument() const { return activeDocument_; }
    bool ActiveDocumentIsNew() const { return activeIsNew_; }
    // The letter of the last test merge (in the test folder, under a name of
    // this run's own; removed with the other scratch files when the editor
    // closes).
    const QString& TestOutput() const { return testOutput_; }

    // File and folder choices (set by tests; unset: the dialogs).
    std::function<QString()> ChooseTemplateFile;
    std::function<QString(const QString& suggested)> ChooseSaveFile;
    std::function<QString()> ChooseTestFolder;

    // The parts the user works with, for the windows that drive the editor.
    QAction* Action(const char* name) const;
    QComboBox* UseBox() const { return cbBruk; }
    QLineEdit* TextEdit() const { return dbTekst; }
    QLineEdit* CodeEdit() const { return dbKode; }
    QLabel* FileLabel() const { return lblFil; }
    QTableView* Grid() const { return wwDBGrid1; }
    QTabWidget* Pages() const { return PageControl1; }
    QToolBox* FieldGroups() const { return obFields; }
    // The list of the field group with that tag (1, 2, 3, 5).
    QListWidget* FieldList(int tag) const;
    QListWidget* ActiveList() const { return activeList_; }
    QString StatusText() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    void CreateModule();
    void CreateActions();
    void CreateRecordPage();
    void CreateFieldPage();
    void LoadFormPos();
    void LoadWordPos();
    void UseChanged();
    void KodeChanged();
    void EnableWordCommands(bool on);
    void SetStatus(const QString& text);
    void ShowDocument(const QString& path);
    void RunTestMerge();
    bool SaveNewTemplate();
    bool CloseQuery();

    TdmMalMaker* dm_ = nullptr;
    zv::db::DataSource* dsMal = nullptr;
    zv::db::GridModel* model_ = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QComboBox* cbBruk = nullptr;
    QLineEdit* dbTekst = nullptr;
    QLineEdit* dbKode = nullptr;
    QLabel* lblFil = nullptr;
    QTableView* wwDBGrid1 = nullptr;
    QToolBox* obFields = nullptr;
    QListWidget* activeList_ = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    bool connected_ = false;
    bool helpText_ = true;
    bool closeAtStart_ = false;
    bool folderChecked_ = false;
    bool closing_ = false;
    QString activeDocument_;
    bool activeIsNew_ = false;
    // The blank new template as it was made: removed at close unless the
    // user has written to it since.
    qint64 newSize_ = -1;
    QDateTime newMade_;
    QString testOutput_;
    QStringList scratch_;
    QString ScratchFile(const QString& stem, const QString& suffix) const;
    void DropUntouchedNewTemplate();
};
