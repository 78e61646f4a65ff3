/*
 * Turns the number format of an analysis code into a QLineEdit input mask.
 */
#include "AnswerMask.h"

QString AnswerMask(const QString& numberFormat)
{
    if (numberFormat.trimmed().isEmpty())
        return {};
    // Blanks after the format only pad its field.
    QString mask = numberFormat.trimmed();
    mask.replace(QLatin1Char('!'), QLatin1Char('c')).replace(QLatin1Char('9'), QLatin1Char('0'));
    mask += QStringLiteral(";1; ");
    const qsizetype plus = mask.indexOf(QLatin1Char('+'));
    // Only the first "+" gets a backslash put before it.
    if (plus >= 0)
        mask.insert(plus, QLatin1Char('\\'));
    return mask;
}
