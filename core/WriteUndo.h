// TWriteUndo: what an action that writes several things has written so far,
// so that it can be taken back whole when a later step fails. The action
// notes each write as it makes it: a row about to be changed keeps its
// values, a row just appended its number, a row about to be deleted its
// number, a file just written its path; anything else is noted with its own
// way back. Undo takes the writes back, newest first: the changed row gets
// its values again, the appended row is deleted, the deleted row recalled,
// the file removed.
//
// The tables noted must stay open on the same file until Undo or Forget.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace zv::db {
class TableDataSet;
}

class TWriteUndo {
public:
    TWriteUndo() = default;
    TWriteUndo(const TWriteUndo&) = delete;
    TWriteUndo& operator=(const TWriteUndo&) = delete;

    // The current row of `table` is about to be changed.
    void Changing(zv::db::TableDataSet& table);
    // The current row of `table` was just appended.
    void Appended(zv::db::TableDataSet& table);
    // The current row of `table` is about to be deleted.
    void Deleting(zv::db::TableDataSet& table);
    // The file was just written where none was.
    void Written(const QString& path);
    // Any other write, with the way to take it back (it throws
    // std::exception when it cannot) and what it is, for the message.
    void Add(const QString& what, std::function<void()> takeBack);

    bool IsEmpty() const { return steps_.empty(); }
    // Takes every write back, newest first, and forgets them. Returns what
    // could not be taken back (what it is and why); empty when all was.
    QStringList Undo();
    // The action succeeded: nothing is to be taken back.
    void Forget() { steps_.clear(); }

private:
    // A step on the current row of `table`, taken back on that row.
    void AddRowStep(zv::db::TableDataSet& table, std::function<void(zv::db::TableDataSet&, uint32_t)> takeBack);

    struct Step {
        QString what;
        std::function<void()> takeBack;
    };
    std::vector<Step> steps_;
};
