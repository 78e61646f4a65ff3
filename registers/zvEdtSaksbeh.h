// TfrmEdtSaksbeh ("Saksbehandler"): the record window of a user, over
// TdmEdtSaksbeh. Page "Data": initials, name, position, telephone and
// e-mail (kept in the user's contact-person record), "Aktiv" and the
// password; page "Adgang": the rights grid, "Kopier adgang fra......" and
// "Nullstill". The lookup module opens it for the lookup name "Saksbeh".
//
// Who may do what: the page "Adgang" shows only for a user with the system
// right of the user area; a user changes his own password, and only such a
// user anyone else's. The password is never shown: the field shows a
// placeholder while the record holds one, and the record gets a password
// only through "Nytt passord....". The change log of a deleted user leaves
// the password out.
#pragma once

#include "framework/uFrmEdit.h"

#include <utility>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TVxLookUp;
class TVxWWW;
class TdmEdtSaksbeh;
class TfrmAdgang;

class TfrmEdtSaksbeh : public TfrmEdit {
    Q_OBJECT
public:
    explicit TfrmEdtSaksbeh(QWidget* owner = nullptr);
    ~TfrmEdtSaksbeh() override;

    static constexpr int kHelpContext = 1021;
    // What the password field shows while the record holds a password.
    static const char* const kPasswordPlaceholder;

    TdmEdtSaksbeh* Module() const { return module_; }

    // "Brukerbehandling" for a user without the system right: his own user
    // record alone, shown modally, where he changes his own password (saved
    // at once when he may not otherwise change the record). The rights page
    // is not shown, and no user is made or deleted there. Tells the user
    // when his record is not found.
    static void ShowOwnRecord(const QString& userCode);

    // "Passord:" button: the password dialog, when the user may.
    void ePassordCustomDlg();
    // "Kopier adgang fra......": the rights of a user picked in the find dialog.
    void bCopyClick();
    // "Nullstill": no rights anywhere.
    void bNilClick();
    // "Aktiv": the inactive mark of the name on or off.
    void ToggleActive();

protected:
    void showEvent(QShowEvent* event) override;
    // A copy ("Generere") takes the user's rights, never the password: the
    // new user is given one before the first save.
    void GeneratedCopy() override;

private:
    void CreateModule();
    void CreatePages();
    QWidget* CreateDataPage();
    QWidget* CreateRightsPage();
    void DataChanged();
    void ShowContact();
    void ContactTyped();
    void EMailChanged();
    void GridChanged();
    bool BeginEdit();

    TdmEdtSaksbeh* module_ = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QLineEdit* dbeKode = nullptr;
    QLineEdit* dbeNavn = nullptr;
    QLineEdit* dbeStilling = nullptr;
    QLineEdit* edTelefon = nullptr;
    QLineEdit* edEMail = nullptr;
    TVxWWW* lblEMail = nullptr;
    QCheckBox* cbAktiv = nullptr;
    QLineEdit* ePassord = nullptr;
    QPushButton* bPassord = nullptr;
    TfrmAdgang* frmAdgang1 = nullptr;
    QPushButton* bCopy = nullptr;
    QPushButton* bNil = nullptr;
    TVxLookUp* mlCopyPerson = nullptr;
    bool showing_ = false;
    // The record whose contact fields are shown: number, and whether new.
    std::pair<uint32_t, bool> contactRecord_{0, false};
    bool ownOnly_ = false;
};
