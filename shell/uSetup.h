// TfrmSetup ("Oppsett"): the base of the settings dialog. It holds the folder
// fields and the three printer fields of this workstation, and the program's
// registry key (RegFile) from creation to destruction.
//
// Folder values are stored without a trailing backslash.
#pragma once

#include "framework/uDlgBase.h"
#include "sys/Registry.h"

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

class TfrmSetup : public TfrmDlgBase {
    Q_OBJECT
public:
    explicit TfrmSetup(QWidget* parent = nullptr);
    ~TfrmSetup() override;

    zv::sys::Registry RegFile;

    QTabWidget* PageControl1 = nullptr;
    QLineEdit* eLocalData = nullptr;
    QLineEdit* eCommonData = nullptr;
    QLineEdit* eDocData = nullptr;
    QComboBox* cbLocalPrinter = nullptr;
    QComboBox* cbLabelPrinter = nullptr;
    QComboBox* cbCommonPrinter = nullptr;

    // OK: moves the focus on so the active field's leave check runs, then saves.
    virtual void BitBtn1Click();

    // The picker of each folder field; a chosen folder replaces the text.
    void eLocalDataCustomDlg();
    void eCommonDataCustomDlg();
    void eDocDataCustomDlg();

    // The folder picker (tests replace it). Empty when nothing was chosen.
    std::function<QString(const QString& title, const QString& start)> ChooseFolder;

protected:
    // Stores the fields; false (after saying why) keeps the dialog open.
    virtual bool SaveSettings();
    // The field checks before saving; false keeps the dialog open.
    virtual bool CanSave() { return true; }

    // Reads the folders and printer names into the fields.
    void FormCreate(const QString& defaultLocal);
    // A folder line edit with its picker button, for the pages.
    QWidget* FolderField(QLineEdit*& edit, const QString& objectName, void (TfrmSetup::*pick)());

private:
    void PickFolder(QLineEdit* edit, const QString& title);
};

// The folder text without trailing backslashes or slashes.
QString WithoutTrailingSlash(const QString& folder);
// The folder text with exactly one trailing backslash ("" stays "").
QString WithTrailingBackslash(const QString& folder);
