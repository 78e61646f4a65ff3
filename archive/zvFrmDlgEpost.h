// TfrmDlgEpost ("Utilordnet epost"): the messages of the data folder's mail
// folders that are not yet filed, received ("Inn") and sent ("Ut"). The user
// reads a message (double click), opens one of its attachments (the row's
// pop-up menu), takes a message off the list ("Slett fra listen", which
// deletes its file) or files it ("&Arkiver"): a new archive card for an
// addressee picked in the find dialog, with the message in the card's
// attachment archive. The message file is deleted only once its card and
// its archive entry are written.
//
// A message file that cannot be read stands in the list marked as such;
// the rest of the folder is listed. Attachments are saved under their safe
// base name into the private unpacking folder and shown by the desktop's
// viewer; a program or launcher among them is saved but never opened.
#pragma once

#include "framework/uDlgBase.h"

#include "MailFolders.h"

#include <functional>

class QAction;
class QMenu;
class QStatusBar;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TVxLookUp;
class TfrmLookDlg;

class TfrmDlgEpost : public TfrmDlgBase {
    Q_OBJECT
public:
    explicit TfrmDlgEpost(QWidget* parent = nullptr);

    // Fills the list from both folders (on showing, "&Oppfrisk", after a
    // removal or a filing).
    void FillList();
    // "&Arkiver": the selected message as a new archive card.
    void FileMessage();
    // "Slett fra listen": the selected message's file deleted after the question.
    void RemoveMessage();
    // Double click: the selected message opened on the desktop.
    void OpenMessage();
    // The pop-up menu's item: the attachment of that name of the selected message.
    void OpenAttachment(const QString& name);
    // A click on a column header.
    void SortByColumn(int column);

    int SortColumn = -1;
    // Runs the addressee find dialog (set by tests; unset: shown modally).
    std::function<int(TfrmLookDlg&)> RunAddresseeSearch;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreateToolBar();
    void CreateList();
    void CreateLookup();
    void ShowRows();
    void FillPopup();
    const TMailFolderRow* SelectedRow() const;

    QToolBar* ToolBar1 = nullptr;
    QTreeWidget* lv = nullptr;
    QMenu* popup = nullptr;
    TVxLookUp* lookAdr = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QList<TMailFolderRow> rows_;
};
