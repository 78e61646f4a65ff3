// zv::db::SqlDataSet: the rows of one SELECT through the SQL provider, held
// in memory and read-only, with the field API of every dataset. The query
// runs at open and again at refresh; values from the program go in as
// parameters, never as statement text. Rows are read a page at a time: the
// watch (the busy window) is asked between pages, and a result that outgrows
// the provider's ceiling (sql::resultLimits) stops the open with a clear
// message instead of filling the workstation's memory.
#pragma once

#include "MemDataSet.h"

#include <chrono>
#include <map>
#include <memory>

namespace zv::sql {
class Connection;
struct ColumnInfo;
class Query;
struct Value;
}

namespace zv::db {

class SqlDataSet;

// Looks after the queries of every SqlDataSet while they run. The program
// installs one that, once a query has run for a moment, shows the busy
// window with a cancel button, keeps the window's events going from
// running() and answers false once the button was pressed. Called on the
// thread that runs the query.
class SqlQueryWatch {
public:
    virtual ~SqlQueryWatch() = default;
    // About ten times a second while the query of `dataSet` runs, with the
    // time it has taken; false stops it (open or refresh then fails with
    // "Spørringen ble avbrutt.").
    virtual bool running(const SqlDataSet& dataSet, std::chrono::milliseconds elapsed) = 0;
    // After the last running() of a query: its rows are read, or it failed
    // or was stopped.
    virtual void ended(const SqlDataSet& dataSet) = 0;
};

class SqlDataSet : public MemDataSet {
    Q_OBJECT
public:
    explicit SqlDataSet(QObject* parent = nullptr);
    ~SqlDataSet() override;

    // The connection of a connection string (the SQL provider's own form);
    // throws with the provider's text when it cannot be made.
    static std::shared_ptr<sql::Connection> connect(const QString& connectionString);
    // True when the system's SQL library can serve the provider.
    static bool providerUsable();

    void setConnection(std::shared_ptr<sql::Connection> connection) { connection_ = std::move(connection); }
    const std::shared_ptr<sql::Connection>& connection() const { return connection_; }
    // The statement in the FoxPro dialect; `?` or `:name` mark parameters.
    void setSql(const QString& sql) { sql_ = sql; }
    const QString& sql() const { return sql_; }
    void setParameter(int index, const QVariant& value) { byIndex_[index] = value; }
    void setParameter(const QString& name, const QVariant& value) { byName_[name] = value; }
    void clearParameters();

    bool canModify() const override { return false; }

    // The watch of every SqlDataSet's query from now on (null: none). The
    // caller keeps it alive while it is installed.
    static void setQueryWatch(SqlQueryWatch* watch);

    static FieldType fieldTypeOf(const sql::ColumnInfo& c);
    static QVariant toVariant(const sql::Value& v, FieldType type);
    static sql::Value toValue(const QVariant& v);

protected:
    bool fetchesRows() const override { return true; }
    QVector<SourceColumn> fetchColumns() override;
    void fetchRows(const QVector<SourceColumn>& columns, std::vector<QVector<QVariant>>& rows) override;

private:
    sql::Query prepare();

    std::shared_ptr<sql::Connection> connection_;
    QString sql_;
    std::map<int, QVariant> byIndex_;
    std::map<QString, QVariant> byName_;
};

} // namespace zv::db
