/*
 * Builds filter expressions for a table from typed conditions. FilterDialogCondition turns one
 * field, operator and raw value into a literal suited to the field's type. TFilterDialog lists the
 * table's data fields, keeps their types in a parallel vector, and appends each built condition to
 * a hand-editable text box, joined with .AND. or .OR. Execute runs the dialog modally and returns
 * the box's text with its whitespace collapsed.
 */
#include "uFilterDialog.h"

#include "uSearchFilter.h"

#include "db/DataSet.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

using zv::db::FieldType;

QString FilterDialogCondition(const QString& field, FieldType type, const QString& op, const QString& value)
{
    // The value is trimmed first, so "  12 " and "12" give the same condition.
    const QString v = value.trimmed();
    switch (type) {
    case FieldType::Integer:
    case FieldType::Float: {
        double n = 0;
        // A value the number parser rejects gives "", which AddCondition treats as "does not fit".
        if (!zv::db::parseNumber(v, n)) return QString();
        // "$" makes no sense for numbers and becomes "="; the number is written with up to 15
        // significant digits, e.g. field A, ">=", "12" gives "A >= 12".
        return field + QLatin1Char(' ') + (op == QLatin1String("$") ? QStringLiteral("=") : op) + QLatin1Char(' ')
               + QString::number(n, 'g', 15);
    }
    case FieldType::Date: {
        // An empty value stands for the empty date; only a non-empty value that fails to parse is
        // refused.
        const QDate d = v.isEmpty() ? QDate() : zv::db::parseDate(v);
        if (!v.isEmpty() && !d.isValid()) return QString();
        // A valid date is written day first, e.g. CTOD("05.03.2024"); the empty date becomes
        // CTOD("").
        const QString lit = d.isValid() ? QStringLiteral("CTOD(\"%1\")").arg(d.toString(QStringLiteral("dd.MM.yyyy")))
                                        : QStringLiteral("CTOD(\"\")");
        return field + QLatin1Char(' ') + (op == QLatin1String("$") ? QStringLiteral("=") : op) + QLatin1Char(' ') + lit;
    }
    case FieldType::Boolean: {
        const QChar c = v.isEmpty() ? QLatin1Char('N') : v.at(0).toUpper();
        // Only the first letter counts: J, Y, T or S (any case) mean true; anything else, and an
        // empty value, mean false.
        const bool yes = c == QLatin1Char('J') || c == QLatin1Char('Y') || c == QLatin1Char('T') || c == QLatin1Char('S');
        // The field itself is the test, negated with "!" when the wanted value is false: "=" with
        // "Ja" gives "F", "=" with "Nei" gives "!F", "<>" with "Ja" gives "!F". Operators other
        // than "<>" act as "=".
        return (op == QLatin1String("<>")) == yes ? QStringLiteral("!") + field : field;
    }
    default:
        // For text, "$" is written value first ("x" $ FIELD), testing whether the value occurs in
        // the field.
        if (op == QLatin1String("$")) return QuoteLiteral(v) + QStringLiteral(" $ ") + field;
        return field + QLatin1Char(' ') + op + QLatin1Char(' ') + QuoteLiteral(v);
    }
}

// The field combo holds only data fields, each showing its label and name with the name as item
// data; types_ gets one entry per item, in the same order.
TFilterDialog::TFilterDialog(const zv::db::DataSet& dataSet, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Avansert filter"));
    setObjectName(QStringLiteral("dlgAvansertFilter"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Felt:"), this), 0, 0);
    cboField = new QComboBox(this);
    for (int i = 0; i < dataSet.fieldCount(); ++i) {
        const zv::db::Field* f = dataSet.fieldAt(i);
        if (!f->isData()) continue;
        cboField->addItem(f->displayLabel() + QStringLiteral(" (") + f->name() + QLatin1Char(')'), f->name());
        // types_ is indexed by the combo's index in AddCondition, so it must grow exactly when an
        // item is added.
        types_ << f->type();
    }
    grid->addWidget(cboField, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Vilkår:"), this), 1, 0);
    cboOperator = new QComboBox(this);
    cboOperator->addItems({QStringLiteral("="), QStringLiteral("<>"), QStringLiteral(">"), QStringLiteral(">="),
                           QStringLiteral("<"), QStringLiteral("<="), QStringLiteral("$")});
    grid->addWidget(cboOperator, 1, 1);
    eValue = new QLineEdit(this);
    grid->addWidget(eValue, 1, 2, 1, 2);
    rbAnd = new QRadioButton(QStringLiteral("Og"), this);
    rbOr = new QRadioButton(QStringLiteral("Eller"), this);
    // AND is the default joiner.
    rbAnd->setChecked(true);
    grid->addWidget(rbAnd, 2, 1);
    grid->addWidget(rbOr, 2, 2);
    bAdd = new QPushButton(QStringLiteral("&Legg til"), this);
    grid->addWidget(bAdd, 2, 3);
    mExpression = new QPlainTextEdit(this);
    grid->addWidget(new QLabel(QStringLiteral("Uttrykk:"), this), 3, 0);
    grid->addWidget(mExpression, 3, 1, 1, 3);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Avbryt"));
    grid->addWidget(buttons, 4, 0, 1, 4);
    connect(bAdd, &QPushButton::clicked, this, [this] { AddCondition(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(460, 260);
}

// Builds the condition from the current choices and appends it to the expression box.
bool TFilterDialog::AddCondition()
{
    const int i = cboField->currentIndex();
    // No field chosen (an empty combo) adds nothing.
    if (i < 0) return false;
    const QString c = FilterDialogCondition(cboField->currentData().toString(), types_[i], cboOperator->currentText(),
                                            eValue->text());
    if (c.isEmpty()) return false;
    const QString now = mExpression->toPlainText().trimmed();
    // The first condition stands alone; later ones are joined by the joiner checked at the time,
    // e.g. "A = 1" then OR with "B > 2" gives "A = 1 .OR. B > 2".
    mExpression->setPlainText(now.isEmpty() ? c : now + (rbOr->isChecked() ? QStringLiteral(" .OR. ") : QStringLiteral(" .AND. ")) + c);
    // The value is cleared only after a condition went in, so a refused value stays for
    // correcting.
    eValue->clear();
    return true;
}

QString TFilterDialog::Expression() const
{
    // simplified() folds the line breaks and runs of spaces a hand edit may leave into single
    // spaces.
    return mExpression->toPlainText().simplified();
}

QString TFilterDialog::Execute(const zv::db::DataSet& dataSet, QWidget* owner)
{
    // The dialog lives on the stack and is gone once the result is read.
    TFilterDialog dlg(dataSet, owner);
    if (dlg.exec() != QDialog::Accepted) return QString();
    return dlg.Expression();
}
