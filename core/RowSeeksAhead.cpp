#include "RowSeeksAhead.h"

#include "db/KeysTogether.h"
#include "db/TableDataSet.h"

#include <QHash>
#include <QScopedValueRollback>
#include <QSet>

#include <algorithm>

using zv::db::TableDataSet;

void TRowSeeksAhead::Install(zv::db::DataSet& list, TKeysOf keysOf, TThen then)
{
    keysOf_ = std::move(keysOf);
    then_ = std::move(then);
    list.setRowsAheadHandler(
        [this](const zv::db::DataSet& ds, const std::vector<zv::db::Bookmark>& rows) { Ahead(ds, rows); });
}

void TRowSeeksAhead::Ahead(const zv::db::DataSet& list, const std::vector<zv::db::Bookmark>& rows)
{
    TKeys keys;
    Passing([&] {
        for (const zv::db::Bookmark b : rows) list.visitRow(b, [&] { keysOf_(list, keys); });
    });
    Seek(keys);
    if (then_) then_(keys);
}

void TRowSeeksAhead::SeekRow(const zv::db::DataSet& row)
{
    if (!keysOf_ || collecting_ || oneRow_) return;
    TKeys keys;
    keysOf_(row, keys);
    if (std::none_of(keys.begin(), keys.end(), [](const auto& k) { return k.first && k.first->onServer(); })) return;
    const QScopedValueRollback<bool> one(oneRow_, true);
    Seek(keys);
    if (then_) then_(keys);
}

void TRowSeeksAhead::Passing(const std::function<void()>& step)
{
    const QScopedValueRollback<bool> passing(collecting_, true);
    step();
}

void TRowSeeksAhead::Seek(const TKeys& keys)
{
    QHash<TableDataSet*, QVariantList> byTable;
    QHash<TableDataSet*, QSet<QString>> seen;
    std::vector<TableDataSet*> order;
    for (const auto& [table, key] : keys) {
        // A table of this station's own folder is sought fast row by row.
        if (!table || !table->active() || table->cursor() || key.toString().trimmed().isEmpty()) continue;
        if (!byTable.contains(table)) order.push_back(table);
        if (seen[table].contains(key.toString())) continue;
        seen[table].insert(key.toString());
        byTable[table] << key;
    }
    if (order.empty()) return;
    zv::db::KeysSoughtTogether together;
    for (TableDataSet* table : order) table->prefetchKeys(byTable.value(table), true);
}
