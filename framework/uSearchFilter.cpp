/*
 * Turns the rows of a search panel into one xBase filter string. SearchCondition picks the text,
 * year or date builder by the row's kind and gives an empty string for a hidden, nameless or empty
 * row; SearchExpression drops the empty ones and joins the rest with AND behind the base filter.
 * Typed text reaches the filter only through QuoteLiteral, and operators only from
 * SearchOperators, with anything else read as "=".
 */
#include "uSearchFilter.h"

#include "db/Field.h"
#include "db/TableText.h"

#include <QRegularExpression>

namespace {

const QChar kDq = QLatin1Char('"');

// A date as the engine's CTOD reads it, never with a two-digit year.
QString dateLiteral(const QDate& d)
{
    // For example, 5 March 2024 becomes CTOD("05.03.2024").
    return QStringLiteral("CTOD(") + kDq + d.toString(QStringLiteral("dd.MM.yyyy")) + kDq + QLatin1Char(')');
}

// "$" (contained in) has no meaning for a single date or number: it asks for equality.
QString valueOperator(const QString& op)
{
    return op == QLatin1String("$") || !SearchOperators().contains(op) ? QStringLiteral("=") : op;
}

QString numberText(double v)
{
    // Ten fixed decimals, then trailing zeros and a bare point are cut: 12.5 gives "12.5000000000"
    // and then "12.5", and 3 gives "3".
    return QString::number(v, 'f', 10).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

QString textCondition(const TSearchRow& row)
{
    const QString text = row.text.trimmed().toUpper();
    const QString& f = row.fieldName;
    if (row.numeric) {
        // For a number field "$" tests whether the quoted text occurs in the number's text,
        // STR(field).
        if (row.op == QLatin1String("$"))
            return QStringLiteral("(") + QuoteLiteral(text) + QStringLiteral(" $STR(") + f + QStringLiteral("))");
        double v = 0;
        // Text that parseNumber reads is written as a plain number; other text stays quoted and is
        // left to VAL.
        const QString value = zv::db::parseNumber(text, v) ? numberText(v)
                                                           : QStringLiteral("VAL(") + QuoteLiteral(text) + QLatin1Char(')');
        return QStringLiteral("(") + f + QLatin1Char(' ') + valueOperator(row.op) + QLatin1Char(' ') + value + QLatin1Char(')');
    }
    if (row.op == QLatin1String("$"))
        return QStringLiteral("(") + QuoteLiteral(text) + QStringLiteral(" $Upper(") + f + QStringLiteral("))");
    // The entry is upper-cased above and the field wrapped in Upper, so letter case never decides
    // a match.
    return QStringLiteral(" (Upper(") + f + QStringLiteral(") ") + valueOperator(row.op) + QLatin1Char(' ')
           + QuoteLiteral(text) + QStringLiteral(" )");
}

QString yearCondition(const TSearchRow& row)
{
    const QString& f = row.fieldName;
    // A width under 4 means the field holds two-digit years, so 2024 is compared as "24" and 2005
    // as "05".
    const bool fourDigits = row.fieldWidth >= 4;
    auto value = [&](int y) {
        if (row.numeric) return QString::number(y);
        return kDq + QStringLiteral("%1").arg(y, fourDigits ? 4 : 2, 10, QLatin1Char('0')) + kDq;
    };
    const int year = fourDigits ? row.year : row.year % 100;
    const QString op = row.numeric ? valueOperator(row.op) : (SearchOperators().contains(row.op) ? row.op : QStringLiteral("="));
    // Four-digit fields, and any operator other than > and <, need only one comparison.
    if (fourDigits || (op != QLatin1String(">") && op != QLatin1String("<")))
        return QStringLiteral("(") + f + QLatin1Char(' ') + op + QLatin1Char(' ') + value(year) + QLatin1Char(')');
    // A two-digit year above 70 lies in the 1900s, the others in the 2000s.
    const bool before2000 = row.year < 2000;
    // Two-digit years wrap at 70, so ordering needs a second test against "70". For 1985 with ">"
    // (greater and before2000 both true) the result is ((F >  "85") OR (F < "70")); for 2010 with
    // ">" it is ((F >  "10") AND (F < "70")).
    const bool greater = op == QLatin1String(">");
    const QString join = (greater == before2000) ? QStringLiteral(") OR ") : QStringLiteral(") AND ");
    const QString otherOp = greater ? QStringLiteral(" < ") : QStringLiteral(" > ");
    return QStringLiteral("((") + f + QLatin1Char(' ') + op + QStringLiteral("  ") + value(year) + join
           + QStringLiteral("(") + f + otherOp + QLatin1Char(' ') + value(70) + QStringLiteral("))");
}

QString dateConditions(const TSearchRow& row)
{
    QString out;
    const QString& f = row.fieldName;
    // An invalid date is an empty entry and adds nothing; the "from" date takes the row's operator
    // and the "to" date always <=, so both filled give a range with its end included.
    if (row.from.isValid())
        out = QStringLiteral("(") + f + QLatin1Char(' ') + valueOperator(row.op) + QLatin1Char(' ') + dateLiteral(row.from)
              + QLatin1Char(')');
    if (row.to.isValid()) {
        if (!out.isEmpty()) out += QStringLiteral(" AND ");
        out += QStringLiteral("(") + f + QStringLiteral(" <= ") + dateLiteral(row.to) + QLatin1Char(')');
    }
    return out;
}

} // namespace

const QStringList& SearchOperators()
{
    static const QStringList ops{QStringLiteral(">"), QStringLiteral("<"), QStringLiteral("<>"), QStringLiteral("="),
                                 QStringLiteral("$")};
    return ops;
}

QString QuoteLiteral(const QString& text)
{
    return zv::db::quoteLiteral(text);
}

QString SearchCondition(const TSearchRow& row)
{
    // Hidden rows and rows without a field name add nothing, nor does a text row with blank text
    // or a year row with year 0.
    if (!row.visible || row.fieldName.trimmed().isEmpty()) return QString();
    switch (row.kind) {
    case TSearchRowKind::Text:
        return row.text.trimmed().isEmpty() ? QString() : textCondition(row);
    case TSearchRowKind::Year:
        return row.year <= 0 ? QString() : yearCondition(row);
    case TSearchRowKind::Date:
        return dateConditions(row);
    }
    return QString();
}

QString SearchExpression(const QString& baseFilter, const QVector<TSearchRow>& rows)
{
    QStringList conditions;
    for (const TSearchRow& row : rows) {
        const QString c = SearchCondition(row);
        if (!c.isEmpty()) conditions << c;
    }
    // With no conditions the base filter is returned alone, trimmed, and possibly empty.
    if (conditions.isEmpty()) return baseFilter.trimmed();
    const QString joined = conditions.join(QStringLiteral(" AND "));
    if (baseFilter.trimmed().isEmpty()) return joined;
    return QStringLiteral("(") + baseFilter.trimmed() + QStringLiteral(") AND ") + joined;
}

QString WithBaseFilter(const QString& baseFilter, const QString& expression)
{
    const QString base = baseFilter.trimmed();
    const QString expr = expression.trimmed();
    if (base.isEmpty()) return expr;
    if (expr.isEmpty()) return base;
    return QStringLiteral("(") + base + QStringLiteral(") AND (") + expr + QLatin1Char(')');
}

QString BaseScopeValueOf(const QString& baseFilter)
{
    // Only the first pair counts: NR = '12' .AND. X = '3' gives 12; an unclosed quote gives the
    // rest of the text.
    const qsizetype open = baseFilter.indexOf(QLatin1Char('\''));
    if (open < 0) return QString();
    const qsizetype close = baseFilter.indexOf(QLatin1Char('\''), open + 1);
    if (close < 0) return baseFilter.mid(open + 1);
    return baseFilter.mid(open + 1, close - open - 1);
}
