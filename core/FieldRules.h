// FieldRules: what the values of the tables' text fields are beyond their
// type in the table dictionary: times of day, amounts, logical boxes and
// answers typed under the number format of their analysis. The map lives
// here beside the dictionary, and every post of every table passes its
// rules, whatever writes the record (a window, a list, a grid cell, a
// dialog, an import, a transfer): a value is stored in its one form or
// refused with a message, never cut or stored as typed.
#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace zv::db {
class TableDataSet;
}

enum class TValueKind {
    Time,     // "hh:mm" from 00:00 to 23:59
    Amount,   // kroner with two decimals and a decimal comma ("1234,50")
    Logical,  // a box: its ticked value or its unticked one
    Answer,   // an answer under the number format of its analysis
    OrgNumber,  // an organisation number: nine digits
};

struct TFieldRule {
    const char* Table;   // the dictionary's table name ("NMK21" covers the NMK21yy family)
    const char* Field;
    TValueKind Kind;
    // Logical boxes: the stored pair, and what a new record stores when the
    // box was never touched.
    const char* Yes = "";
    const char* No = "";
    const char* Untouched = "";
    // Answers: the field holding the analysis code the answer belongs to.
    const char* CodeField = "";
};

// Every rule, in table order.
const std::vector<TFieldRule>& FieldRuleMap();
// The rules of a table file (a name or path), through the dictionary's
// families; empty for a table without rules.
std::vector<const TFieldRule*> FieldRulesOf(std::string_view tableFileName);

// A value in its stored form, or why it is refused.
struct TRuledValue {
    std::optional<QString> Stored;
    QString Refusal;  // the message when Stored is empty
};
// The stored form of `typed` under `rule` in a field `width` characters wide
// labelled `label`. An empty value stays empty (a box becomes its unticked
// value only on a new record, see ApplyFieldRules).
TRuledValue RuledValue(const TFieldRule& rule, const QString& typed, int width, const QString& label);

// How an answer is stored under the number format of its analysis code: the
// laboratory, which knows the formats, gives it. Nothing (and `refusal`) when
// the answer does not fit the format.
using TAnswerRule = std::function<std::optional<QString>(const QString& analysisCode, const QString& typed,
                                                         int width, QString& refusal)>;
void SetAnswerRule(TAnswerRule rule);

// Applies the rules to the record being posted: every field set in this
// edit or insert is stored in its form, a box left untouched on a new
// record stores its unticked value; throws zv::db::ValueError naming the
// field and what it takes.
void ApplyFieldRules(zv::db::TableDataSet& table, bool inserting);

// Makes every table of the process pass the rules on post (once).
void InstallFieldRules();
