// zv::report data: what feeds a layout's sections. A data source is a table
// of rows in memory (DataTable), made by a provider each time its section
// starts: once for the report's body, once per master row for a sub-report.
// Providers are C++ functions over the engine (a library's own queries) or the
// SELECT of a layout's <data>, run through the SQL provider with its
// parameters bound, never spliced in.
//
// A provider sees a DataContext: the current rows of the sections it is
// nested in (innermost first) and the report's parameters. A SQL parameter
// `?name` or `:name` takes the value of the masters' field of that name, or
// else the report parameter of that name; a name found in neither is an error.
#pragma once

#include "Layout.h"

#include <QDate>
#include <QImage>
#include <QMap>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace zv::sql {
class Connection;
}
namespace zv::db {
class DataSet;
}

namespace zv::report {

enum class ColumnType { Text, Number, Date, Logical, Picture };

struct Column {
    QString name;
    ColumnType type = ColumnType::Text;
    int decimals = 0;
};

// Values by column: Text QString, Number double, Date QDate (null = empty
// date), Logical bool, Picture QImage. A null QVariant is an absent value.
struct DataTable {
    std::vector<Column> columns;
    std::vector<QVariantList> rows;

    int column(const QString& name) const;   // without regard to case; -1 when none
    void addColumn(const QString& name, ColumnType type = ColumnType::Text, int decimals = 0)
    {
        columns.push_back({name, type, decimals});
    }
    void addRow(QVariantList values) { rows.push_back(std::move(values)); }
    size_t size() const { return rows.size(); }
};

class DataContext {
public:
    struct Frame {
        QString name;
        const DataTable* table = nullptr;
        int row = -1;
    };

    DataContext(std::vector<Frame> frames, const QMap<QString, QString>* parameters)
        : frames_(std::move(frames)), parameters_(parameters) {}

    // The field of the innermost master that has it, else the parameter;
    // `found` tells which (a null value may be a real value).
    QVariant value(const QString& name, bool* found = nullptr) const;
    // The field of the named master's current row; null when there is none.
    QVariant field(const QString& data, const QString& name) const;
    QString parameter(const QString& name) const;
    const std::vector<Frame>& frames() const { return frames_; }

private:
    std::vector<Frame> frames_;
    const QMap<QString, QString>* parameters_;
};

using Provider = std::function<DataTable(const DataContext&)>;

// The rows of a data source one at a time, for a report's body, which may be
// far longer than what should be held in memory.
class RowCursor {
public:
    virtual ~RowCursor() = default;
    virtual const std::vector<Column>& columns() const = 0;
    // The next row; false at the end. Throws ReportError.
    virtual bool next(QVariantList& row) = 0;
};
using CursorProvider = std::function<std::unique_ptr<RowCursor>(const DataContext&)>;

// The rows of a table in memory, as a cursor.
std::unique_ptr<RowCursor> tableCursor(DataTable table);
// Every row a cursor has left.
DataTable readAll(RowCursor& cursor);

// Runs a SELECT (FoxPro dialect) and reads its rows as they come; the
// parameters are bound from `context` at once. Throws ReportError.
std::unique_ptr<RowCursor> sqlCursor(std::shared_ptr<sql::Connection> connection, const QString& sql,
                                     const DataContext& context);
// The same, all rows at once.
DataTable runSql(sql::Connection& connection, const QString& sql, const DataContext& context);

// A provider over a layout's <data> text.
Provider sqlProvider(std::shared_ptr<sql::Connection> connection, QString sql);

// The rows of an open dataset from its first record on (its position moves).
DataTable fromDataSet(db::DataSet& dataSet);

} // namespace zv::report
