/*
 * Builds the stored-SQL reports' WHERE clause as text plus numbered parameters, and holds the
 * rules that depend on the report number: which record a row opens, how deadline cells are styled,
 * and the HTML export. TReportConditions is filled by Text, Code, Date and Year calls in any
 * order, and Statement then joins the stored SELECT with the clause and hands over the bound
 * values.
 */
#include "RapportRules.h"

#include <QStringList>

void TReportConditions::Begin()
{
    // Called once for each condition, just before its text is appended: the first gets " WHERE ",
    // every later one " AND ".
    text_ += text_.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
}

QString TReportConditions::Parameter(const QVariant& value)
{
    // Names follow the count of values so far, so they stay unique within one object: the third
    // value bound becomes ":p3".
    const QString name = QStringLiteral("p") + QString::number(values_.size() + 1);
    values_.emplace_back(name, value);
    return QLatin1Char(':') + name;
}

void TReportConditions::Text(const QString& expression, const QString& mode, const QString& entry)
{
    if (entry.isEmpty()) return;
    const QString upper = entry.toUpper();
    QString op = QStringLiteral(" like ");
    QString value;
    // Unknown modes, "Inneh." among them, fall through to contains; for example "bak" with "Begyn"
    // binds "BAK%" under like.
    if (mode == QLatin1String("Begyn"))
        value = upper + QLatin1Char('%');
    else if (mode == QLatin1String("Er lik")) {
        op = QStringLiteral(" = ");
        value = upper;
    } else if (mode == QStringLiteral("End på"))
        value = QLatin1Char('%') + upper;
    else
        value = QLatin1Char('%') + upper + QLatin1Char('%');
    // Begin runs only once the entry is known to add something, so an empty entry leaves no
    // dangling AND.
    Begin();
    text_ += QStringLiteral(" (") + expression + op + Parameter(value) + QStringLiteral(") ");
}

void TReportConditions::Code(const QString& field, const QString& mode, const QString& entry)
{
    const QString code = entry.trimmed();
    if (code.isEmpty()) return;
    // A comma list ignores the mode: "A, B" binds "A" and "B" as two equalities joined by OR
    // inside one parenthesis.
    if (code.contains(QLatin1Char(','))) {
        QStringList alternatives;
        for (const QString& item : code.split(QLatin1Char(',')))
            alternatives << QStringLiteral(" (") + field + QStringLiteral(" = ") + Parameter(item.trimmed())
                                + QStringLiteral(") ");
        Begin();
        text_ += QStringLiteral(" (") + alternatives.join(QStringLiteral("OR ")) + QStringLiteral(") ");
        return;
    }
    Begin();
    if (mode == QLatin1String("Begyn"))
        text_ += QStringLiteral(" (") + field + QStringLiteral(" like ") + Parameter(code + QLatin1Char('%'))
                 + QStringLiteral(") ");
    else
        text_ += QStringLiteral(" (") + field + QStringLiteral(" = ") + Parameter(code) + QStringLiteral(") ");
}

void TReportConditions::Date(const QString& field, const QString& mode, const QString& toMode, const QDate& first,
                             const QDate& second)
{
    Q_UNUSED(toMode);
    if (!first.isValid()) return;
    Begin();
    // Without a valid second date, or in any mode but "Fra", the condition is equality with the
    // first date.
    if (mode == QLatin1String("Fra") && second.isValid()) {
        // "Til" and "Til/med" both end on the second date: the dates are
        // whole days, so the range holds its last day and nothing after it.
        const QString from = Parameter(first);
        const QString to = Parameter(second);
        text_ += QStringLiteral(" (") + field + QStringLiteral(" BETWEEN ") + from + QStringLiteral(" AND ") + to
                 + QStringLiteral(") ");
        return;
    }
    text_ += QStringLiteral(" (") + field + QStringLiteral(" = ") + Parameter(first) + QStringLiteral(") ");
}

void TReportConditions::Year(int year)
{
    Begin();
    // Only the last two digits are bound, zero-padded: 2026 binds "26" and 2005 binds "05".
    text_ += QStringLiteral(" (NMK01.AAR = ") + Parameter(QString::number(year % 100).rightJustified(2, QLatin1Char('0')))
             + QStringLiteral(") ");
}

TSqlStatement TReportConditions::Statement(const QString& storedSql) const
{
    TSqlStatement s;
    s.Lines << storedSql.trimmed() + text_;
    s.Parameters = values_;
    return s;
}

int ReportNumber(const QString& sqlId)
{
    bool ok = false;
    // Leading blanks of the padded SQLID are trimmed before parsing; text that is not a number
    // gives 0, which selects no rules.
    const int n = sqlId.trimmed().toInt(&ok);
    return ok ? n : 0;
}

std::optional<THistoryTarget> ReportRowTarget(int number, const std::function<QString(const QString&)>& column, int year)
{
    switch (number) {
    case 1: return THistoryTarget{QStringLiteral("Adressat"), column(QStringLiteral("virid")), QStringLiteral("Virid")};
    case 2:
    case 3: return THistoryTarget{QStringLiteral("Tilsyn"), column(QStringLiteral("tsnid")), QStringLiteral("NMKMHT")};
    case 4:
        return THistoryTarget{QStringLiteral("Arkiv"),
                              (QString::number(year) + column(QStringLiteral("jrnlnr")).mid(3, 7)).trimmed(),
                              QStringLiteral("NMK011")};
    // Report 5 leaves the target to HistoryRowTarget with the row's id.
    case 5: return HistoryRowTarget(column(QStringLiteral("id")));
    default: return std::nullopt;
    }
}

TReportCellStyle ReportCellStyle(int number, const QString& field, const std::function<QVariant(const QString&)>& value,
                                 const QDate& today)
{
    const QString name = field.toLower();
    // A null value, or one that converts to no valid date, counts as empty.
    auto empty = [&](const QString& f) {
        const QVariant v = value(f);
        return v.isNull() || !v.toDate().isValid();
    };
    TReportCellStyle style;
    if (number == 3) {
        if (name == QLatin1String("fr_utbedr") || name == QLatin1String("fr_uttal")) {
            if (empty(name))
                style.hidden = true;
            else if (value(name).toDate() <= today && empty(QStringLiteral("resultat"))) {
                style.foreground = QColor(128, 0, 0);
                style.background = QColor(255, 255, 183);
            }
        } else if (name == QLatin1String("resultat") && empty(name)) {
            style.hidden = true;
        }
    } else if (number == 4 && name == QLatin1String("frist") && empty(name)) {
        style.hidden = true;
    }
    return style;
}

QString ReportHtmlTable(const QString& caption, const QStringList& titles, const QList<QStringList>& rows)
{
    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"><title>") + caption.toHtmlEscaped()
                   + QStringLiteral("</title></head><body>\n<table align=\"left\" bgcolor=\"White\" border=\"1\" "
                                    "cellspacing=\"0\" cellpadding=\"0\">\n<caption align=\"top\">")
                   + caption.toHtmlEscaped() + QStringLiteral("</caption>\n<tr>");
    for (const QString& t : titles) html += QStringLiteral("<th>") + t.toHtmlEscaped() + QStringLiteral("</th>");
    html += QStringLiteral("</tr>\n");
    for (const QStringList& row : rows) {
        html += QStringLiteral("<tr>");
        for (const QString& cell : row) html += QStringLiteral("<td>") + cell.toHtmlEscaped() + QStringLiteral("</td>");
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</table>\n</body></html>\n");
    return html;
}
