#include "VxDbLookUp.h"

#include "core/uTraceList.h"
#include "sys/Dialogs.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QToolButton>

namespace {

class LookupBinder : public zv::db::FieldBinder {
public:
    LookupBinder(TVxDbLookUp* edit, zv::db::DataSource* source, const QString& field)
        : FieldBinder(edit, source, field), edit_(edit)
    {
        refresh();
        QObject::connect(edit, &QLineEdit::textEdited, this, [this](const QString& t) { edit_->Typed(t, false); });
    }
    bool put(const QString& v) { return write(v); }
    bool commit() override { return edit_->CommitTyped(); }

protected:
    void show(const zv::db::Field* f) override
    {
        const zv::db::DataSet* ds = source() ? source()->dataSet() : nullptr;
        // A record no longer edited (saved, its changes undone, another one
        // shown) shows its stored value in the edit, the inplace edit and the
        // label, also where a refused text was left standing.
        const bool dropped = (!ds || !ds->editing()) && edit_->DropTyped();
        // What the user is typing stays under the cursor while it is not yet
        // taken, or while the field holds the key it named.
        if (f && edit_->KeepsTyped(f->asString())) return;
        const QString v = f ? f->asString().trimmed() : QString();
        if (edit_->text() != v) edit_->setText(v);
        else if (dropped) edit_->LookupTyped();
    }
    void setEditable(bool on) override { edit_->setReadOnly(!on); }

private:
    TVxDbLookUp* edit_;
};

// The data-aware inplace edit: upper case; typing puts the bound record into
// edit state, leaving it takes its text; its keys go on to the control.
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
            owner_->Typed(upper, true);
        });
    }

protected:
    void focusOutEvent(QFocusEvent* e) override
    {
        // A message box or the find dialog taking the keyboard does not leave the edit.
        const bool leaving = e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason;
        if (leaving && !TakingFocusBack() && owner_->TypedPending()) owner_->InplaceExit();
        QLineEdit::focusOutEvent(e);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        // Return takes the typed code as leaving the edit does.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !(e->modifiers() & Qt::AltModifier)
            && owner_->TypedPending()) {
            owner_->InplaceExit();
            if (owner_->TypedPending()) return;   // refused: the key goes no further
        }
        QLineEdit::keyPressEvent(e);
        // Alt+Down / Alt+Up open the find dialog as in the control itself.
        if ((e->modifiers() & Qt::AltModifier) && (e->key() == Qt::Key_Down || e->key() == Qt::Key_Up)) owner_->OpenDialog();
    }

private:
    TVxDbLookUp* owner_;
};

// Gives the find table its order back when a look-up ends.
struct OrderRestore {
    zv::db::TableDataSet& t;
    QString index;
    explicit OrderRestore(zv::db::TableDataSet& table) : t(table), index(table.indexName()) {}
    ~OrderRestore()
    {
        try {
            if (t.indexName() != index) t.setIndexName(index);
        } catch (const std::exception&) {
        }
    }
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

void TVxDbLookUp::keyPressEvent(QKeyEvent* e)
{
    // Return takes the typed code before the window hears of it.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !(e->modifiers() & Qt::AltModifier)
        && !DialogActive() && !CommitTyped())
        return;   // refused: the key goes no further
    TVxLookUp::keyPressEvent(e);
}

void TVxDbLookUp::focusOutEvent(QFocusEvent* e)
{
    // The code is taken before the window's own handlers of leaving run; a
    // message box or the find dialog taking the keyboard does not leave it.
    if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason && !TakingFocusBack()) CommitTyped();
    TVxLookUp::focusOutEvent(e);
}

void TVxDbLookUp::InplaceExit()
{
    if (!Inplace() || !pending_ || !pendingInInplace_) return;
    if (!binder_ || !binder_->source() || !binder_->source()->dataSet() || !binder_->source()->dataSet()->editing()) return;
    if (FindTable && FindTable->active() && !InplacePrefix.isEmpty() && !InplacePrefixField.isEmpty()) {
        // An order that is missing is the program's fault, not the user's: said as such.
        if (!FindTable->tagNames().contains(InplacePrefixIndex, Qt::CaseInsensitive)) {
            zv::sys::Dialogs::current().error(QStringLiteral("Feil i VxDbLookup.InplaceExit ")
                                                  + QStringLiteral("finner ikke indeksen ") + InplacePrefixIndex,
                                              QStringLiteral("Feil..."));
            DropTyped();
            return;
        }
    }
    CommitTyped();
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
    // A picked row is taken as a typed code that names it.
    DropTyped();
    // The edit shows the key as the binder shows every value; the field
    // gets it as stored.
    setText(key.trimmed());
    if (binder_ && binder_->field() && binder_->field()->asString() != key) WriteKey(key, true);
}

