// Putting a filter expression in force on a list's table. An expression
// the table's indexes can answer (every field it reads is part of an index
// key) becomes the engine's query, unless the list's record test claims it;
// any other is tested once on every record
// and kept as a record filter, so browsing the filtered list costs nothing
// more. The record test is a hook a list can replace (its own notion of a
// match); a record whose test fails stays out.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace zv::db {
class DataSet;
class TableDataSet;
}

struct TFilterHooks {
    // Runs just before the filter is set.
    std::function<void(const QString& expression)> beforeFilter;
    // Decides whether the current record of the dataset belongs to the
    // record filter; the engine's test of the expression when unset, and on
    // a table the database server holds for every expression testsItself
    // does not claim (the server tests the records there).
    std::function<bool(zv::db::DataSet& dataSet, const QString& expression)> recordMatches;
    // True for an expression that only the record test answers (a marker a
    // list gives its own meaning): it is always tested record by record,
    // even when an index could answer it.
    std::function<bool(const QString& expression)> testsItself;
    // Progress of the record-by-record test: records done of `total`
    // (called every 10 records and at the end).
    std::function<void(int done, int total)> progress;
};

class TListFilter {
public:
    enum class Path { Cleared, Query, RecordFilter };

    explicit TListFilter(zv::db::TableDataSet& table);

    // True when the indexes of the table can answer the expression.
    bool CanOptimize(const QString& expression) const;

    // Replaces the filter in force with `expression` ("" = none beyond the
    // table's own). Throws zv::db::DataError (an xb::Error) on an expression
    // the engine cannot read; the previous filter is gone then. A record whose
    // test fails stays out, and the failure is traced.
    Path Apply(const QString& expression, const TFilterHooks& hooks = {});

    // Drops the record filter and the query.
    void Release();
    bool HasRecordFilter() const { return hasRecordFilter_; }

private:
    zv::db::TableDataSet& table_;
    bool hasRecordFilter_ = false;
};

// The engine's test of a logical expression on the dataset's current record.
bool DefaultRecordMatches(zv::db::DataSet& dataSet, const QString& expression);
