// The forms of a laboratory answer, as every window, report and letter shows
// or compares it. An answer is the text the laboratory delivers or the user
// types (at most five characters): "+" detected, "-" not detected, "<" or ">"
// followed by a number, "F" too many to count, "O" overgrowth, a number, or a
// mantissa and an exponent joined by "+" ("12+3" is 12 × 10^3).
//
// Guarantees: numbers are read and written with "." as the decimal separator
// whatever the process locale, and no routine here changes any locale or
// separator of the process. Nothing throws.
#pragma once

#include <QString>

#include <optional>

// A count "a+b" written out as a × 10^b without decimals ("5+3" gives
// "5000"). With nothing before the "+" or nothing after it, the first "+" is
// only deleted ("5+" gives "5"); a text without "+" comes back unchanged; a
// mantissa or exponent that is not a number gives the trimmed part before "+".
QString ExpandExponent(const QString& text);

// The display form (numeric false) or the numeric form (numeric true) of an
// answer, decided on the trimmed answer:
//   "+"  "Påvist" / "1"          "-"  "Ikke påvist" / "0"
//   "<x" "<" + x expanded / "0"  ">x" ">" + x expanded / x expanded
//   "F"  "For mange til å telle" / "0"
//   "O"  "Overvekst" / "0"
//   otherwise the answer, with its exponent expanded when it holds "+".
// A blank answer comes back unchanged; a lone "+" after blanks (the empty
// mantissa-exponent mask) gives an empty text.
QString FormatLabResult(const QString& value, bool numeric);

// The number a laboratory text stands for, read with "." as the decimal
// separator (surrounding blanks ignored); nothing for an empty text or one
// that is not a number ("7,5", "<10", "Påvist").
std::optional<double> LabNumber(const QString& text);

// The numeric form of an answer as a number: LabNumber of
// FormatLabResult(answer, true).
std::optional<double> LabAnswerNumber(const QString& answer);

// The number an analysis is compared with its limits in: the numeric form of
// its answer, or, for a row without an answer, that of its result, whose
// display texts read back as their answers do ("Påvist" 1, "Ikke påvist" 0,
// "<x" 0, ">x" x). Nothing when neither stands for a number.
std::optional<double> AnalysisNumber(const QString& answer, const QString& result);

// A decimal comma typed into an answer or a result is stored as a point.
QString TypedLabDecimal(const QString& typed);
