/*
 * Puts a filter expression in force on a list's table in one of two ways: as the engine's query
 * when every field it reads belongs to some index key, or as a record filter that tests records
 * one by one with the hooks. Apply always calls Release first, so the old query and record filter
 * are gone before the new expression is read. hasRecordFilter_ records whether Release must drop a
 * record filter. DefaultRecordMatches is the engine's own test, which a list can pass as
 * recordMatches.
 */
#include "uListFilter.h"

#include "core/uTraceList.h"
#include "db/TableDataSet.h"

#include <QSet>

using zv::db::TableDataSet;

TListFilter::TListFilter(TableDataSet& table) : table_(table) {}

bool TListFilter::CanOptimize(const QString& expression) const
{
    // An inactive table has no indexes to consult, so the expression goes the record-filter way.
    if (!table_.active()) return false;
    QStringList wanted;
    try {
        wanted = table_.expressionFields(expression);
    } catch (const std::exception&) {
        // Not an expression the indexes answer; Apply reads it again and
        // reports what is wrong with it.
        return false;
    }
    // An expression that reads no fields has nothing an index could answer.
    if (wanted.isEmpty()) return false;
    QSet<QString> indexed;
    for (const QString& tag : table_.tagNames()) {
        try {
            // A tag whose key expression cannot be read is traced and skipped, and the fields of
            // the other tags still count.
            for (const QString& f : table_.expressionFields(table_.keyExpression(tag))) indexed.insert(f);
        } catch (const std::exception& e) {
            TraceFailure(QStringLiteral("Indeksnøkkel ") + tag + QStringLiteral(" i ") + table_.tableName(), e);
        }
    }
    // The fields need not all come from one tag. "NAVN='A' .AND. POSTNR='1'" passes when NAVN is
    // in one tag's key and POSTNR in another's.
    for (const QString& f : wanted)
        if (!indexed.contains(f)) return false;
    return true;
}

void TListFilter::Release()
{
    if (hasRecordFilter_ && table_.active()) table_.setRecordFilter(nullptr);
    hasRecordFilter_ = false;
    table_.setQuery(QString());
}

TListFilter::Path TListFilter::Apply(const QString& expression, const TFilterHooks& hooks)
{
    Release();
    const QString expr = expression.trimmed();
    if (expr.isEmpty()) return Path::Cleared;
    // An expression claimed by testsItself skips CanOptimize entirely and is always filtered
    // record by record.
    const bool ownTest = hooks.testsItself && hooks.testsItself(expr);
    if (!ownTest && CanOptimize(expr)) {
        if (hooks.beforeFilter) hooks.beforeFilter(expr);
        table_.setQuery(expr);
        return Path::Query;
    }
    // Read first, so a bad expression fails before anything else happens.
    table_.expressionFields(expr);
    if (hooks.beforeFilter) hooks.beforeFilter(expr);
    zv::db::ExpressionFilter how;
    // The hook's test is set only when testsItself claimed the expression or the server does not
    // hold the table; otherwise how.test stays unset.
    if (hooks.recordMatches && (ownTest || !table_.heldByServer()))
        how.test = [&](TableDataSet& t) { return hooks.recordMatches(t, expr); };
    how.failed = [&](const std::exception& e) {
        TraceFailure(QStringLiteral("Filter ") + expr + QStringLiteral(" på post ") + QString::number(table_.recNo()), e);
    };
    how.progress = hooks.progress;
    table_.filterByExpression(expr, how);
    hasRecordFilter_ = true;
    return Path::RecordFilter;
}

bool DefaultRecordMatches(zv::db::DataSet& dataSet, const QString& expression)
{
    auto* table = qobject_cast<TableDataSet*>(&dataSet);
    if (!table) return false;
    const QVariant v = table->evaluate(expression);
    // A logical result is taken as it is. Any other value matches when it is nonzero as a number:
    // 3 matches, 0 does not.
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    return v.toDouble() != 0;
}
