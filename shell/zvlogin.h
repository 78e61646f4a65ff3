// TfrmLogin1: the program's login dialog ("Pålogging"). It checks the user
// code and the password against the user records of the code table (kind
// "I", KODE the code padded to 6) and fills the current user with the code,
// the name and the rights of the record.
//
// What it guarantees:
// - OK is enabled only while the typed code names a user record and the
//   password is that record's password or the office's master password.
// - At OK the record of the typed code is read again and checked again; the
//   rights come from that record and no other.
// - The master password is the shared setting MASTER (kind "*"); it gives
//   every right, but only together with a valid user code. With the setting
//   blank or missing there is none: each user logs in with their own.
// - No password is shown, traced or written anywhere; the typed one is
//   cleared once it has been checked at OK.
#pragma once

#include "uLogin.h"

#include "core/UserDirectory.h"

#include <QString>

#include <optional>

class TSecClass;

class TfrmLogin1 : public TfrmLogin {
    Q_OBJECT
public:
    TfrmLogin1(const TUserDirectory& users, TSecClass& sec, QWidget* parent = nullptr);

    static constexpr int kHelpContext = 1010;
    // The shared setting that holds the master password.
    static const char* const kMasterSetting;

    bool ApplyLogin() override;
    bool CheckUser(const QString& userCode) override;
    bool CheckPassword(const QString& password) override;

    // What the dialog shows when it comes up: OK disabled, the code "XXX", a
    // placeholder password, the focus on the code.
    void FormActivate();
    // Leaving the code field shows the user's name or "Ugyldig brukernavn".
    void eUserExit();

    QLabel* lblUser = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool IsMasterPassword(const QString& password) const;

    const TUserDirectory& users_;
    TSecClass& sec_;
    std::optional<TUserRecord> current_;
};
