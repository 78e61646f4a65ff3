// xb::TableSwap: replaces some of a table's files (DBF, FPT, index files) by
// new versions in one step that a kill at any moment leaves either undone
// or completed, never half done. Reindex, pack, zap, renewal and the
// creation of a structural index all go through it.
//
// The protocol, in the table's folder:
// 1. The intent file <TABLE>.ZSW is created and locked (byte 0, exclusive,
//    for as long as the swap lives). Its first line says "preparing".
// 2. Each new file gets a private name (~ZV<host>_<pid>_<n>.<ext>), written
//    into the intent before the file is created, so no private file of a
//    swap is ever unknown.
// 3. commit(): the new files are synced, the intent says "committed" (one
//    byte, synced), each new file is renamed over the old one (the DBF last),
//    files the new state lacks are removed, the intent is removed.
// Opening a table (Table::open) finishes an intent whose lock nobody holds
// any more (its process is dead, on this or another workstation): a
// committed one is carried out to its end, a preparing one is undone by
// removing its private files. An intent whose lock is held belongs to a live
// swap and is left alone.
//
// The intent file is named after the table, not after the host and process
// like other temporary files: an opener must find it from the table's name
// alone, and only one swap of a table can run at a time.
#pragma once

#include "FileHandle.h"

#include <string>
#include <vector>

namespace xb {

class TableSwap {
public:
    // Begins a swap of the files of the table at `dbfPath`. Its caller has
    // the table to itself, or creates only a structural index that does not
    // exist yet. An abandoned swap of the table is finished first. Throws
    // Error(Locked) while another swap of the table runs.
    explicit TableSwap(const std::string& dbfPath);
    // Without commit(): the private files and the intent are removed; the
    // table stays as it was.
    ~TableSwap();
    TableSwap(const TableSwap&) = delete;
    TableSwap& operator=(const TableSwap&) = delete;

    // A private name in the table's folder for the new version of `target`,
    // a file of the table (existing or not). The new versions of a table's
    // DBF, FPT and CDX share one base name, so a table created at the new
    // DBF's name finds its memo and index at the others.
    std::string stage(const std::string& target);
    // `target` is removed when the swap completes: the new state has no such file.
    void removeOnCommit(const std::string& target);

    // Puts the staged files in place (see above). Before the intent says
    // "committed", a target the swap cannot replace (a folder in its place)
    // fails it with the table unchanged; a rename that fails after that is
    // finished by the next open, and the table does not open until it is.
    // Returns a handle on the new DBF holding its share byte exclusively, so
    // nobody opens it before its caller lets go; a closed handle when the DBF
    // was not staged.
    FileHandle commit();

    // The intent file of a table.
    static std::string intentPath(const std::string& dbfPath);

private:
    struct Move {
        std::string staged;   // file names inside the folder
        std::string target;
    };

    void record(const std::string& line);

    std::string folder_;      // with a trailing '/'
    std::string table_;       // the DBF's name inside the folder
    std::string intent_;
    std::string base_;        // private base name of the staged files
    FileHandle intentFile_;
    std::vector<Move> moves_;
    std::vector<std::string> removals_;
    bool committed_ = false;
};

enum class SwapState {
    None,        // no intent: nothing unfinished
    Running,     // a live process swaps the table's files now
    Abandoned,   // its process is gone; the next open finishes it
};

// Finishes a swap of the table whose process is gone (see above); does
// nothing when there is none or it still runs. Throws Error(Damaged) when a
// committed swap cannot be carried out (the table must not be opened then).
void finishAbandonedSwap(const std::string& dbfPath);
SwapState swapState(const std::string& dbfPath);

} // namespace xb
