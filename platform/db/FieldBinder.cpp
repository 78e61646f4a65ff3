#include "FieldBinder.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QValidator>

namespace zv::db {

namespace {

// Turns every typed letter into its capital.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

// The decimal key of a line edit under a number mask.
class DecimalKeys : public QObject {
public:
    DecimalKeys(QLineEdit* edit, std::function<EditMask()> mask, QObject* owner)
        : QObject(owner ? owner : edit), edit_(edit), mask_(std::move(mask))
    {
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched != edit_ || e->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(e);
        if (key->text() != QLatin1String(",") && key->text() != QLatin1String(".")) return false;
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier) || edit_->isReadOnly()) return false;
        const EditMask mask = mask_();
        if (!mask.decimal()) return false;
        if (edit_->hasSelectedText()) edit_->del();
        int cursor = edit_->cursorPosition();
        const QString text = mask.typeDecimal(edit_->displayText(), cursor);
        // A second separator, or one after the decimals began, has no place.
        if (text.isNull()) return true;
        edit_->setText(text);
        edit_->setCursorPosition(cursor);
        emit edit_->textEdited(edit_->text());
        return true;
    }

private:
    QLineEdit* edit_;
    std::function<EditMask()> mask_;
};

} // namespace

void TakeDecimalKeys(QLineEdit* edit, std::function<EditMask()> mask, QObject* owner)
{
    new DecimalKeys(edit, std::move(mask), owner);
}

// ---------------------------------------------------------------- base

FieldBinder::FieldBinder(QWidget* widget, DataSource* source, const QString& fieldName)
    : QObject(widget), source_(source), fieldName_(fieldName)
{
    if (source) {
        connect(source, &DataSource::dataChange, this, &FieldBinder::onDataChange);
        connect(source, &DataSource::stateChange, this, &FieldBinder::onStateChange);
        connect(source, &DataSource::dataSetChanged, this, &FieldBinder::onStateChange);
    }
}

Field* FieldBinder::field() const
{
    if (!source_ || !source_->enabled()) return nullptr;
    DataSet* ds = source_->dataSet();
    if (!ds || !ds->active()) return nullptr;
    return ds->findField(fieldName_);
}

bool FieldBinder::editable() const
{
    const Field* f = field();
    return f && !readOnly_ && !f->readOnly() && source_->canEdit();
}

void FieldBinder::setReadOnly(bool on)
{
    readOnly_ = on;
    refresh();
}

void FieldBinder::refresh()
{
    ++updating_;
    show(field());
    setEditable(editable());
    --updating_;
}

void FieldBinder::onDataChange(Field* f)
{
    if (writing_) return;
    if (!f) {
        refresh();
        return;
    }
    if (f != field()) return;
    ++updating_;
    show(field());
    --updating_;
}

void FieldBinder::onStateChange()
{
    if (writing_) return;
    refresh();
}

bool FieldBinder::write(const QVariant& v)
{
    if (updating()) return false;
    Field* f = field();
    bool ok = false;
    if (f && editable()) {
        // The control already shows what is written: the notices of the
        // write must not put older text back under the user's cursor.
        writing_ = true;
        try {
            ok = source_->write(*f, v);
        } catch (...) {
            writing_ = false;
            refresh();
            throw;
        }
        writing_ = false;
    }
    refresh();
    return ok;
}

// ---------------------------------------------------------------- line edit

LineEditBinder::LineEditBinder(QLineEdit* edit, DataSource* source, const QString& fieldName,
                               LineEditOptions options)
    : FieldBinder(edit, source, fieldName), edit_(edit), options_(options)
{
    if (options_.upperCase) edit_->setValidator(new UpperCaseValidator(edit_));
    TakeDecimalKeys(edit_, [this] { return mask_; }, this);
    connect(edit_, &QLineEdit::textEdited, this, [this] {
        write(mask_.empty() ? edit_->text() : mask_.stored(edit_->displayText()));
    });
    edit_->installEventFilter(this);
    refresh();
}

bool LineEditBinder::eventFilter(QObject* watched, QEvent* e)
{
    // On the release: after the edit placed its cursor at the click.
    if (watched == edit_ && e->type() == QEvent::MouseButtonRelease && !mask_.empty() && !edit_->isReadOnly()
        && mask_.stored(edit_->displayText()).isEmpty())
        edit_->setCursorPosition(0);
    return FieldBinder::eventFilter(watched, e);
}

void LineEditBinder::applyField(const Field* f)
{
    const QString m = f ? f->editMask() : QString();
    if (m != appliedMask_) {
        appliedMask_ = m;
        mask_ = EditMask::parse(m);
        edit_->setInputMask(mask_.inputMask());
    }
    if (mask_.empty()) {
        const int field = f && f->type() == FieldType::String && f->size() > 0 ? f->size() : 32767;
        int limit = field;
        if (width_ > 0 && width_ < field) {
            // A value stored longer (by another program) is shown whole and
            // never cut by the edit: it may be kept or deleted as it is.
            QString stored = f && f->isData() ? f->asString() : QString();
            while (stored.endsWith(QLatin1Char(' ')))
                stored.chop(1);
            limit = std::max(width_, int(stored.size()));
        }
        edit_->setMaxLength(limit);
    }
}

void LineEditBinder::setWidth(int characters)
{
    width_ = characters;
    applyField(field());
}

void LimitTypedWidth(QLineEdit* edit, int characters)
{
    if (auto* binder = edit->findChild<LineEditBinder*>(QString(), Qt::FindDirectChildrenOnly))
        binder->setWidth(characters);
    else
        edit->setMaxLength(characters);
}

