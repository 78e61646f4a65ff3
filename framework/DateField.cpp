#include "DateField.h"

#include <QKeyEvent>
#include <QLineEdit>

TDateField::TDateField(QWidget* parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    setCalendarPopup(true);
}

void TDateField::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    const bool plain = !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    const bool digit = plain && text.size() == 1 && text.at(0).isDigit();
    const bool separator = plain && text.size() == 1 && !text.at(0).isLetterOrNumber() && text.at(0).isPrint()
                           && !text.at(0).isSpace();
    if (separator && movedOn_) {
        movedOn_ = false;
        event->accept();
        return;
    }
    const Section before = currentSection();
    if (digit && !isReadOnly() && !lineEdit()->hasSelectedText() && before != NoSection) {
        // A part that holds all its digits has no room for another: the
        // digit starts it anew. A part being typed takes it beside the others.
        const int digits = before == YearSection ? 4 : 2;
        if (sectionText(before).size() >= digits) setSelectedSection(before);
    }
    QDateEdit::keyPressEvent(event);
    movedOn_ = digit && currentSection() != before;
}

void TDateField::focusOutEvent(QFocusEvent* event)
{
    movedOn_ = false;
    QDateEdit::focusOutEvent(event);
}
