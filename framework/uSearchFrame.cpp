/*
 * Builds one search row with every entry widget placed at the same left edge and shows only the
 * one that fits the field. SetupFor reads the field's type, name, size and mask, picks the date,
 * year or text entry, clears the row and hides the whole row for non-data fields; Row then reads
 * the shown entry back into a TSearchRow for the filter code. SetupFor must run before Row gives a
 * useful result, since the row starts as a text row with no field name, which yields no condition.
 */
#include "uSearchFrame.h"

#include "VlxEdit.h"

#include "db/EditMask.h"
#include "db/Field.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>

namespace {

// Where every entry starts, just right of the caption (0 to 100) and the operator (102 to 147).
constexpr int kEntryLeft = 150;
constexpr int kDateWidth = 82;
constexpr int kTilMedWidth = 72;

} // namespace

TSearchFrame::TSearchFrame(QWidget* parent, int currentYear) : QWidget(parent)
{
    setFixedSize(kWidth, kHeight);
    lblCaption = new QLabel(this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblCaption->setGeometry(0, 0, 100, kHeight);
    cboOperator = new QComboBox(this);
    cboOperator->setObjectName(QStringLiteral("cboOperator"));
    cboOperator->addItems(SearchOperators());
    cboOperator->setCurrentText(QStringLiteral("="));
    cboOperator->setGeometry(102, 0, 45, kHeight);
    eText = new QLineEdit(this);
    eText->setObjectName(QStringLiteral("eText"));
    eText->setGeometry(kEntryLeft, 0, kWidth - kEntryLeft, kHeight);
    // The entry is upper case, as the search compares upper case.
    connect(eText, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int pos = eText->cursorPosition();
        eText->setText(t.toUpper());
        eText->setCursorPosition(pos);
    });
    eDate = new TVlxKalDLG(this);
    eDate->setObjectName(QStringLiteral("eDate"));
    eDate->setPlaceholderText(QStringLiteral("dd.mm.åååå"));
    eDate->setGeometry(kEntryLeft, 0, kDateWidth, kHeight);
    lbTilMed = new QLabel(QStringLiteral("Til og med:"), this);
    lbTilMed->setObjectName(QStringLiteral("lbTilMed"));
    lbTilMed->setGeometry(kEntryLeft + kDateWidth + 4, 0, kTilMedWidth, kHeight);
    eDate2 = new TVlxKalDLG(this);
    eDate2->setObjectName(QStringLiteral("eDate2"));
    eDate2->setPlaceholderText(QStringLiteral("dd.mm.åååå"));
    // The second date fills the rest of the row: 388 - (150 + 82 + 4 + 72) = 80 pixels.
    eDate2->setGeometry(kEntryLeft + kDateWidth + 4 + kTilMedWidth, 0, kWidth - (kEntryLeft + kDateWidth + 4 + kTilMedWidth), kHeight);
    cbYear = new QComboBox(this);
    cbYear->setObjectName(QStringLiteral("cbYear"));
    // For 2024 the list runs from 1974 to 2074, 101 entries.
    const int now = currentYear > 0 ? currentYear : QDate::currentDate().year();
    for (int y = now - 50; y <= now + 50; ++y) cbYear->addItem(QString::number(y));
    // No year is chosen at first; Row reads index -1 as year 0, which adds no condition.
    cbYear->setCurrentIndex(-1);
    cbYear->setGeometry(kEntryLeft, 0, kDateWidth, kHeight);
    for (QWidget* w : {static_cast<QWidget*>(eDate), static_cast<QWidget*>(eDate2), static_cast<QWidget*>(lbTilMed),
                       static_cast<QWidget*>(cbYear)})
        w->hide();
}

void TSearchFrame::SetupFor(const zv::db::Field& field)
{
    fieldName_ = field.name();
    lblCaption->setText(field.displayLabel());
    numeric_ = field.isNumeric();
    width_ = field.size();
    searchable_ = field.isData();
    dateRow_ = field.type() == zv::db::FieldType::Date;
    // Any non-date field whose upper-cased name contains "AAR" becomes a year row, numeric or not.
    yearRow_ = !dateRow_ && field.name().toUpper().contains(QStringLiteral("AAR"));
    const QString mask = zv::db::EditMask::parse(field.editMask()).inputMask();
    // Date and year rows do not use eText, so it gets no mask there.
    eText->setInputMask(dateRow_ || yearRow_ ? QString() : mask);
    eDate->setVisible(dateRow_);
    eDate2->setVisible(dateRow_);
    lbTilMed->setVisible(dateRow_);
    cbYear->setVisible(yearRow_);
    eText->setVisible(!dateRow_ && !yearRow_);
    Clear();
    // Hidden rows are still read by Row, with visible false, so SearchCondition skips them.
    setVisible(searchable_);
}

TSearchRow TSearchFrame::Row(QString* badDate) const
{
    TSearchRow r;
    r.fieldName = fieldName_;
    r.op = cboOperator->currentText();
    r.numeric = numeric_;
    r.fieldWidth = width_;
    r.visible = searchable_;
    if (dateRow_) {
        r.kind = TSearchRowKind::Date;
        const auto read = [&](const QLineEdit* e) {
            const QString t = e->text().trimmed();
            const QDate d = t.isEmpty() ? QDate() : zv::db::parseDate(t);
            // Only the first unreadable date is reported; it comes back invalid, so it adds no
            // condition.
            if (!t.isEmpty() && !d.isValid() && badDate && badDate->isEmpty()) *badDate = t;
            return d;
        };
        r.from = read(eDate);
        r.to = read(eDate2);
    } else if (yearRow_) {
        r.kind = TSearchRowKind::Year;
        // The item text comes from the list filled in the constructor, so it always reads as a
        // year.
        r.year = cbYear->currentIndex() >= 0 ? cbYear->currentText().toInt() : 0;
    } else {
        r.text = eText->text();
    }
    return r;
}

void TSearchFrame::Clear()
{
    eText->clear();
    eDate->clear();
    eDate2->clear();
    cbYear->setCurrentIndex(-1);
    cboOperator->setCurrentText(QStringLiteral("="));
}
