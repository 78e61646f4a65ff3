#include "DBMaskEdit.h"

#include "db/DataSource.h"
#include "db/Field.h"
#include "db/FieldBinder.h"

#include <QValidator>

namespace {

// A key is taken when the text it makes fits the format; deleting is always
// taken, so an answer the older program stored in another form can be
// cleared.
class TAnswerValidator : public QValidator {
public:
    explicit TAnswerValidator(TDBMaskEdit* edit) : QValidator(edit), edit_(edit) {}

    State validate(QString& input, int&) const override
    {
        input.replace(QLatin1Char(','), QLatin1Char('.'));
        if (edit_->AnswerFormat().Accepts(input))
            return Acceptable;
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
        });
        refresh();
    }

protected:
    void show(const zv::db::Field* f) override
    {
        const QString value = f ? f->asString() : QString();
        // What the user is typing stays as it is while it gives the value.
        if (edit_->hasFocus() && edit_->AnswerFormat().Stored(edit_->text()) == value)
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
