#include "SqlDataSet.h"

#include "sql/Connection.h"
#include "sql/Error.h"
#include "xbase/Date.h"

#include <sqlite3.h>

namespace zv::db {

namespace {

SqlQueryWatch* queryWatch = nullptr;
// Rows are read a page at a time: between pages the watch has its say.
constexpr size_t kPageRows = 2000;
// True while the watch has the word: a query started from there (a timer or
// a window reached while the busy window lets events through) would run on
// a connection that is in the middle of a statement.
bool insideWatch = false;

// The program's watch over one query of a dataset, from its first row to
// its last; tells the watch when the query has ended.
class WatchedQuery {
public:
    WatchedQuery(const SqlDataSet& dataSet, sql::Connection& connection)
        : dataSet_(dataSet), connection_(connection), watch_(queryWatch)
    {
        if (insideWatch)
            throw DataError(DataError::Kind::Invalid,
                            QStringLiteral("En annen spørring kjører. Vent til den er ferdig, og prøv igjen."));
        if (!watch_) return;
        connection_.setWatch([this](std::chrono::milliseconds elapsed) { return ask(elapsed); });
    }
    // Between pages of rows as well: a long fetch of quick rows is followed
    // and can be stopped like one slow step.
    bool ask(std::chrono::milliseconds elapsed)
    {
        if (!watch_) return true;
        asked_ = true;
        insideWatch = true;
        struct Leave {
            ~Leave() { insideWatch = false; }
        } leave;
        return watch_->running(dataSet_, elapsed);
    }
    ~WatchedQuery()
    {
        if (!watch_) return;
        connection_.setWatch({});
        if (asked_) watch_->ended(dataSet_);
    }
    WatchedQuery(const WatchedQuery&) = delete;
    WatchedQuery& operator=(const WatchedQuery&) = delete;

private:
    const SqlDataSet& dataSet_;
    sql::Connection& connection_;
    SqlQueryWatch* const watch_;
    bool asked_ = false;
};

} // namespace

SqlDataSet::SqlDataSet(QObject* parent) : MemDataSet(parent) {}

void SqlDataSet::setQueryWatch(SqlQueryWatch* watch) { queryWatch = watch; }

SqlDataSet::~SqlDataSet() = default;

std::shared_ptr<sql::Connection> SqlDataSet::connect(const QString& connectionString)
{
    return std::make_shared<sql::Connection>(sql::Connection::open(connectionString.toStdString()));
}

// The provider needs SQLite's virtual tables, there since 3.9.
bool SqlDataSet::providerUsable()
{
    return sqlite3_libversion_number() >= 3009000;
}

void SqlDataSet::clearParameters()
{
    byIndex_.clear();
    byName_.clear();
}

FieldType SqlDataSet::fieldTypeOf(const sql::ColumnInfo& c)
{
    switch (c.type) {
    case sql::ColumnType::Number:
        return c.decimals == 0 && c.width > 0 && c.width <= 9 ? FieldType::Integer : FieldType::Float;
    case sql::ColumnType::Date: return FieldType::Date;
    case sql::ColumnType::Logical: return FieldType::Boolean;
    case sql::ColumnType::Memo: return FieldType::Memo;
    default: return FieldType::String;
    }
}

QVariant SqlDataSet::toVariant(const sql::Value& v, FieldType type)
{
    switch (v.type) {
    case sql::Value::Type::Null: return QVariant();
    case sql::Value::Type::Char: {
        const QString s = QString::fromStdString(v.text);
        if (type == FieldType::Integer || type == FieldType::Float) {
            double d = 0;
            return parseNumber(s, d) ? QVariant(d) : QVariant();
        }
        return s;
    }
    case sql::Value::Type::Number:
        if (type == FieldType::Integer) return QVariant(qlonglong(qRound64(v.number)));
        if (type == FieldType::String) return formatNumber(v.number, 0);
        return QVariant(v.number);
    case sql::Value::Type::Date:
        return v.julian == xb::kEmptyDate ? QVariant() : QVariant(QDate::fromJulianDay(v.julian));
    case sql::Value::Type::Logical: return QVariant(v.logical);
    }
    return QVariant();
}

sql::Value SqlDataSet::toValue(const QVariant& v)
{
    if (v.isNull() || !v.isValid()) return sql::Value::null();
    switch (v.typeId()) {
    case QMetaType::QDate:
        return sql::Value::date(v.toDate().isValid() ? int32_t(v.toDate().toJulianDay()) : xb::kEmptyDate);
    case QMetaType::Bool: return sql::Value::boolean(v.toBool());
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return sql::Value::num(v.toDouble());
    default: return sql::Value::chars(v.toString().toStdString());
    }
}

sql::Query SqlDataSet::prepare()
{
    if (!connection_)
        throw DataError(xb::Error::Kind::Invalid, QStringLiteral("%1 mangler forbindelse").arg(displayName()));
    try {
        sql::Query q = connection_->prepare(sql_.toStdString());
        for (const auto& [i, v] : byIndex_) q.bind(i, toValue(v));
        for (const auto& [n, v] : byName_) q.bind(n.toStdString(), toValue(v));
        return q;
    } catch (const sql::Error& e) {
        throw DataError(xb::Error::Kind::Syntax, QString::fromStdString(e.what()));
    }
}

QVector<DataSet::SourceColumn> SqlDataSet::fetchColumns()
{
    sql::Query q = prepare();
    QVector<SourceColumn> cols;
    int n = 0;
    for (const sql::ColumnInfo& c : q.columns())
        cols.push_back({QString::fromStdString(c.name), fieldTypeOf(c), c.width, c.decimals, n++});
    return cols;
}

void SqlDataSet::fetchRows(const QVector<SourceColumn>& columns, std::vector<QVector<QVariant>>& rows)
{
    sql::Query q = prepare();
    // Declared fields take the result column of their name; others go by position.
    QVector<int> at;
    for (const SourceColumn& c : columns) {
        const int i = q.columnIndex(c.name.toStdString());
        at << (i >= 0 ? i : c.source);
    }
    WatchedQuery watched(*this, *connection_);
    const auto start = std::chrono::steady_clock::now();
    sql::ResultBudget budget;
    try {
        while (q.next()) {
            QVector<QVariant> row(columns.size());
            for (int i = 0; i < columns.size(); ++i) {
                const sql::Value v = q.value(at[i]);
                budget.add(v);
                row[i] = toVariant(v, columns[i].type);
            }
            budget.endRow();
            rows.push_back(std::move(row));
            if (rows.size() % kPageRows == 0 &&
                !watched.ask(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)))
                throw sql::Error("Spørringen ble avbrutt.");
        }
    } catch (const sql::Error& e) {
        // The rows read before the refusal go, and their memory with them.
        std::vector<QVector<QVariant>>().swap(rows);
        sql::returnFreedMemory();
        throw DataError(xb::Error::Kind::Io, QString::fromStdString(e.what()));
    }
}

} // namespace zv::db
