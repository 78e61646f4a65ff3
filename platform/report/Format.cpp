/*
 * Turns a QVariant into report text, choosing the form by its type id. Dates and date-times go
 * through the Norwegian locale, logicals through a two-word "yes/no" format, and numbers are built
 * by hand with a decimal comma and non-breaking-space grouping. Any other type falls back to
 * QVariant::toString, and a null value gives empty text.
 */
#include "Format.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

namespace zv::report {

const QLocale& norwegian()
{
    static const QLocale locale(QLocale::NorwegianBokmal, QLocale::Norway);
    return locale;
}

QString formatValue(const QVariant& value, const QString& format, int decimals)
{
    // A null QDate goes on to the date case, where its invalid date also yields empty text.
    if (value.isNull() && value.typeId() != QMetaType::QDate)
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate: {
        const QDate d = value.toDate();
        return d.isValid() ? norwegian().toString(d, format.isEmpty() ? QStringLiteral("dd.MM.yyyy") : format)
                           : QString();
    }
    case QMetaType::QDateTime:
        return norwegian().toString(value.toDateTime(), format.isEmpty() ? QStringLiteral("dd.MM.yyyy HH:mm") : format);
    case QMetaType::Bool: {
        // A format without '/' leaves no second word, so false prints as empty text.
        const QStringList words = (format.isEmpty() ? QStringLiteral("Ja/Nei") : format).split(QLatin1Char('/'));
        return value.toBool() ? words.value(0) : words.value(1);
    }
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Float: {
        const double d = value.toDouble();
        int places = decimals;
        bool group = false;
        if (!format.isEmpty()) {
            // The decimal mark is the last '.' or ','. Places are the characters after it, and
            // grouping is on when the part before it holds a space, comma or dot. Example: "#
            // ##0,00" gives 2 places with grouping, "0.00" gives 2 without, and "0" gives 0
            // places. A non-empty format always overrides `decimals`.
            const qsizetype mark = std::max(format.lastIndexOf(QLatin1Char('.')), format.lastIndexOf(QLatin1Char(',')));
            const QString integral = mark >= 0 ? format.left(mark) : format;
            places = mark >= 0 ? int(format.size() - mark - 1) : 0;
            group = integral.contains(QLatin1Char(' ')) || integral.contains(QLatin1Char(',')) ||
                    integral.contains(QLatin1Char('.'));
        }
        // The absolute value is formatted with '.', then split so the fraction can take a comma
        // and the sign can be placed last.
        QString digits = QString::number(std::abs(d), 'f', places);
        QString fraction;
        const qsizetype point = digits.indexOf(QLatin1Char('.'));
        if (point >= 0) {
            fraction = QLatin1Char(',') + digits.mid(point + 1);
            digits.truncate(point);
        }
        // Example: 1234567.5 with "# ##0,00" gives digits "1234567". Spaces go in at 4, then at 1,
        // making "1 234 567" followed by ",50".
        if (group)
            for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
                digits.insert(at, QChar(0x00A0));
        // The sign appears only when a non-zero digit is shown, so -0.004 with two places prints
        // "0,00".
        const bool negative = d < 0 && (digits + fraction).contains(QRegularExpression(QStringLiteral("[1-9]")));
        return (negative ? QStringLiteral("-") : QString()) + digits + fraction;
    }
    default:
        return value.toString();
    }
}

} // namespace zv::report
