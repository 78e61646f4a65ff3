#include "uListFilter.h"

#include "db/TableDataSet.h"
#include "xbase/CodePage.h"
#include "xbase/Cursor.h"
#include "xbase/Error.h"
#include "xbase/Expression.h"

#include <optional>
#include <set>

using zv::db::TableDataSet;

namespace {

// A logical result, or a number that is not zero.
bool isTrue(const xb::Value& v)
{
    if (v.isLogical()) return v.logical;
    if (v.isNumber()) return v.num != 0;
    return false;
}

} // namespace

TListFilter::TListFilter(TableDataSet& table) : table_(table) {}

bool TListFilter::CanOptimize(const QString& expression) const
{
    xb::Cursor* cursor = table_.cursor();
    if (!cursor) return false;
    const xb::Schema& schema = cursor->table().schema();
    std::vector<std::string> wanted;
    try {
        wanted = xb::Expression::compile(xb::fromUtf8(expression.toStdString(), table_.codePage()), schema).fieldNames();
    } catch (const xb::Error&) {
        return false;
    }
    if (wanted.empty()) return false;
    std::set<std::string> indexed;
    for (const xb::TagInfo& tag : cursor->tags()) {
        try {
            for (const std::string& f : xb::Expression::compile(tag.keyExpression, schema).fieldNames()) indexed.insert(f);
        } catch (const xb::Error&) {
            // A key the engine cannot read here answers nothing.
        }
    }
    for (const std::string& f : wanted)
        if (!indexed.count(f)) return false;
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
    if (CanOptimize(expr)) {
        if (hooks.beforeFilter) hooks.beforeFilter(expr);
        table_.setQuery(expr);
        return Path::Query;
    }
    // Read once, before any record is visited, so a bad expression fails at once.
    const xb::Expression compiled =
        xb::Expression::compile(xb::fromUtf8(expr.toStdString(), table_.codePage()),
                                           table_.cursor()->table().schema(), table_.cursor()->table().environment());
    const int total = table_.recordCount();
    auto bits = std::make_shared<std::vector<bool>>(size_t(table_.cursor()->table().recordCount()) + 1, false);
    table_.disableControls();
    struct Enable {
        TableDataSet& t;
        ~Enable() { t.enableControls(); }
    } enable{table_};
    table_.first();
    if (hooks.beforeFilter) hooks.beforeFilter(expr);
    int done = 0;
    for (; !table_.eof() && !table_.isEmpty(); table_.next()) {
        bool in = false;
        try {
            in = !hooks.recordMatches ? isTrue(compiled.evaluate(table_.cursor()->record())) : hooks.recordMatches(table_, expr);
        } catch (const std::exception&) {
            in = false;
        }
        const uint32_t r = table_.recNo();
        if (r < bits->size()) (*bits)[r] = in;
        if (++done % 10 == 0 && hooks.progress) hooks.progress(done, total);
    }
    if (hooks.progress) hooks.progress(done, total);
    table_.setRecordFilter(bits);
    hasRecordFilter_ = true;
    table_.first();
    return Path::RecordFilter;
}

bool DefaultRecordMatches(zv::db::DataSet& dataSet, const QString& expression)
{
    auto* table = qobject_cast<TableDataSet*>(&dataSet);
    if (!table) return false;
    const QVariant v = table->evaluate(expression);
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    return v.toDouble() != 0;
}
