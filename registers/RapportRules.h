// The rules of the stored-SQL reports ("Rapporter MHV") without the window:
// the conditions the search panels add to a report's stored SELECT, which
// record a result row opens, and the colours of the deadline columns.
//
// What the user types never becomes statement text: every condition names a
// parameter (":p1", ":p2", ...) and the typed value goes to the query bound
// to it.
#pragma once

#include "core/zvDmLookup.h"
#include "framework/zvHistor.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

// The search panels' conditions, joined in the order they are added; the
// first begins with " WHERE ", the others with " AND ". An empty entry adds
// nothing.
class TReportConditions {
public:
    // A text field, on the upper-cased entry: mode "Inneh." (contains),
    // "Begyn" (begins), "Er lik" (equals) or "End på" (ends with).
    void Text(const QString& expression, const QString& mode, const QString& entry);
    // A code field, on the trimmed entry as typed: "Er lik" or "Begyn"; an
    // entry with commas is a list of codes, any of which matches, whatever
    // the mode.
    void Code(const QString& field, const QString& mode, const QString& entry);
    // A date field: "Er lik" the first date; "Fra" from the first date to the
    // second, with "Til" or "Til/med" (the last day included, no more).
    void Date(const QString& field, const QString& mode, const QString& toMode, const QDate& first,
              const QDate& second);
    // The two-digit journal year of the archive cards.
    void Year(int year);

    bool IsEmpty() const { return text_.isEmpty(); }
    // The stored SELECT (trimmed) followed by the conditions, with their values.
    TSqlStatement Statement(const QString& storedSql) const;

private:
    void Begin();
    QString Parameter(const QVariant& value);

    QString text_;
    std::vector<std::pair<QString, QVariant>> values_;
};

// A report's SQLID ("      3") as the number that chooses its rules; 0 for
// none.
int ReportNumber(const QString& sqlId);

// The record a result row of report `number` opens; nothing for reports that
// open none. `column` gives the row's value of a result column by name (empty
// when there is no such column); `year` is the year chosen in "År:".
std::optional<THistoryTarget> ReportRowTarget(int number, const std::function<QString(const QString&)>& column,
                                              int year);

// How a result cell is drawn: invalid colours keep the grid's own.
struct TReportCellStyle {
    QColor foreground;
    QColor background;
    // Drawn in the background colour: an empty date says nothing.
    bool hidden = false;
};
// `value` gives the row's typed values by result column.
TReportCellStyle ReportCellStyle(int number, const QString& field, const std::function<QVariant(const QString&)>& value,
                                 const QDate& today);

// The result as an HTML page: the report's name as caption above a table
// with a title row and every row; every value is escaped.
QString ReportHtmlTable(const QString& caption, const QStringList& titles, const QList<QStringList>& rows);
