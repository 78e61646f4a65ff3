#include "CasePickerQuery.h"

#include <algorithm>

namespace CasePicker {

QStringList Years(int currentYear)
{
    QStringList years;
    for (int y = 1995; y <= std::max(currentYear, 2007); ++y)
        years << QString::number(y);
    years << AllYears();
    return years;
}

QString AllYears()
{
    return QStringLiteral("Alle");
}

QString DefaultSort()
{
    return QStringLiteral("SAKAAR DESC;SAKNR");
}

QStringList Columns()
{
    return {QStringLiteral("SAKAAR"), QStringLiteral("SAKNR"), QStringLiteral("TITTEL"), QStringLiteral("REGDATO")};
}

TSqlStatement Statement(const QString& year, const QString& title, const QString& sort)
{
    TSqlStatement s;
    s.Lines << QStringLiteral("SELECT SAKNR,TITTEL,REGDATO,SAKAAR, KFelles, KFAG, KTILLEGG FROM NMKSAK WHERE SAKAAR LIKE :aar");
    s.Parameters.push_back({QStringLiteral("aar"), year == AllYears() ? QStringLiteral("%") : year});
    if (!title.trimmed().isEmpty()) {
        s.Lines << QStringLiteral(" AND UPPER(TITTEL) LIKE :tittel");
        s.Parameters.push_back({QStringLiteral("tittel"), QStringLiteral("%") + title.trimmed().toUpper() + QStringLiteral("%")});
    }
    const QString order = Columns().contains(sort.toUpper()) ? sort.toUpper() : DefaultSort();
    s.Lines << QStringLiteral(" ORDER BY ") + QString(order).replace(QLatin1Char(';'), QLatin1Char(','));
    return s;
}

} // namespace CasePicker
