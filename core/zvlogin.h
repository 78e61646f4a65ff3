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
// - The master password is the shared setting MASTER (kind "*"), "TRUVEK"
//   until the office sets another; it gives every right, but only together
//   with a valid user code.
// - No password is shown, traced or written anywhere; the typed one is
//   cleared once it has been checked at OK.
#pragma once

#include "uLogin.h"

#include <QString>

#include <optional>

class TSecClass;

namespace zv::db {
class DataSet;
class TableDataSet;
}

// A user record: KODE, TEKST (the name), DIVERSE (password and rights digits).
struct TUserRecord {
    QString Kode;
    QString Tekst;
    QString Diverse;
};

// Where the login finds the user records and the shared settings.
class TUserDirectory {
public:
    virtual ~TUserDirectory() = default;
    // The user record of a code; nothing when there is none. Throws
    // std::exception when the table cannot be read.
    virtual std::optional<TUserRecord> FindUser(const QString& userCode) const = 0;
    // The trimmed text of the shared setting `kode`; `defaultValue` when the
    // setting is missing or blank.
    virtual QString Setting(const QString& kode, const QString& defaultValue) const = 0;
};

// The user records and settings of an open code-table dataset (NMK50). A
// table with its tag NMK50 is sought on its key, so a large code table on a
// file share is not read through at every keystroke. The dataset is left on
// its record and order, so other users of the table keep their place.
class TCodeTableUsers : public TUserDirectory {
public:
    explicit TCodeTableUsers(zv::db::DataSet& codes) : codes_(codes) {}

    std::optional<TUserRecord> FindUser(const QString& userCode) const override;
    QString Setting(const QString& kode, const QString& defaultValue) const override;

private:
    // TEKST and DIVERSE of the first record of kind `t` whose KODE is `kode`.
    std::optional<TUserRecord> Find(const QString& t, const QString& kode) const;
    std::optional<TUserRecord> Seek(zv::db::TableDataSet& table, const QString& t, const QString& kode) const;
    TUserRecord Current() const;

    zv::db::DataSet& codes_;
};

class TfrmLogin1 : public TfrmLogin {
    Q_OBJECT
public:
    TfrmLogin1(const TUserDirectory& users, TSecClass& sec, QWidget* parent = nullptr);

    static constexpr int kHelpContext = 1010;
    // The shared setting that holds the master password, and its value until
    // the office changes it.
    static const char* const kMasterSetting;
    static const char* const kMasterDefault;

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
