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
    return key.toUpper().trimmed();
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

bool TVxDbLookUp::Seek(const QString& rawKey)
{
    zv::db::TableDataSet& t = *FindTable;
    const QString key = NormalisedKey(rawKey);
    if (!FindPrefix.isEmpty() && !FindPrefixField.isEmpty()) {
        QString prefixed = FindPrefix + key;
        if (OnSearch) OnSearch(prefixed);
        if (VxLookUp::SeekPrefix(t, prefixed)) return true;
    }
    // Keys shorter than the tag's width are padded (at most 10 blanks).
    QString padded = key;
    if (XSpace > 0 && padded.size() < XSpace) padded += QString(std::min<qsizetype>(XSpace - padded.size(), 10), QLatin1Char(' '));
    if (OnSearch) OnSearch(padded);
    if (InplaceField.compare(QLatin1String("REKV"), Qt::CaseInsensitive) == 0
        && FindResultKey.compare(QLatin1String("VIRID"), Qt::CaseInsensitive) == 0) {
        // Internal ids are stored right-aligned in 7 characters.
        return VxLookUp::SeekPrefix(t, padded) || VxLookUp::SeekPrefix(t, padded.trimmed().rightJustified(7));
    }
    if (!VxLookUp::SeekPrefix(t, padded)) return false;
    return !FindStartIndex.isEmpty() || VxLookUp::FieldText(t, FindResultKey) == key;
}
