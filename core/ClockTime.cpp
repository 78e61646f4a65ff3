/*
 * Turns a typed time of day into the stored "hh:mm" form, or gives no value when the text is not
 * one.
 */
#include "ClockTime.h"

#include <QRegularExpression>

std::optional<QString> StoredClockTime(const QString& typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return QString();
    static const QRegularExpression separated(QStringLiteral("^(\\d{1,2})[:.](\\d{2})$"));
    static const QRegularExpression digits(QStringLiteral("^(\\d{1,2})(\\d{2})$"));
    QRegularExpressionMatch m = separated.match(text);
    // Without a separator the last two digits are the minutes, so "830" gives "08:30" and "123"
    // gives "01:23".
    if (!m.hasMatch())
        m = digits.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int hours = m.captured(1).toInt();
    const int minutes = m.captured(2).toInt();
    if (hours > 23 || minutes > 59)
        return std::nullopt;
    return QStringLiteral("%1:%2").arg(hours, 2, 10, QLatin1Char('0')).arg(minutes, 2, 10, QLatin1Char('0'));
}
