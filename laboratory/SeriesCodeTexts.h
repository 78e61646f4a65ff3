// The texts of the codes a series sample holds (a material code, analysis
// codes), read from the laboratory lookups of the run (TdmLabOppslag) by the
// exact code: a code that is not there gives no text, never the text of a
// neighbouring code.
#pragma once

#include <QString>

struct TAnalysisInfo {
    bool Found = false;
    QString Text;        // TEKST, trimmed
    QString Unit;        // the unit (benevning), trimmed
    QString Format;      // the number format of answers, as stored
    QString Detection;   // the detection limit, as stored
};

TAnalysisInfo AnalysisInfo(const QString& code);
// The material's text (trimmed); empty when there is none.
QString MaterialTextOfCode(const QString& code);

// Makes the answers of the series samples and work lists pass the number
// format of their analysis whatever writes them (see FieldRules): an answer
// the sample window would refuse is refused on post.
void InstallSeriesAnswerRule();
