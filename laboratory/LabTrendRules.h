// How a newly typed laboratory result is judged against the history of the
// same analysis: the average of the earlier positive results and the new
// result's deviation from it in percent. Pure rules over answer texts, used
// by TfrmLabTrend and tested with tables of cases.
//
// Answers are read in their numeric form (labtext/LabResult.h): "-", "F",
// "O" and "<x" are 0 and do not count; "+" counts as 1; ">x" as x.
#pragma once

#include <QString>
#include <QStringList>

// The average and the deviation; -1 stands for "none" in both, as the work
// list stores them.
struct TTrendResult {
    double Average = -1;
    double Deviation = -1;
};

// The average of the answers whose numeric form is a number above 0, or -1
// when there is none.
double HistoryAverage(const QStringList& answers);

// The deviation of `answer` from the average of `history`: |100 - new × 100 /
// average|. No average, or an answer without a numeric form, gives -1 for the
// deviation (and for the average in the second case: nothing was judged).
TTrendResult ResultTrend(const QStringList& history, const QString& answer);

// Whether the year table of the year before the sample's is searched too: only
// when the sample's four-digit year lies more than one year after the newest
// series year on file.
bool SearchesYearBefore(int sampleYear, int newestSeriesYear);
