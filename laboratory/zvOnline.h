// The online clients: the list "Oppdragsgivere online" (floating from the
// laboratory list's "Tabeller", and on the addressee windows' tab under the
// addressee), its record window "Oppdragsgiver online", and the dialog of
// "&Valider epost", which sorts the e-mail addresses of the clients that get
// their data by e-mail into approved and faulty ones and copies the approved
// ones to the clipboard.
#pragma once

#include "LabRegisterRules.h"

#include "framework/uDlgBase.h"
#include "framework/uFrmBrowsePanel.h"
#include "framework/uFrmEdit.h"

class QPlainTextEdit;
class QTreeWidget;

class TfrmBrwOnline : public TfrmBrowsePanel {
    Q_OBJECT
public:
    explicit TfrmBrwOnline(QWidget* parent = nullptr);
    // "&Valider epost".
    void ValidateMail();

private:
    QAction* acValidMail = nullptr;
    QPlainTextEdit* mmMerknad = nullptr;
};

class TfrmEdtOnline : public TfrmEdit {
    Q_OBJECT
public:
    explicit TfrmEdtOnline(QWidget* owner = nullptr);
};

// "Validerte epostadresser".
class TfrmDlgOnlineAddr : public TfrmDlgBase {
    Q_OBJECT
public:
    TfrmDlgOnlineAddr(const TOnlineAddressCheck& check, QWidget* parent = nullptr);
    // "Kopier til utklippstavle": one line per ticked approved address.
    void CopyToClipboard();
    QString ClipboardText() const;

private:
    QTreeWidget* lvOk = nullptr;
    QTreeWidget* lvFeil = nullptr;
    TOnlineAddressCheck check_;
};
