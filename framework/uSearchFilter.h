// The filter text of a list's search panel: one search row per grid column
// becomes one condition, and the conditions are joined with AND onto the
// list's base filter. Typed text always enters the expression as a string
// literal that the text itself cannot end, so a search never changes the
// shape of the filter. Year rows compare in the width of their field (two
// or four characters); dates are written with four-digit years.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

enum class TSearchRowKind { Text, Date, Year };

// What one row of the search panel holds when the search runs.
struct TSearchRow {
    QString fieldName;
    TSearchRowKind kind = TSearchRowKind::Text;
    QString op = QStringLiteral("=");   // ">", "<", "<>", "=" or "$"
    QString text;                       // text rows: as typed
    QDate from;                         // date rows: "from" date (invalid = empty)
    QDate to;                           // date rows: "to" date, included
    int year = 0;                       // year rows: the chosen year, 0 = none
    int fieldWidth = 0;                 // characters (or digits) of the field
    bool numeric = false;               // the field holds numbers
    bool visible = true;                // calculated and lookup columns have no visible row
};

// The operators offered, in the order of the operator list.
const QStringList& SearchOperators();

// `text` as an xBase string literal that cannot be ended early by any
// character it holds.
QString QuoteLiteral(const QString& text);

// The condition of one row; "" when the row is empty.
QString SearchCondition(const TSearchRow& row);

// The search panel's whole expression: the base filter, then every row's
// condition, joined with " AND ". The base filter is kept in parentheses
// so that an OR inside it cannot let rows outside it through.
QString SearchExpression(const QString& baseFilter, const QVector<TSearchRow>& rows);

// `expression` restricted to the rows the base filter lets through (for
// saved and advanced queries); `expression` alone when there is no base.
QString WithBaseFilter(const QString& baseFilter, const QString& expression);

// The text between the first pair of single quotes of a filter ("" when it
// has none): the key value a list's base filter scopes its tree to.
QString BaseScopeValueOf(const QString& baseFilter);