bool TVxDbLookUp::WriteKey(const QString& key, bool tell)
{
    zv::db::Field* f = binder_ ? binder_->field() : nullptr;
    if (!f) return false;
    // A key the field cannot hold whole is never cut short.
    if (f->type() == zv::db::FieldType::String && f->size() > 0 && key.trimmed().size() > f->size()) {
        if (tell)
            zv::sys::Dialogs::current().warning(QStringLiteral("Koden ") + key.trimmed() + QStringLiteral(" har ")
                                                    + QString::number(key.trimmed().size())
                                                    + QStringLiteral(" tegn, men feltet har bare plass til ")
                                                    + QString::number(f->size()) + QStringLiteral("."),
                                                QStringLiteral("Lagre data"));
        return false;
    }
    return static_cast<LookupBinder*>(binder_.data())->put(key.size() > f->size() && f->size() > 0 ? key.trimmed() : key);
}

QLineEdit* TVxDbLookUp::TypedEdit() const
{
    return pendingInInplace_ && Inplace() ? Inplace() : const_cast<TVxDbLookUp*>(this);
}

void TVxDbLookUp::Typed(const QString& typed, bool inInplace)
{
    if (!binder_ || !binder_->editable()) return;
    zv::db::DataSource* source = binder_->source();
    pending_ = true;
    pendingInInplace_ = inInplace;
    typedKey_.clear();
    if (source->dataSet() && !source->dataSet()->editing() && !source->edit()) {
        pending_ = false;
        return;
    }
    // Typing in the inplace edit seeks in its field's order; the find
    // table's own order comes back after each key.
    std::optional<OrderRestore> restore;
    if (inInplace && FindTable) restore.emplace(*FindTable);
    std::optional<QString> key;
    try {
        key = Resolve(typed, inInplace);
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("Oppslag av ") + typed + QStringLiteral(" i ") + objectName(), e);
    }
    if (key && WriteKey(*key, false)) {
        pending_ = false;
        typedKey_ = *key;
        // The edit under the inplace edit holds the key as every shown value.
        if (inInplace && text() != key->trimmed()) setText(key->trimmed());
    }
    if (inInplace) LookupTyped();
}

