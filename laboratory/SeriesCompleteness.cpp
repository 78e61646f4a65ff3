#include "SeriesCompleteness.h"

#include <algorithm>

QString AnalysisFieldName(int slot)
{
    return QStringLiteral("AN") + QString::number(kFirstAnalysisField + slot);
}

QString AnswerFieldName(int slot)
{
    return QStringLiteral("SV") + QString::number(kFirstAnalysisField + slot);
}

bool AnswerGiven(const QString& answer)
{
    const QString trimmed = answer.trimmed();
    if (trimmed.isEmpty())
        return false;
    return !(trimmed == QLatin1String("+") && !answer.startsWith(QLatin1Char('+')));
}

bool SampleAnswered(const TSampleAnswers& row)
{
    for (int i = 0; i < kAnalysisSlots; ++i)
        if (!row.Codes[size_t(i)].trimmed().isEmpty() && !AnswerGiven(row.Answers[size_t(i)]))
            return false;
    return true;
}

bool SeriesAnswered(const std::vector<TSampleAnswers>& rows)
{
    return std::all_of(rows.begin(), rows.end(), [](const TSampleAnswers& row) { return SampleAnswered(row); });
}
