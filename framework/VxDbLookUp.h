// TVxDbLookUp: the lookup edit bound to a field. The field's value is shown
// and looked up like a typed code; a code typed or picked in the find dialog
// is written to the field (the data set is put into edit state first). Keys
// are upper-cased and trimmed before each seek, and written back exactly as
// the find table stores them (a right-aligned id with its leading blanks).
#pragma once

#include "VxLookUp.h"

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

    // What the field gets for a typed code: the found row's key as stored
    // when the typed text names it (blanks around it aside: "100112" gives
    // " 100112"), otherwise the typed text upper-cased as it stands.
    QString KeyToStore(const QString& typed);

protected:
    QString NotFoundText() const override { return QStringLiteral("Finnes ikke..."); }
    QString GlyphName() const override { return QStringLiteral("DBLKUPBTN"); }
    QString NormalisedKey(const QString& key) const override;
    bool CanOpenDialog() const override;
    bool UsesFindDialog() const override { return !HasCustomDlg; }
    QStringList DialogQueries() const override;
    void TakeResult(const QString& key) override;
    bool Seek(const QString& key) override;
    QString InplaceSearchPrefix() const override { return InplacePrefix; }
    bool SkipsTagPrefix() const override;
    QLineEdit* CreateInplace() override;
    QString StartSearchText(const QString& label) const override;
    void changeEvent(QEvent* e) override;

private:
    QPointer<zv::db::FieldBinder> binder_;
};