void LineEditBinder::show(const Field* f)
{
    applyField(f);
    if (!f) {
        edit_->clear();
        return;
    }
    const QString text = f->isData() ? f->asString() : f->displayText();
    // What the user is typing stays as it is (and the cursor where it is)
    // while it gives the field's value.
    const QString current = mask_.empty() ? edit_->text() : mask_.stored(edit_->displayText());
    if (current == text && !edit_->text().isEmpty()) return;
    edit_->setText(mask_.empty() ? text : mask_.shown(text));
}

void LineEditBinder::setEditable(bool on) { edit_->setReadOnly(!on); }

// ---------------------------------------------------------------- plain text

PlainTextBinder::PlainTextBinder(QPlainTextEdit* edit, DataSource* source, const QString& fieldName)
    : FieldBinder(edit, source, fieldName), edit_(edit)
{
    connect(edit_, &QPlainTextEdit::textChanged, this, [this] {
        if (!updating()) write(edit_->toPlainText());
    });
    refresh();
}

void PlainTextBinder::show(const Field* f)
{
    const QString t = f ? f->asString() : QString();
    if (edit_->toPlainText() != t) edit_->setPlainText(t);
}

void PlainTextBinder::setEditable(bool on) { edit_->setReadOnly(!on); }

// ---------------------------------------------------------------- combo box

ComboBoxBinder::ComboBoxBinder(QComboBox* combo, DataSource* source, const QString& fieldName)
    : FieldBinder(combo, source, fieldName), combo_(combo)
{
    connect(combo_, &QComboBox::activated, this, [this](int i) {
        const QVariant data = combo_->itemData(i);
        write(data.isValid() ? data : QVariant(combo_->itemText(i)));
    });
    connect(combo_, &QComboBox::editTextChanged, this, [this](const QString& t) {
        if (!updating() && combo_->isEditable() && combo_->currentText() == t
            && combo_->findText(t) < 0)
            write(t);
    });
    refresh();
}

void ComboBoxBinder::show(const Field* f)
{
    if (!f) {
        combo_->setCurrentIndex(-1);
        return;
    }
    // Typing stops at the field's width, as in a line edit.
    if (QLineEdit* typed = combo_->lineEdit(); typed && f->type() == FieldType::String && f->size() > 0)
        typed->setMaxLength(f->size());
    const QString v = f->asString();
    int i = combo_->findData(v);
    if (i < 0) i = combo_->findText(v);
    if (i < 0) {
        // Items with data can hold values with trailing blanks trimmed away.
        for (int k = 0; k < combo_->count() && i < 0; ++k)
            if (combo_->itemData(k).isValid() && combo_->itemData(k).toString().trimmed() == v.trimmed()) i = k;
    }
    combo_->setCurrentIndex(i);
    if (i < 0 && combo_->isEditable()) combo_->setEditText(v);
}

void ComboBoxBinder::setEditable(bool on) { combo_->setEnabled(on); }

// ---------------------------------------------------------------- check box

CheckBoxBinder::CheckBoxBinder(QCheckBox* box, DataSource* source, const QString& fieldName,
                               QStringList checkedValues, QString uncheckedValue)
    : FieldBinder(box, source, fieldName), box_(box), checked_(std::move(checkedValues)),
      unchecked_(std::move(uncheckedValue))
{
    connect(box_, &QCheckBox::clicked, this, [this](bool on) {
        const Field* f = field();
        if (f && f->type() == FieldType::Boolean) write(on);
        else write(on ? (checked_.isEmpty() ? QStringLiteral("J") : checked_.first()) : unchecked_);
    });
    refresh();
}

void CheckBoxBinder::show(const Field* f)
{
    bool on = false;
    if (f && f->type() == FieldType::Boolean) {
        on = f->asBoolean();
    } else if (f) {
        const QString v = f->asString().trimmed();
        on = std::any_of(checked_.begin(), checked_.end(),
                         [&](const QString& c) { return c.compare(v, Qt::CaseInsensitive) == 0; });
    }
    box_->setChecked(on);
}

void CheckBoxBinder::setEditable(bool on) { box_->setEnabled(on); }

// ---------------------------------------------------------------- date edit

DateEditBinder::DateEditBinder(QDateEdit* edit, DataSource* source, const QString& fieldName)
    : FieldBinder(edit, source, fieldName), edit_(edit)
{
    edit_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    edit_->setMinimumDate(emptyDate());
    edit_->setSpecialValueText(QStringLiteral(" "));
    connect(edit_, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (!updating()) write(d == emptyDate() ? QVariant() : QVariant(d));
    });
    refresh();
}

QDate DateEditBinder::emptyDate() { return QDate(100, 1, 1); }

void DateEditBinder::show(const Field* f)
{
    const QDate d = f ? f->asDate() : QDate();
    edit_->setDate(d.isValid() ? d : emptyDate());
}

void DateEditBinder::setEditable(bool on) { edit_->setReadOnly(!on); }

// ---------------------------------------------------------------- label

LabelBinder::LabelBinder(QLabel* label, DataSource* source, const QString& fieldName)
    : FieldBinder(label, source, fieldName), label_(label)
{
    // A stored value is shown as it stands: text that looks like markup is
    // never read as markup.
    label_->setTextFormat(Qt::PlainText);
    refresh();
}

void LabelBinder::show(const Field* f) { label_->setText(f ? f->displayText() : QString()); }

} // namespace zv::db
