// TdmEdtSaksbeh: the data module of the user register's record window. A user
// is a code record of kind "I" (NMK50): KODE the initials, TEKST the name,
// PLSU the position, DIVERSE the password and the rights digits. Each user is
// also a contact person of the office's own addressee (NMK54, REKV the
// setting KONTOR, INITIAL the initials), so the office's telephone list and
// every list of contact persons show the users.
//
// What a save guarantees:
// - a new user gets his record id under the semaphore, and initials no other
//   user has;
// - a copy of another user never keeps his password: it is saved once it
//   has a password of its own;
// - DIVERSE keeps the stored password unless the window gave a new one, and
//   gets an explicit rights digit for every area (a new user: no rights in
//   the areas the grid shows);
// - the contact-person record follows the user: written before the user
//   record, found under the initials the user had when the edit began, and
//   deleted with the user.
// Nothing here ever traces or shows a password.
#pragma once

#include "zvdmCodeTables.h"

#include <optional>

class TdmEdtSaksbeh : public TdmEdtCodeKind {
    Q_OBJECT
public:
    explicit TdmEdtSaksbeh(QObject* owner = nullptr);

    zv::db::TableDataSet* tNMK54 = nullptr;   // contact persons by REKV+INITIAL

    // The own office's addressee code (setting KONTOR), read at creation.
    QString OwnOffice;
    // Whether the laboratory and MHV parts are switched on (USELAB, USEMHV).
    bool LabActive = false;
    bool MhvActive = false;

    // The contact-person record of the current user is the current record of
    // tNMK54 (false, and tNMK54 on no record of the user, when there is none).
    bool SeekContact();
    // TELEFON and EPOST of the user's contact-person record.
    QString ContactField(const char* field);
    // Telephone and e-mail as the window's edits hold them; a save writes
    // them into the contact-person record. Cleared when the edit ends.
    void SetContact(const QString& telefon, const QString& epost);
    // The grid's ten digits into the record being edited.
    void SetRights(const QString& grid);
    // A new password (from the password dialog) into the record being
    // edited; a cancelled edit forgets it.
    void SetNewPassword(const QString& password);
    bool PasswordChanged() const { return passwordChanged_; }
    // The new record is a copy of another user's: the copied password goes,
    // and the record is not saved before it is given a password of its own.
    void ForgetCopiedPassword();
    // Whether the record holds a password.
    bool HasPassword();
    // The record's grid digits as they stand.
    QString Rights();

    void TableBeforeDelete(zv::db::TableDataSet& table) override;

protected:
    void DataModuleCreate() override;
    void BeforePost(zv::db::DataSet& user) override;

private:
    void WriteContact(zv::db::DataSet& user);
    void DeleteContact(zv::db::DataSet& user);
    void ForgetPending();
    QString ContactKey(const QString& kode) const;

    QString editKode_;
    bool passwordChanged_ = false;
    bool copied_ = false;
    std::optional<std::pair<QString, QString>> contact_;
};
