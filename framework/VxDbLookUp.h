// TVxDbLookUp: the lookup edit bound to a field. The field's value is shown
// and looked up like a typed code; a code typed or picked in the find dialog
// is written to the field (the data set is put into edit state first). Keys
// are upper-cased and trimmed before each seek.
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
    // Lets the form change the key before each seek.
    std::function<void(QString& key)> OnSearch;

protected:
    QString NotFoundText() const override { return QStringLiteral("Finnes ikke..."); }
    QString NormalisedKey(const QString& key) const override;
    bool CanOpenDialog() const override;
    bool UsesFindDialog() const override { return !HasCustomDlg; }
    QStringList DialogQueries() const override;
    void TakeResult(const QString& key) override;
    bool Seek(const QString& key) override;

private:
    QPointer<zv::db::FieldBinder> binder_;
};
