// Whether a laboratory series is answered: every analysis code of its sample
// rows has an answer. The series window asks it before a series may be
// marked answered, and the transfer of answered series asks it again before
// it sends the reply letter, so both decide by this one rule.
//
// An answer counts when it holds something besides blanks, except a lone "+"
// that does not stand first: that is the empty mask of a mantissa-exponent
// answer ("  +  ", nothing typed around the "+"), while "+" first is the
// answer "detected".
#pragma once

#include <QString>

#include <array>
#include <vector>

// The analysis fields of a sample row: AN11..AN25 with their answers SV11..SV25.
inline constexpr int kFirstAnalysisField = 11;
inline constexpr int kLastAnalysisField = 25;
inline constexpr int kAnalysisSlots = kLastAnalysisField - kFirstAnalysisField + 1;

QString AnalysisFieldName(int slot);   // "AN11" for slot 0
QString AnswerFieldName(int slot);     // "SV11" for slot 0

// One sample row's analysis codes and answers, as stored.
struct TSampleAnswers {
    std::array<QString, kAnalysisSlots> Codes;
    std::array<QString, kAnalysisSlots> Answers;
};

bool AnswerGiven(const QString& answer);
// Every analysis code of the row that is not blank has its answer.
bool SampleAnswered(const TSampleAnswers& row);
// Every row answered; a series without sample rows has nothing unanswered.
bool SeriesAnswered(const std::vector<TSampleAnswers>& rows);
