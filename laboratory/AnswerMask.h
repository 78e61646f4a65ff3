// The edit mask an answer is typed through, made from the number format of
// its analysis code: "9" a digit, "!" any character, other characters stand
// as they are ("99.9" gives "00.0;1; ", "9!9+9" gives "0c0\+0;1; "). The
// literals are stored with the answer and a blank shows where nothing is
// typed yet. An empty format gives no mask.
#pragma once

#include <QString>

QString AnswerMask(const QString& numberFormat);
