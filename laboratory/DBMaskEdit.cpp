#include "DBMaskEdit.h"

#include "db/DataSource.h"
#include "db/Field.h"
#include "db/FieldBinder.h"
#include "sys/Dialogs.h"

#include <QValidator>

namespace {

// A key is taken when the text it makes fits the format; deleting is always
// taken, so an answer the older program stored in another form can be
// cleared.
class TAnswerValidator : public QValidator {
public:
    explicit TAnswerValidator(TDBMaskEdit* edit) : QValidator(edit), edit_(edit) {}

    State validate(QString& input, int& pos) const override
    {
        input.replace(QLatin1Char(','), QLatin1Char('.'));
        input = input.toUpper();
        const TSeriesAnswerFormat& format = edit_->AnswerFormat();
        if (format.Accepts(input))
            return Acceptable;
        // A digit typed where the places before a fixed character are full
        // goes on after it, as in a mask.
        if (const std::optional<QString> fitted = format.WithLiteralBefore(input, pos)) {
            input = *fitted;
            ++pos;
            return Acceptable;
        }
        // "<" and ">" begin an answer under a number format.
        if (format.BeginsBound(input))
            return Intermediate;
        return input.size() < edit_->text().size() ? Intermediate : Invalid;
    }

private:
    TDBMaskEdit* edit_;
};

class TAnswerBinder : public zv::db::FieldBinder {
public:
    TAnswerBinder(TDBMaskEdit* edit, zv::db::DataSource* source, const QString& field)
        : FieldBinder(edit, source, field), edit_(edit)
    {
        QObject::connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) {
            const std::optional<QString> stored = edit_->AnswerFormat().Stored(text);
            if (stored)
                write(*stored);
            else if (zv::db::DataSource* ds = FieldBinder::source(); ds && ds->dataSet() && !ds->dataSet()->editing())
                ds->edit();   // typing edits the sample, also before the answer fits
        });
        refresh();
    }

    // An answer the format cannot take yet ("<" alone) is not stored in its
    // place: the user is told and the answer keeps the focus.
    bool commit() override
    {
        if (!edit_->isModified())
            return true;
        const std::optional<QString> stored = edit_->AnswerFormat().Stored(edit_->text());
        if (!stored) {
            zv::sys::Dialogs::current().warning(QStringLiteral("Svaret ") + edit_->text().trimmed()
                                                    + QStringLiteral(" passer ikke til formatet ")
                                                    + edit_->Format().trimmed() + QStringLiteral("."),
                                                QStringLiteral("Lagre data"));
            edit_->setFocus(Qt::OtherFocusReason);
            edit_->selectAll();
            return false;
        }
        const zv::db::Field* f = field();
        if (f && f->asString().trimmed() != *stored)
            return write(*stored);
        return true;
    }

protected:
    void show(const zv::db::Field* f) override
    {
        const QString value = f ? f->asString() : QString();
        // What the user is typing stays as it is while it gives the value,
        // or while it is not yet an answer (taken or refused on saving).
        const std::optional<QString> typed = edit_->AnswerFormat().Stored(edit_->text());
        if (edit_->hasFocus() && typed == value)
            return;
        const zv::db::DataSet* ds = FieldBinder::source() ? FieldBinder::source()->dataSet() : nullptr;
        if (ds && ds->editing() && edit_->isModified() && (!typed || *typed == value.trimmed()))
            return;
        edit_->setText(TSeriesAnswerFormat::Editable(value));
    }
    void setEditable(bool on) override { edit_->setReadOnly(!on); }

private:
    TDBMaskEdit* edit_;
};

} // namespace

TDBMaskEdit::TDBMaskEdit(QWidget* parent) : QLineEdit(parent)
{
    setValidator(new TAnswerValidator(this));
}

void TDBMaskEdit::Bind(zv::db::DataSource* source, const QString& dataField)
{
    dataField_ = dataField;
    delete binder_;
    binder_ = new TAnswerBinder(this, source, dataField);
}

void TDBMaskEdit::SetFormat(const QString& numberFormat)
{
    format_ = numberFormat;
    answerFormat_ = TSeriesAnswerFormat(numberFormat);
    setPlaceholderText(numberFormat.trimmed());
    if (binder_)
        binder_->refresh();
}

void TDBMaskEdit::SetReadOnly(bool on)
{
    if (binder_)
        binder_->setReadOnly(on);
    else
        setReadOnly(on);
}
