/*
 * Pure arithmetic over answer texts: an average of the positive numeric answers, a percent
 * deviation from it, and a test of the gap between two years.
 */
#include "LabTrendRules.h"

#include "labtext/LabResult.h"

#include <cmath>

double HistoryAverage(const QStringList& answers)
{
    double sum = 0;
    int count = 0;
    for (const QString& answer : answers) {
        const std::optional<double> value = LabAnswerNumber(answer);
        if (value && *value > 0) {
            sum += *value;
            ++count;
        }
    }
    return count > 0 && sum > 0 ? sum / count : -1;
}

TTrendResult ResultTrend(const QStringList& history, const QString& answer)
{
    const std::optional<double> value = LabAnswerNumber(answer);
    if (!value)
        return {};
    TTrendResult result;
    result.Average = HistoryAverage(history);
    // Example: an average of 50 and an answer of 60 give |100 - 120| = 20.
    if (result.Average != -1)
        result.Deviation = std::fabs(100.0 - *value * 100.0 / result.Average);
    return result;
}

bool SearchesYearBefore(int sampleYear, int newestSeriesYear)
{
    // A gap of two years gives true; a gap of one year gives false.
    return sampleYear - newestSeriesYear > 1;
}
