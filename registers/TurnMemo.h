// TTurnMemo: texts a window draws row by row and asks for more than once
// while it draws them (a row's addressee under two columns), read once for
// each key in one turn of the event loop and never kept past that turn or
// past a second. A new turn (a scroll, a save, another station's change
// shown on the next drawing) reads them again.
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace zv::db {
class DataSet;
}

class TTurnMemo {
public:
    // The texts of `key`: those read in this turn, or what `read` gives now.
    QStringList Of(const QString& key, const std::function<QStringList()>& read);
    void Forget();

private:
    QHash<QString, QStringList> texts_;
    QElapsedTimer since_;
    bool forgetPosted_ = false;
    // The context of the turn's end: it goes with the memo.
    QObject turn_;
};

// A scope a module sets on `table` at each move of its main table (the
// sub-units or the water works of the record): set for `value` once in a
// turn; asked for the same value again in that turn, the rows are those
// just read and the table goes back to its first record.
void ScopeOnceATurn(TTurnMemo& memo, zv::db::DataSet& table, const QString& value, const std::function<void()>& scope);
