#include "WorkListRules.h"

#include <QRegularExpression>

bool MaterialMatches(const QString& definitionMaterial, const QString& sampleMaterial)
{
    const QString m = definitionMaterial.trimmed();
    switch (m.size()) {
    case 2:
    case 4:
        return sampleMaterial.left(m.size()) == m;
    case 6:
        return sampleMaterial == m;
    default:
        return true;
    }
}

std::optional<QString> SampleAnswer(const std::vector<std::pair<QString, QString>>& analyses, const QString& code)
{
    if (code.trimmed().isEmpty())
        return std::nullopt;
    for (const auto& [an, sv] : analyses)
        if (an == code)
            return sv;
    return std::nullopt;
}

QString WorkListTableName(const QString& kode)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]+$"));
    const QString code = kode.trimmed();
    if (!plain.match(code).hasMatch())
        return {};
    return QStringLiteral("NMKARB") + code.toUpper() + QStringLiteral(".DBF");
}

std::vector<int> WorkListStaleColumns(const std::array<QString, kWorkListColumns>& definitionCodes,
                                      const std::vector<std::array<QString, kWorkListColumns>>& rowCodes)
{
    const auto stored = [](QString code) {
        while (code.endsWith(QLatin1Char(' ')))
            code.chop(1);
        return code;
    };
    std::vector<int> stale;
    for (int n = 0; n < kWorkListColumns; ++n) {
        const QString wanted = stored(definitionCodes[size_t(n)]);
        for (const auto& row : rowCodes) {
            const QString code = stored(row[size_t(n)]);
            if (!code.isEmpty() && code != wanted) {
                stale.push_back(n + 1);
                break;
            }
        }
    }
    return stale;
}

QString WorkListReference(const QString& addresseeName, const QString& sampleReference)
{
    return (addresseeName + QLatin1Char(' ') + sampleReference.trimmed()).trimmed();
}

QString WorkListRowTitle(const QString& jrnlnr, const QString& prvnr, const QString& referanse)
{
    return jrnlnr + QLatin1Char('-') + prvnr + QLatin1Char(' ') + referanse;
}

QString WorkListColumnTitle(const QString& code, const QString& text, const QString& plsu)
{
    return code + QLatin1Char(' ') + text.trimmed() + QLatin1Char(' ') + plsu.left(8).trimmed();
}

TDeviationColour DeviationColour(double d)
{
    if (d > 1 && d < 10)
        return TDeviationColour::Green;
    if (d > 9 && d < 50)
        return TDeviationColour::Yellow;
    if (d > 50)
        return TDeviationColour::Red;
    return TDeviationColour::None;
}

std::pair<int, int> NextResultCell(const std::vector<QStringList>& cells, int column, int row)
{
    const auto open = [&](int c, int r) {
        return c >= 1 && c <= int(cells.size()) && r >= 1 && r <= cells[c - 1].size()
               && cells[c - 1][r - 1] != QLatin1String(kBlockedCell);
    };
    int c = column;
    int r = row + 1;
    while (c <= int(cells.size())) {
        const int rows = c >= 1 ? int(cells[c - 1].size()) : 0;
        for (; r <= rows; ++r)
            if (open(c, r))
                return {c, r};
        ++c;
        r = 1;
    }
    return {column, row};
}
