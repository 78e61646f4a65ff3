// TVxDbLookUp: the lookup edit bound to a field. The field's value is shown
// and looked up like a typed code; a code typed or picked in the find dialog
// is written to the field (the data set is put into edit state first). Keys
// are upper-cased and trimmed before each seek, and written back exactly as
// the find table stores them (a right-aligned id with its leading blanks).
//
// A code has one way into the field, whether it is typed into the edit or
// into the inplace edit, pasted or picked: it is looked up by the result key
// (right-aligned to the key's width where the table stores it so) and, when
// the control shows another field of the row in its inplace edit (a user's
// initials for the user's id, an addressee's code for its VIRID), by that
// field; the found row's key is written as stored and its name shown. A text
// that names no row is not written: leaving the control (Tab, Return, a
// click elsewhere) or saving the window refuses it with a message, and the
// control keeps the focus.
#pragma once

#include "VxLookUp.h"

#include <optional>

class TVxDbLookUp : public TVxLookUp {
    Q_OBJECT
public:
    explicit TVxDbLookUp(QWidget* parent = nullptr);
    void Bind(zv::db::DataSource* source, const QString& fieldName);
    zv::db::FieldBinder* Binder() const { return binder_; }

    int XSpace = 0;
    bool HasCustomDlg = false;
    QString InplacePrefix;
    QString InplacePrefixField;
    QString InplacePrefixIndex;
    // Lets the form change the key before each seek.
    std::function<void(QString& key)> OnSearch;

    // Leaving the inplace edit while the bound record is edited: its text is
    // sought in the find table and the found row's key becomes the field's value.
    void InplaceExit();

    // The key as the find table stores it for a typed text (blanks around it
    // aside: "100112" gives " 100112"); an empty text gives an empty key;
    // nothing when the text names no row. `byInplace`: the text was typed
    // into the inplace edit, and is sought there first. Engine errors are
    // passed on.
    std::optional<QString> Resolve(const QString& typed, bool byInplace);
    // True while a typed text is not yet taken into the field.
    bool TypedPending() const { return pending_; }
    // Takes the typed text: its key is written to the field, or, when it
    // names no row, the user is told and the control gets the focus back;
    // false then. True when nothing is pending.
    bool CommitTyped();
    // A key typed into the edit (false) or into the inplace edit (true):
    // the record goes into edit state and a text that names a row is written
    // at once; one that does not stays pending.
    void Typed(const QString& typed, bool inInplace);
    // Forgets a typed text (the record was saved, dropped or left); true
    // when there was one.
    bool DropTyped()
    {
        const bool had = pending_ || !typedKey_.isNull();
        pending_ = false;
        typedKey_.clear();
        return had;
    }
    // Whether the edit keeps what the user typed over the field's `value`.
    bool KeepsTyped(const QString& value) const
    {
        return pending_ || (!typedKey_.isNull() && value.trimmed() == typedKey_.trimmed());
    }

protected:
    QString NotFoundText() const override { return QStringLiteral("Finnes ikke..."); }
    QString GlyphName() const override { return QStringLiteral("DBLKUPBTN"); }
    QString NormalisedKey(const QString& key) const override;
    bool CanOpenDialog() const override;
    bool UsesFindDialog() const override { return !HasCustomDlg; }
    QStringList DialogQueries() const override;
    void TakeResult(const QString& key) override;
    bool Seek(const QString& key) override;
    bool SeekShown(const QString& shown) override;
    // The first seek of SeekShown.
    void FirstSeek(const QString& looked) override;
    bool ShowsInplaceResult() const override { return !(pending_ && pendingInInplace_); }
    QString LookedUpText() const override;
    QString InplaceSearchPrefix() const override { return InplacePrefix; }
    bool SkipsTagPrefix() const override;
    QLineEdit* CreateInplace() override;
    QString StartSearchText(const QString& label) const override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    std::optional<QString> ResolveByKey(const QString& key);
    std::optional<QString> ResolveByInplace(const QString& key);
    // Writes a key to the field; false when the field cannot take it whole.
    bool WriteKey(const QString& key, bool tell);
    QLineEdit* TypedEdit() const;
    // The find table's row is of the control's kind (FindPrefix, InplacePrefix).
    bool OfKind() const;
    // The find table has an order on the result key (alone or after a kind).
    bool OrderedOnKey() const;
    // The edit shows the key taken last as every shown value.
    void ShowTaken();

    QPointer<zv::db::FieldBinder> binder_;
    bool pending_ = false;
    bool pendingInInplace_ = false;
    // The key written for the text the user typed last: while the field
    // holds it, the edit keeps showing what was typed.
    QString typedKey_;
};
