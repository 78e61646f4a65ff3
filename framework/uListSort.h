// Ordering a list by one of its columns, and the quick search in that order.
//
// TListSorter keeps the list's index-expression list: one entry per tag of
// the list's table, in tag order, each written "*" + key expression + "*"
// (upper case), followed by the temporary indexes built for columns that no
// tag fits. A temporary index is one of the engine's in-memory indexes,
// named after its key: nothing is written to a shared folder, lists of the
// table that sort by the same key share it, and it goes when the last cursor
// of the table closes, so closing one list never takes another's order.
// Sorting again by the column whose tag is already the order reverses it.
#pragma once

#include "db/Field.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace zv::db {
class TableDataSet;
}

class TListSorter {
public:
    enum class Result {
        Nothing,      // no entry fits and no temporary index could be made
        Tag,          // an existing tag became the order
        Temporary,    // a temporary index was built and became the order
        Reversed,     // the order was already that column's: it was reversed
    };
    static constexpr int kMaxTemporary = 30;

    explicit TListSorter(zv::db::TableDataSet& table);

    // Reads the tags of the table (again); temporary indexes are forgotten.
    void BuildExpressionList();
    const QStringList& IndexExpressions() const { return expressions_; }
    // The tag behind each entry of IndexExpressions().
    const QStringList& IndexTags() const { return tags_; }

    // The entry that orders by `sortField` (upper case): the key itself, its
    // UPPER(), UP() or DTOS(), else the first key that begins with it; -1 when none.
    int FindEntry(const QString& sortField) const;

    // Orders the table by the column's field. `defaultExpression` is the key
    // a character column sorts by when it has one (else UP(field)).
    // Throws zv::db::DataError (an xb::Error) from the table; a table lock
    // that cannot be had throws TListSorter::LockFailed.
    Result SortBy(const QString& sortField, zv::db::FieldType type, const QString& defaultExpression = {});

    struct LockFailed {};

    int TemporaryCount() const { return temporary_; }

private:
    zv::db::TableDataSet& table_;
    QStringList expressions_;
    QStringList tags_;
    int temporary_ = 0;
};

// The text a quick search seeks: folded as the index function UP folds it
// when the order's key is built with UP(), else upper-cased with the national
// letters kept.
QString QuickSearchKey(const QString& keyExpression, const QString& text);

// Moves the table to the first record whose key in the current order begins
// with `text`, else to the nearest following key. Does nothing without an
// order. True when a key begins with the text.
bool QuickSearch(zv::db::TableDataSet& table, const QString& text);

// The quick search by date: the first record at or after `date` in the
// current order (a date key or a DTOS() key).
bool QuickSearchDate(zv::db::TableDataSet& table, const QDate& date);

// The distinct, non-empty values of `field` read from the current record of
// `table` forward, at most `maxCount`, in the order met (the quick search's
// drop-down list).
QStringList DropDownValues(zv::db::TableDataSet& table, const QString& field, int maxCount);
