#include "SeriesNumbering.h"

namespace {

constexpr int kLastPlainNumber = 9999;
constexpr int kLastLetterNumber = 999;

void Fail(TSeriesNumberError* error, const QString& text)
{
    if (error)
        error->Text = text;
}

bool TwoDigits(const QString& paar)
{
    return paar.size() == 2 && paar.at(0).isDigit() && paar.at(1).isDigit();
}

} // namespace

int SeriesFullYear(const QString& paar)
{
    if (!TwoDigits(paar))
        return 0;
    return (paar > QLatin1String("70") ? 1900 : 2000) + paar.toInt();
}

QString SeriesYearKey(const QString& paar)
{
    return (paar > QLatin1String("70") ? QStringLiteral("19") : QStringLiteral("20")) + paar;
}

QString SeriesOrderKey(const QString& paar, const QString& jrnlnr)
{
    return SeriesYearKey(paar) + jrnlnr;
}

QString SeriesLabel(const QString& paar, const QString& jrnlnr)
{
    return paar + QLatin1Char('/') + jrnlnr.trimmed();
}

std::optional<TSeriesNumber> NextSeriesNumber(const QString& lastPaar, const QString& lastJrnlNr, int currentYear,
                                              TSeriesNumberError* error)
{
    const QString last = lastJrnlNr.leftJustified(4, QLatin1Char(' '), true);
    if (SeriesFullYear(lastPaar) < currentYear || lastJrnlNr.trimmed().isEmpty()) {
        TSeriesNumber first;
        first.Paar = QString::number(currentYear % 100).rightJustified(2, QLatin1Char('0'));
        first.JrnlNr = QStringLiteral("   1");
        first.NewYear = true;
        return first;
    }
    TSeriesNumber next;
    next.Paar = lastPaar;
    const QString unreadable = QStringLiteral("Kan ikke lese det siste serienummeret ") + SeriesLabel(lastPaar, last)
                               + QStringLiteral(", og kan ikke gi serien et nummer.");
    // A number: a digit or a blank first, as the numbers up to 9999 are.
    if (last.at(0).unicode() <= 64) {
        bool ok = false;
        const int number = last.trimmed().toInt(&ok);
        if (!ok || number < 0 || number > kLastPlainNumber) {
            Fail(error, unreadable);
            return std::nullopt;
        }
        next.JrnlNr = number == kLastPlainNumber ? QStringLiteral("A001") : QString::number(number + 1).rightJustified(4);
        return next;
    }
    // A letter and three digits.
    bool ok = false;
    const int number = last.mid(1).toInt(&ok);
    const QChar letter = last.at(0);
    if (!ok || last.mid(1).size() != 3 || !last.mid(1).at(0).isDigit() || letter < QLatin1Char('A')
        || letter > QLatin1Char('Z')) {
        Fail(error, unreadable);
        return std::nullopt;
    }
    if (number < kLastLetterNumber) {
        next.JrnlNr = letter + QString::number(number + 1).rightJustified(3, QLatin1Char('0'));
        return next;
    }
    if (letter == QLatin1Char('Z')) {
        Fail(error, QStringLiteral("Alle serienumrene for ") + QString::number(SeriesFullYear(lastPaar))
                        + QStringLiteral(" er brukt (siste er Z999)."));
        return std::nullopt;
    }
    next.JrnlNr = QChar(letter.unicode() + 1) + QStringLiteral("001");
    return next;
}
