/*
 * Turns data sources into rows the report engine reads: it looks up names over a stack of frames
 * and parameters, converts SQL values into QVariants, and gives cursors over in-memory tables and
 * live queries. A query is prepared and all its named parameters are bound from a DataContext by
 * prepareBound before any row is read. SqlCursor then converts each sql::Value by its column's
 * declared type. readAll drains any cursor into a DataTable. The whole-result paths (runSql,
 * sqlProvider) read through a SqlCursor that carries a ResultBudget, so kept rows stop at the
 * result limits, while sqlCursor's page-by-page cursor has none. fromDataSet copies an open
 * db::DataSet from its first record on.
 */
#include "ReportData.h"

#include "db/DataSet.h"
#include "db/SqlDataSet.h"
#include "sql/Connection.h"
#include "sql/Error.h"

#include <optional>

namespace zv::report {

// A linear, case-insensitive search, so "NAVN" finds "navn". When two columns share a name, the
// first one wins.
int DataTable::column(const QString& name) const
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Frames are searched from the last one back to the first, so a later frame's column hides an
// earlier frame's column of the same name. Parameters are consulted only when no frame gives a
// value.
QVariant DataContext::value(const QString& name, bool* found) const
{
    for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) {
        const int c = it->table ? it->table->column(name) : -1;
        // A frame that has the column but no current row (row -1, or past the end) is passed over,
        // and the search goes on to the frames before it instead of returning null.
        if (c >= 0 && it->row >= 0 && size_t(it->row) < it->table->rows.size()) {
            if (found)
                *found = true;
            return it->table->rows[size_t(it->row)].value(c);
        }
    }
    // QMap keys are case-sensitive, so the whole map is walked to match names without regard to
    // case.
    if (parameters_) {
        for (auto it = parameters_->begin(); it != parameters_->end(); ++it) {
            if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
                if (found)
                    *found = true;
                return it.value();
            }
        }
    }
    if (found)
        *found = false;
    return {};
}

// Unlike value(), this stops at the last frame whose name matches `data`. A missing column or an
// out-of-range row there gives null, even if an earlier frame of the same name would have one.
QVariant DataContext::field(const QString& data, const QString& name) const
{
    for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) {
        if (it->name.compare(data, Qt::CaseInsensitive) != 0 || !it->table)
            continue;
        const int c = it->table->column(name);
        if (c < 0 || it->row < 0 || size_t(it->row) >= it->table->rows.size())
            return {};
        return it->table->rows[size_t(it->row)].value(c);
    }
    return {};
}

