/*
 * Keeps an action's writes as undo steps, each a closure stored in steps_. A row step captures the
 * record number and table name when it is noted. When run, it checks that the table is still open
 * on that file, cancels any pending edit and then runs the row-specific take-back. Undo empties
 * steps_ before running anything, then runs the steps newest first and gathers failures instead of
 * stopping at one.
 */
#include "WriteUndo.h"

#include "db/Errors.h"
#include "db/Field.h"
#include "db/TableDataSet.h"

#include <QFile>
#include <QVariant>

#include <exception>
#include <stdexcept>

using zv::db::TableDataSet;

namespace {

QString RowName(const TableDataSet& table, uint32_t recno)
{
    return table.tableName() + QStringLiteral(" post ") + QString::number(recno);
}

// The table is still open on the file the row was noted in.
void RequireSameFile(const TableDataSet& table, const QString& file)
{
    // Throws if the table was closed or reopened on another file. Undo reports this as a failure
    // of that step.
    if (!table.active() || table.tableName().compare(file, Qt::CaseInsensitive) != 0)
        throw std::runtime_error("tabellen er ikke lenger åpen");
}

} // namespace

void TWriteUndo::AddRowStep(TableDataSet& table, std::function<void(TableDataSet&, uint32_t)> takeBack)
{
    // The position is captured now, when the write is noted, not when it is taken back.
    const uint32_t recno = table.recNo();
    const QString file = table.tableName();
    const QString what = RowName(table, recno);
    // The table is held by reference, so it must outlive the step.
    Add(what, [&table, recno, file, takeBack = std::move(takeBack)] {
        RequireSameFile(table, file);
        // A pending edit is cancelled so that the take-back starts on a clean record.
        if (table.editing())
            table.cancel();
        takeBack(table, recno);
    });
}

void TWriteUndo::Changing(TableDataSet& table)
{
    std::vector<std::pair<QString, QVariant>> values;
    // Only writable fields are kept, since only these can be set back.
    for (const zv::db::Field* f : table.dataFields())
        if (!f->readOnly())
            values.emplace_back(f->name(), f->value());
    AddRowStep(table, [values](TableDataSet& t, uint32_t recno) {
        t.gotoBookmark(recno);
        t.edit();
        try {
            for (const auto& [name, value] : values)
                t.field(name).setValue(value);
            t.post();
        } catch (...) {
            if (t.editing())
                t.cancel();
            throw;
        }
    });
}

void TWriteUndo::Appended(TableDataSet& table)
{
    AddRowStep(table, [](TableDataSet& t, uint32_t recno) {
        t.gotoBookmark(recno);
        t.deleteRecord();
    });
}

void TWriteUndo::Deleting(TableDataSet& table)
{
    AddRowStep(table, [](TableDataSet& t, uint32_t recno) { t.recallRecord(recno); });
}

void TWriteUndo::Written(const QString& path)
{
    Add(path, [path] {
        // A file that is already gone counts as taken back.
        if (QFile::exists(path) && !QFile::remove(path))
            throw std::runtime_error("kunne ikke slettes");
    });
}

void TWriteUndo::Add(const QString& what, std::function<void()> takeBack)
{
    steps_.push_back({what, std::move(takeBack)});
}

QStringList TWriteUndo::Undo()
{
    QStringList failed;
    std::vector<Step> steps;
    // After the swap, steps_ is empty whatever the steps do.
    steps.swap(steps_);
    // For example, with Changing then Appended noted, the appended row is deleted first and the
    // changed row restored after it.
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        try {
            it->takeBack();
        } catch (const zv::db::DataError& e) {
            failed << it->what + QStringLiteral(": ") + e.message();
        } catch (const std::exception& e) {
            failed << it->what + QStringLiteral(": ") + QString::fromUtf8(e.what());
        }
    }
    return failed;
}
