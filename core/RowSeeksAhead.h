// TRowSeeksAhead: the look-ups a list's calculated fields make for the rows
// it is about to draw (the grid's rows-ahead offer), asked of the database
// server ahead, those of all tables in one round trip: the calculated
// fields' seeks are then answered from it (for about a second, never after
// a write of this station). The rows' keys are read with the calculated
// fields' look-ups left out (Collecting()). Tables of this station's own
// folder are sought row by row as before.
#pragma once

#include "db/DataSet.h"

#include <QVariant>

#include <functional>
#include <utility>
#include <vector>

namespace zv::db {
class TableDataSet;
}

class TRowSeeksAhead {
public:
    // Table and key, as the look-up's findKey(key, true) seeks it.
    using TKeys = std::vector<std::pair<zv::db::TableDataSet*, QVariant>>;
    // The keys one row's look-ups seek.
    using TKeysOf = std::function<void(const zv::db::DataSet& row, TKeys& keys)>;
    // What to seek once the rows' keys are found (keys read from their
    // answers): seeks of a second round trip.
    using TThen = std::function<void(const TKeys& found)>;

    // `list` offers its rows to `keysOf`; `then` follows the seeks.
    void Install(zv::db::DataSet& list, TKeysOf keysOf, TThen then = {});
    // True while the rows' keys are read: the calculated fields make no look-ups.
    bool Collecting() const { return collecting_; }
    // The look-ups of one row read apart from a screen's rows (the current
    // one after a move), sought together as a screen's are, before the
    // calculated fields seek them. Nothing when none of its tables is the
    // server's.
    void SeekRow(const zv::db::DataSet& row);
    // True while SeekRow() runs (its `then` serves one row).
    bool OneRow() const { return oneRow_; }
    // Runs `step` with the calculated fields' look-ups left out (Collecting()
    // holds): for a record the list stands on only on its way to another, as
    // the open's first record before a move to the newest one.
    void Passing(const std::function<void()>& step);
    // The keys sought together now, each once (the server's tables only).
    static void Seek(const TKeys& keys);

private:
    void Ahead(const zv::db::DataSet& list, const std::vector<zv::db::Bookmark>& rows);

    TKeysOf keysOf_;
    TThen then_;
    bool collecting_ = false;
    bool oneRow_ = false;
};
