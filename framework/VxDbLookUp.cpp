#include "VxDbLookUp.h"

namespace {

class LookupBinder : public zv::db::FieldBinder {
public:
    LookupBinder(TVxDbLookUp* edit, zv::db::DataSource* source, const QString& field)
        : FieldBinder(edit, source, field), edit_(edit)
    {
        refresh();
        QObject::connect(edit, &QLineEdit::textEdited, this, [this](const QString& t) { write(t.toUpper()); });
    }
    void put(const QString& v) { write(v); }

protected:
    void show(const zv::db::Field* f) override
    {
        const QString v = f ? f->asString().trimmed() : QString();
        if (edit_->text() != v) edit_->setText(v);
    }
    void setEditable(bool on) override { edit_->setReadOnly(!on); }

private:
    TVxDbLookUp* edit_;
};

} // namespace

TVxDbLookUp::TVxDbLookUp(QWidget* parent) : TVxLookUp(parent) {}

void TVxDbLookUp::Bind(zv::db::DataSource* source, const QString& fieldName)
{
    if (binder_) delete binder_;
    binder_ = new LookupBinder(this, source, fieldName);
}

QString TVxDbLookUp::NormalisedKey(const QString& key) const
{
    QString k = key.toUpper().trimmed();
    if (OnSearch) OnSearch(k);
    return k;
}

bool TVxDbLookUp::CanOpenDialog() const
{
    if (isReadOnly() || !binder_ || !binder_->source() || !binder_->source()->dataSet()) return false;
    return !binder_->source()->dataSet()->readOnly();
}

QStringList TVxDbLookUp::DialogQueries() const
{
    QStringList q = TVxLookUp::DialogQueries();
    if (!InplacePrefix.isEmpty() && !InplacePrefixField.isEmpty())
        q << VxLookUp::EqualsFilter(InplacePrefixField, InplacePrefix);
    return q;
}

void TVxDbLookUp::TakeResult(const QString& key)
{
    setText(key);
    if (binder_ && binder_->field() && binder_->field()->asString().trimmed() != key)
        static_cast<LookupBinder*>(binder_.data())->put(key);
}