bool TVxDbLookUp::CommitTyped()
{
    if (!pending_) {
        ShowTaken();
        return true;
    }
    QLineEdit* edit = TypedEdit();
    const QString typed = edit->text();
    std::optional<OrderRestore> restore;
    if (pendingInInplace_ && FindTable) restore.emplace(*FindTable);
    std::optional<QString> key;
    QString failure;
    try {
        key = Resolve(typed, pendingInInplace_);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (key) {
        const bool written = !binder_ || !binder_->field() || WriteKey(*key, true);
        if (written) {
            pending_ = false;
            typedKey_ = *key;
            // The edit shows the key as every shown value, the inplace edit
            // and the label the row it names.
            const bool same = text() == key->trimmed();
            ShowTaken();
            if (same) LookupTyped();
            return true;
        }
    } else {
        zv::sys::Dialogs::current().warning(
            QStringLiteral("Finner ikke ") + typed.trimmed() + QStringLiteral(".")
                + (failure.isEmpty() ? QString() : QStringLiteral("\r") + failure)
                + QStringLiteral("\rSkriv en kode som finnes, eller velg en fra listen (Alt+Pil ned)."),
            QStringLiteral("Finnes ikke"));
    }
    TakeFocusBack(edit);
    edit->selectAll();
    return false;
}

QString TVxDbLookUp::LookedUpText() const
{
    if (pending_ && pendingInInplace_ && Inplace()) return Inplace()->text();
    return text();
}

bool TVxDbLookUp::SeekShown(const QString& shown)
{
    if (pending_ && pendingInInplace_) return ResolveByInplace(shown).has_value();
    return (OrderedOnKey() && SeekTyped(shown)) || ResolveByKey(shown).has_value() || ResolveByInplace(shown).has_value();
}

void TVxDbLookUp::FirstSeek(const QString& looked)
{
    if (!(pending_ && pendingInInplace_) && OrderedOnKey()) SeekTyped(looked);
}

bool TVxDbLookUp::OrderedOnKey() const
{
    const zv::db::TableDataSet& t = *FindTable;
    const QString key = FindResultKey.toUpper();
    for (const QString& tag : t.tagNames()) {
        const QString expr = t.keyExpression(tag).toUpper().remove(QLatin1Char(' '));
        if (expr == key || expr.endsWith(QLatin1Char('+') + key)) return true;
    }
    return false;
}

bool TVxDbLookUp::OfKind() const
{
    const zv::db::TableDataSet& t = *FindTable;
    if (!FindPrefix.isEmpty() && !FindPrefixField.isEmpty() && VxLookUp::FieldText(t, FindPrefixField) != FindPrefix)
        return false;
    return InplacePrefix.isEmpty() || InplacePrefixField.isEmpty() || VxLookUp::FieldText(t, InplacePrefixField) == InplacePrefix;
}

void TVxDbLookUp::ShowTaken()
{
    if (typedKey_.isNull()) return;
    const QString key = typedKey_.trimmed();
    typedKey_.clear();
    if (text() != key) setText(key);
}

std::optional<QString> TVxDbLookUp::Resolve(const QString& typed, bool byInplace)
{
    const QString key = typed.toUpper().trimmed();
    if (key.isEmpty()) return QStringLiteral("");
    // Without a table to look in, the text is the key.
    if (!FindTable || !FindTable->active() || FindResultKey.isEmpty() || !FindTable->findField(FindResultKey))
        return typed.toUpper();
    // A text typed into the inplace edit names that edit's field (an
    // addressee's code is never read as another addressee's id).
    if (byInplace && (!InplaceField.isEmpty() || (!InplacePrefix.isEmpty() && !InplacePrefixField.isEmpty())))
        return ResolveByInplace(key);
    if (std::optional<QString> found = ResolveByKey(key)) return found;
    return ResolveByInplace(key);
}

std::optional<QString> TVxDbLookUp::ResolveByKey(const QString& typed)
{
    const QString key = NormalisedKey(typed);
    if (key.isEmpty() || !FindTable || !FindTable->active() || FindResultKey.isEmpty()) return std::nullopt;
    zv::db::TableDataSet& t = *FindTable;
    auto names = [&] { return VxLookUp::FieldText(t, FindResultKey).toUpper() == key && OfKind(); };
    if (!OrderedOnKey()) {
        // A find table without an order on the key is read row by row.
        for (t.first(); !t.eof(); t.next())
            if (names()) return VxLookUp::StoredText(t, FindResultKey);
        return std::nullopt;
    }
    if (SeekTyped(key) && names()) return VxLookUp::StoredText(t, FindResultKey);
    // The order of the key itself, with the key as typed and right-aligned
    // in the key's width (ids are stored so).
    const zv::db::Field* f = t.findField(FindResultKey);
    for (const QString& tag : t.tagNames()) {
        if (t.keyExpression(tag).trimmed().compare(FindResultKey, Qt::CaseInsensitive) != 0) continue;
        const OrderRestore restore(t);
        if (t.indexName().compare(tag, Qt::CaseInsensitive) != 0) t.setIndexName(tag);
        QStringList tries{key};
        if (f && f->size() > key.size()) tries << key.rightJustified(f->size());
        for (const QString& k : tries)
            if (t.findKey(k) && names()) return VxLookUp::StoredText(t, FindResultKey);
        break;
    }
    return std::nullopt;
}

std::optional<QString> TVxDbLookUp::ResolveByInplace(const QString& typed)
{
    const QString key = typed.toUpper().trimmed();
    const bool kindIndex = !InplacePrefix.isEmpty() && !InplacePrefixField.isEmpty();
    if (key.isEmpty() || (InplaceField.isEmpty() && !kindIndex) || !FindTable || !FindTable->active()
        || FindResultKey.isEmpty() || (!InplaceField.isEmpty() && !FindTable->findField(InplaceField)))
        return std::nullopt;
    zv::db::TableDataSet& t = *FindTable;
    // The kind in front of the code: the inplace edit's own, else the control's.
    QString prefix, prefixField, tag;
    if (kindIndex) {
        prefix = InplacePrefix;
        prefixField = InplacePrefixField;
        tag = InplacePrefixIndex;
    } else if (!FindPrefix.isEmpty() && !FindPrefixField.isEmpty()) {
        prefix = FindPrefix;
        prefixField = FindPrefixField;
        const QString expr = (FindPrefixField + QLatin1Char('+') + InplaceField).toUpper();
        for (const QString& name : t.tagNames())
            if (t.keyExpression(name).toUpper().remove(QLatin1Char(' ')) == expr) tag = name;
    } else {
        const QString field = InplaceField.toUpper();
        for (const QString& name : t.tagNames())
            if (t.keyExpression(name).toUpper().startsWith(field)) {
                tag = name;
                break;
            }
    }
    if (tag.isEmpty()) return std::nullopt;
    const OrderRestore restore(t);
    if (t.indexName().compare(tag, Qt::CaseInsensitive) != 0) t.setIndexName(tag);
    // SeekPrefix folds the key when the order is built on UP.
    if (!VxLookUp::SeekPrefix(t, prefix + key)) return std::nullopt;
    if (!InplaceField.isEmpty() && VxLookUp::FieldText(t, InplaceField).toUpper() != key) return std::nullopt;
    if (!prefixField.isEmpty() && VxLookUp::FieldText(t, prefixField) != prefix) return std::nullopt;
    return VxLookUp::StoredText(t, FindResultKey);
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