QString DataContext::parameter(const QString& name) const
{
    if (parameters_)
        for (auto it = parameters_->begin(); it != parameters_->end(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                return it.value();
    return {};
}

namespace {

// Only Number, Date and Logical are mapped; every other SQL column type, character fields
// included, becomes Text.
ColumnType columnTypeOf(const sql::ColumnInfo& c)
{
    switch (c.type) {
    case sql::ColumnType::Number: return ColumnType::Number;
    case sql::ColumnType::Date: return ColumnType::Date;
    case sql::ColumnType::Logical: return ColumnType::Logical;
    default: return ColumnType::Text;
    }
}

QVariant fromSql(const sql::Value& v, ColumnType type)
{
    switch (v.type) {
    case sql::Value::Type::Null: return {};
    case sql::Value::Type::Char:
        if (type == ColumnType::Number)
            return v.text.empty() ? QVariant() : QVariant(QString::fromStdString(v.text).toDouble());
        return QString::fromStdString(v.text);
    case sql::Value::Type::Number:
        if (type == ColumnType::Text)
            return QString::number(v.number);
        return v.number;
    case sql::Value::Type::Date: return v.julian == 0 ? QVariant(QDate()) : QVariant(QDate::fromJulianDay(v.julian));
    case sql::Value::Type::Logical: return v.logical;
    }
    // Reached only for a Value::Type not handled in the switch above.
    return {};
}

} // namespace

namespace {

// Hands out the rows of a table it owns. Each row is moved out when read, so the cursor cannot be
// rewound and the rows it has passed are left empty.
class TableCursor : public RowCursor {
public:
    explicit TableCursor(DataTable table) : table_(std::move(table)) {}
    const std::vector<Column>& columns() const override { return table_.columns; }
    bool next(QVariantList& row) override
    {
        if (at_ >= table_.rows.size())
            return false;
        row = std::move(table_.rows[at_++]);
        return true;
    }

private:
    DataTable table_;
    size_t at_ = 0;
};

class SqlCursor : public RowCursor {
public:
    // A cursor whose rows the caller keeps (`keepsEveryRow`) stops with a
    // clear word at the result limits; one read page by page has none.
    SqlCursor(std::shared_ptr<sql::Connection> connection, sql::Query query, bool keepsEveryRow = false)
        : connection_(std::move(connection)), query_(std::move(query))
    {
        if (keepsEveryRow)
            budget_.emplace();
        // The column list is read once, from the prepared query's metadata, and keeps each
        // column's decimals for later formatting.
        for (const sql::ColumnInfo& c : query_.columns())
            columns_.push_back({QString::fromStdString(c.name), columnTypeOf(c), c.decimals});
    }
    const std::vector<Column>& columns() const override { return columns_; }
    bool next(QVariantList& row) override
    {
        // Errors while stepping the query surface as ReportError carrying the SQL engine's
        // message, as RowCursor::next promises.
        try {
            if (!query_.next())
                return false;
        } catch (const sql::Error& e) {
            throw ReportError(QStringLiteral("Rapportspørringen feilet: %1").arg(QString::fromUtf8(e.what())));
        }
        const int n = int(columns_.size());
        // The caller's list is reused: it is cleared and then sized for this row's values.
        row.clear();
        row.reserve(n);
        for (int i = 0; i < n; ++i) {
            const sql::Value v = query_.value(i);
            // Each raw value is counted before conversion. endRow then checks the row against the
            // limits.
            if (budget_)
                budget_->add(v);
            row.append(fromSql(v, columns_[size_t(i)].type));
        }
        // endRow is where a kept result that has grown past its limits throws. The sql::Error is
        // rethrown as a ReportError.
        if (budget_) {
            try {
                budget_->endRow();
            } catch (const sql::Error& e) {
                throw ReportError(QStringLiteral("Rapportspørringen feilet: %1").arg(QString::fromUtf8(e.what())));
            }
        }
        return true;
    }

private:
    std::shared_ptr<sql::Connection> connection_;   // the query reads through it
    sql::Query query_;
    std::vector<Column> columns_;
    std::optional<sql::ResultBudget> budget_;
};

// The i-th name the query reports is bound at position i. A bare `?` with no name is refused. A
// name is looked up through DataContext::value (frame fields first, then parameters), and a name
// found in neither is an error. ReportErrors thrown here pass through unchanged, and only
// sql::Error is wrapped.
sql::Query prepareBound(sql::Connection& connection, const QString& text, const DataContext& context)
{
    try {
        sql::Query q = connection.prepare(text.toStdString());
        const std::vector<std::string>& names = q.parameters();
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i].empty())
                throw ReportError(QStringLiteral("Rapportspørringen har en parameter uten navn (?): %1").arg(text));
            bool found = false;
            const QVariant v = context.value(QString::fromStdString(names[i]), &found);
            if (!found)
                throw ReportError(QStringLiteral("Rapportspørringen bruker %1, som verken er et felt eller en "
                                                 "parameter")
                                      .arg(QString::fromStdString(names[i])));
            // A null value (an absent field or an empty date) is bound as an empty string rather
            // than left unbound.
            q.bind(int(i), db::SqlDataSet::toValue(v.isNull() ? QVariant(QString()) : v));
        }
        return q;
    } catch (const sql::Error& e) {
        throw ReportError(QStringLiteral("Rapportspørringen feilet: %1").arg(QString::fromUtf8(e.what())));
    }
}

} // namespace

