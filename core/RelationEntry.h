// One entry of a table's references (TdmStandard::Relations, the reference
// map of TableRules.h): "TABLE;TAG;EXPRESSION[;CONDITION]". The station's
// data modules and the database server read entries through these, so both
// refuse the same deletes.
#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

struct TRelationEntry {
    QString table;
    QString tag;
    QString expression;
    QString condition;
};

// The entry's parts: the text after each ";" is read up to 30 characters, as
// the tables of other programs were declared. Nothing for an entry that
// names no table, tag or expression.
std::optional<TRelationEntry> ParseRelation(const QString& entry);

// "*EXPR" in place of a tag: the table has no order on what names the
// record, and its rows are read for those whose EXPR gives the key. Empty
// for an entry with a tag.
QString ScannedExpression(const TRelationEntry& r);

// A condition names the checked record's own fields as "&NAME": each is
// replaced by that field's value as a literal the value cannot end.
QString ConditionFor(const QString& condition, const std::function<QVariant(const QString&)>& valueOf);
