#include "LabResult.h"

#include <QLocale>

#include <cmath>

QString ExpandExponent(const QString& text)
{
    const qsizetype plus = text.indexOf(QLatin1Char('+'));
    const QString before = plus < 0 ? QString() : text.left(plus);
    const QString last = text.right(1);
    if (before.isEmpty() || last.isEmpty() || last == QLatin1String("+")) {
        QString rest = text;
        if (plus >= 0)
            rest.remove(plus, 1);
        return rest;
    }
    bool okBase = false, okExp = false;
    const qlonglong base = before.trimmed().toLongLong(&okBase);
    const int exponent = last.toInt(&okExp);
    if (!okBase || !okExp)
        return before.trimmed();
    return QString::number(double(base) * std::pow(10.0, exponent), 'f', 0);
}

QString FormatLabResult(const QString& value, bool numeric)
{
    const QString v = value.trimmed();
    if (v.isEmpty())
        return value;
    if (v.size() == 1 && value.indexOf(QLatin1Char('+')) > 0)
        return {};
    const QString rest = v.mid(1).trimmed();
    switch (v.at(0).unicode()) {
    case '+':
        return numeric ? QStringLiteral("1") : QStringLiteral("Påvist");
    case '-':
        return numeric ? QStringLiteral("0") : QStringLiteral("Ikke påvist");
    case '<':
        return numeric ? QStringLiteral("0") : QStringLiteral("<") + ExpandExponent(rest);
    case '>':
        return numeric ? ExpandExponent(rest) : QStringLiteral(">") + ExpandExponent(rest);
    case 'F':
        return numeric ? QStringLiteral("0") : QStringLiteral("For mange til å telle");
    case 'O':
        return numeric ? QStringLiteral("0") : QStringLiteral("Overvekst");
    default:
        return value.contains(QLatin1Char('+')) ? ExpandExponent(value) : value;
    }
}

std::optional<double> LabNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    // The C locale reads "." and nothing else as the separator, and no
    // group separators, whatever the user's settings are.
    const double number = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<double> LabAnswerNumber(const QString& answer)
{
    return LabNumber(FormatLabResult(answer, true));
}

std::optional<double> AnalysisNumber(const QString& answer, const QString& result)
{
    if (!answer.trimmed().isEmpty())
        return LabAnswerNumber(answer);
    const QString shown = result.trimmed();
    // The display texts of the answers that are words.
    for (const char* code : {"+", "-", "F", "O"})
        if (shown == FormatLabResult(QString::fromLatin1(code), false))
            return LabAnswerNumber(QString::fromLatin1(code));
    return LabAnswerNumber(shown);
}

QString TypedLabDecimal(const QString& typed)
{
    QString stored = typed;
    stored.replace(QLatin1Char(','), QLatin1Char('.'));
    return stored;
}