std::unique_ptr<RowCursor> tableCursor(DataTable table)
{
    return std::make_unique<TableCursor>(std::move(table));
}

// Reads rows until next() returns false. Each row is moved into the table, so `row` starts empty
// for the next call.
DataTable readAll(RowCursor& cursor)
{
    DataTable t;
    t.columns = cursor.columns();
    QVariantList row;
    // On any exception the partial rows are dropped. Swapping with an empty vector releases their
    // capacity, which clear() would keep. returnFreedMemory is then called, and the same exception
    // is rethrown.
    try {
        while (cursor.next(row))
            t.rows.push_back(std::move(row));
    } catch (...) {
        // A result refused part way: the rows read go, and their memory.
        decltype(t.rows)().swap(t.rows);
        row = QVariantList();
        sql::returnFreedMemory();
        throw;
    }
    return t;
}

// A null connection is refused before anything is prepared. The cursor shares ownership of the
// connection, keeps no budget and converts rows one at a time as the caller asks for them.
std::unique_ptr<RowCursor> sqlCursor(std::shared_ptr<sql::Connection> connection, const QString& text,
                                     const DataContext& context)
{
    if (!connection)
        throw ReportError(QStringLiteral("Rapporten har ingen databaseforbindelse for spørringene sine"));
    sql::Query q = prepareBound(*connection, text, context);
    return std::make_unique<SqlCursor>(std::move(connection), std::move(q));
}

namespace {

// Every row of a query, kept: within the result limits.
DataTable readAllRows(std::shared_ptr<sql::Connection> connection, const QString& text, const DataContext& context)
{
    // `true` gives this cursor a ResultBudget, since every row it reads is kept in the returned
    // table.
    sql::Query q = prepareBound(*connection, text, context);
    SqlCursor cursor(std::move(connection), std::move(q), true);
    return readAll(cursor);
}

} // namespace

// The no-op deleter means the shared_ptr never deletes the caller's connection.
DataTable runSql(sql::Connection& connection, const QString& text, const DataContext& context)
{
    // The caller keeps the connection for as long as the call lasts.
    std::shared_ptr<sql::Connection> borrowed(&connection, [](sql::Connection*) {});
    return readAllRows(borrowed, text, context);
}

// The connection and SELECT text are moved into the closure. Each call prepares and runs the query
// again with the context of that moment, for example once per master row for a sub-report.
Provider sqlProvider(std::shared_ptr<sql::Connection> connection, QString sql)
{
    return [connection = std::move(connection), sql = std::move(sql)](const DataContext& context) {
        return readAllRows(connection, sql, context);
    };
}

// Field types map to column types (Integer and Float to Number, Date, Boolean to Logical, the rest
// Text), and decimals are kept. Values are copied as the fields give them, without conversion. The
// dataset is opened if inactive and is left at its end.
DataTable fromDataSet(db::DataSet& dataSet)
{
    DataTable t;
    const QVector<db::Field*> fields = dataSet.dataFields();
    for (db::Field* f : fields) {
        ColumnType type = ColumnType::Text;
        switch (f->type()) {
        case db::FieldType::Integer:
        case db::FieldType::Float: type = ColumnType::Number; break;
        case db::FieldType::Date: type = ColumnType::Date; break;
        case db::FieldType::Boolean: type = ColumnType::Logical; break;
        default: break;
        }
        t.addColumn(f->name(), type, f->decimals());
    }
    if (!dataSet.active())
        dataSet.open();
    for (dataSet.first(); !dataSet.eof(); dataSet.next()) {
        QVariantList row;
        for (db::Field* f : fields)
            row.append(f->value());
        t.rows.push_back(std::move(row));
    }
    return t;
}

} // namespace zv::report
