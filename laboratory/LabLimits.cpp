#include "LabLimits.h"

namespace {

constexpr int kMaterialWidth = 6;
constexpr int kAnalysisWidth = 4;

QString Fixed(const QString& text, int width)
{
    return text.leftJustified(width, QLatin1Char(' '), true);
}

bool Below(const std::optional<double>& bound, double value)
{
    return bound && value < *bound;
}

bool Above(const std::optional<double>& bound, double value)
{
    return bound && value > *bound;
}

} // namespace

QStringList LimitKeys(const QString& materialCode, const QString& analysisCode)
{
    const QString analysis = Fixed(analysisCode, kAnalysisWidth);
    const QString material = Fixed(materialCode, kMaterialWidth);
    return {material + analysis, Fixed(material.left(4), kMaterialWidth) + analysis,
            Fixed(material.left(2), kMaterialWidth) + analysis, QString(kMaterialWidth, QLatin1Char(' ')) + analysis};
}

QChar LimitMark(const TLimitRow& row, double value)
{
    if (Above(row.HighAcceptable, value) || Below(row.LowAcceptable, value))
        return QLatin1Char('*');
    if (Above(row.HighNormal, value) || Below(row.LowNormal, value))
        return QLatin1Char('!');
    return QLatin1Char(' ');
}

QString LimitNormText(const TLimitRow& row)
{
    const QString guide = row.GuideValue.trimmed();
    return guide.isEmpty() ? row.Norm : row.Norm + QStringLiteral(" (veil.") + guide + QLatin1Char(')');
}

TLimitCheck CheckLimitRows(const QString& materialCode, const QString& analysisCode, const QDate& sampleDate,
                           double value, const TLimitRowsOf& rowsOf)
{
    for (const QString& key : LimitKeys(materialCode, analysisCode)) {
        const std::vector<TLimitRow> rows = rowsOf(key);
        if (rows.empty())
            continue;
        for (const TLimitRow& row : rows) {
            // Rows come newest first: the first one not later than the
            // sample date is the one in force then.
            if (sampleDate.isValid() && row.ValidFrom.isValid() && row.ValidFrom > sampleDate)
                continue;
            return {LimitMark(row, value), LimitNormText(row)};
        }
        return {};
    }
    return {};
}
