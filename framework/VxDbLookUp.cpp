#include "VxDbLookUp.h"

#include "core/uTraceList.h"
#include "sys/Dialogs.h"

#include <QKeyEvent>
#include <QToolButton>

namespace {

class LookupBinder : public zv::db::FieldBinder {
public:
    LookupBinder(TVxDbLookUp* edit, zv::db::DataSource* source, const QString& field)
        : FieldBinder(edit, source, field), edit_(edit)
    {
        refresh();
        QObject::connect(edit, &QLineEdit::textEdited, this, [this](const QString& t) { write(edit_->KeyToStore(t)); });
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

// The data-aware inplace edit: upper case; typing puts the bound record into
// edit state, leaving it looks its text up; its keys go on to the control.
class FindInplace : public QLineEdit {
public:
    explicit FindInplace(TVxDbLookUp* owner) : QLineEdit(owner), owner_(owner)
    {
        setObjectName(QStringLiteral("Inplace"));
        connect(this, &QLineEdit::textEdited, this, [this](const QString& t) {
            const QString upper = t.toUpper();
            if (upper != t) {
                const int pos = cursorPosition();
                setText(upper);
                setCursorPosition(pos);
            }
            zv::db::FieldBinder* b = owner_->Binder();
            if (b && b->source() && b->source()->dataSet() && !b->source()->dataSet()->editing()) b->source()->edit();
        });
    }

protected:
    void focusOutEvent(QFocusEvent* e) override
    {
        QLineEdit::focusOutEvent(e);
        owner_->InplaceExit();
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        QLineEdit::keyPressEvent(e);
        // Return takes the typed code as leaving the edit does.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !(e->modifiers() & Qt::AltModifier))
            owner_->InplaceExit();
        // Alt+Down / Alt+Up open the find dialog as in the control itself.
        if ((e->modifiers() & Qt::AltModifier) && (e->key() == Qt::Key_Down || e->key() == Qt::Key_Up)) owner_->OpenDialog();
    }

private:
    TVxDbLookUp* owner_;
};

} // namespace

TVxDbLookUp::TVxDbLookUp(QWidget* parent) : TVxLookUp(parent) { InplaceReadOnly = false; }

QLineEdit* TVxDbLookUp::CreateInplace() { return new FindInplace(this); }

bool TVxDbLookUp::SkipsTagPrefix() const
{
    return TVxLookUp::SkipsTagPrefix() || (!InplacePrefix.isEmpty() && !InplacePrefixField.isEmpty());
}

QString TVxDbLookUp::StartSearchText(const QString& label) const
{
    return TVxLookUp::StartSearchText(label).toUpper().trimmed();
}

void TVxDbLookUp::changeEvent(QEvent* e)
{
    TVxLookUp::changeEvent(e);
    if (e->type() == QEvent::EnabledChange) {
        if (Inplace()) Inplace()->setEnabled(isEnabled());
        if (Button()) Button()->setEnabled(isEnabled());
    }
}

void TVxDbLookUp::InplaceExit()
{
    if (!Inplace() || !FindTable || !FindTable->active() || !binder_ || !binder_->source()) return;
    zv::db::DataSet* ds = binder_->source()->dataSet();
    if (!ds || !ds->editing()) return;
    zv::db::TableDataSet& t = *FindTable;
    const QString oldIndex = t.indexName();
    struct Restore {
        zv::db::TableDataSet& t;
        const QString& index;
        ~Restore()
        {
            try {
                if (t.indexName() != index) t.setIndexName(index);
            } catch (const std::exception&) {
            }
        }
    } restore{t, oldIndex};
    try {
        QString key = Inplace()->text();
        QString tag;
        if (!InplacePrefix.isEmpty() && !InplacePrefixField.isEmpty()) {
            tag = InplacePrefixIndex;
            key = InplacePrefix + key;
        } else {
            const QString field = InplaceField.toUpper();
            for (const QString& name : t.tagNames())
                if (!field.isEmpty() && t.keyExpression(name).toUpper().startsWith(field)) {
                    tag = name;
                    break;
                }
        }
        if (tag.isEmpty()) return;
        if (t.indexName().compare(tag, Qt::CaseInsensitive) != 0) t.setIndexName(tag);
        // SeekPrefix folds the key when the order is built on UP.
        if (!VxLookUp::SeekPrefix(t, key)) return;
        TakeResult(VxLookUp::StoredText(t, FindResultKey));
        LookupTyped();
    } catch (const std::exception& ex) {
        zv::sys::Dialogs::current().error(QStringLiteral("Feil i VxDbLookup.InplaceExit ") + QString::fromUtf8(ex.what()),
                                          QStringLiteral("Feil..."));
    }
}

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
    // The edit shows the key as the binder shows every value; the field
    // gets it as stored.
    setText(key.trimmed());
    if (binder_ && binder_->field() && binder_->field()->asString() != key)
        static_cast<LookupBinder*>(binder_.data())->put(key);
}

QString TVxDbLookUp::KeyToStore(const QString& typed)
{
    const QString key = typed.toUpper();
    if (key.trimmed().isEmpty() || FindResultKey.isEmpty() || !FindTable || !FindTable->active()) return key;
    try {
        if (!SeekTyped(key)) return key;
        const QString stored = VxLookUp::StoredText(*FindTable, FindResultKey);
        return stored.trimmed() == key.trimmed() ? stored : key;
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("Oppslag av ") + key + QStringLiteral(" i ") + objectName(), e);
        return key;
    }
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
