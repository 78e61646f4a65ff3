// xb::TableSwap: replaces some of a table's files (DBF, FPT, index files) by
// new versions in one step that a kill at any moment leaves either undone
// or completed, never half done. Reindex, pack, zap, renewal and the
// creation of a structural index all go through it.
//
// The protocol, in the table's folder:
// 1. The intent file <TABLE>.ZSW is created and locked (byte 0, exclusive,
//    for as long as the swap lives), then written: "preparing", and the
//    state of the table file (size, time of the last write, record count).
// 2. Each new file gets a private name (~ZV<host>_<pid>_<n>.<ext>), written
//    into the intent before the file is created, so no private file of a
//    swap is ever unknown.
// 3. commit(): the new files are synced and their state written into the
//    intent; a table file another program changed since step 1 fails the
//    commit with nothing changed. The intent says "committed" (one byte,
//    synced); the table file gets a second private name, the new DBF is
//    renamed over it (first, so that whatever another program appends from
//    then on lands in the new table), then each other new file over its
//    old one; files the new state lacks are removed, and so are the second
//    name and the intent.
// Opening a table (Table::open) finishes an intent whose lock nobody holds
// any more (its process is dead, on this or another workstation): a
// preparing one is undone by removing its private files; a committed one is
// carried out to its end, unless the old table file changed before the new
// one took its name: then it is undone, the table as it was ("undoing", a
// third state, makes that safe against a kill too). Writes another program
// made to the new table while its other files were still the old ones are
// kept: memos it wrote to the old memo file are copied into the new one,
// and the indexes are marked for a rebuild at the next open (an intent in
// their journals, CdxJournal.h). What was done shows in the notice the
// finish returns. An intent whose lock is held belongs to a live swap and is
// left alone.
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
    // The permission bits a new version of `target` is made with: those of
    // `target`, or of the table's DBF when it has none. commit() gives each
    // staged file exactly these (and the group of the file it replaces), so
    // a swap never widens who may read the table.
    uint32_t modeFor(const std::string& target) const;

    // Puts the staged files in place (see above). Before the intent says
    // "committed", a target the swap cannot replace (a folder in its place)
    // or a table another program changed fails it with the table unchanged;
    // a rename that fails after that is finished by the next open, and the
    // table does not open until it is. Returns a handle on the new DBF
    // holding its share byte exclusively, so nobody opens it before its
    // caller lets go; a closed handle when the DBF was not staged.
    FileHandle commit();
    // What commit() had to do about another program's writes (empty: nothing).
    const std::string& notice() const { return notice_; }
    // The table file as the swap's own caller left it (a flag it set in the
    // header) is what later changes are judged against.
    void rememberTableAsItIs();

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
    std::string notice_;
    FileHandle::ExactModes exactModes_;   // the staged files get the table's bits
};

enum class SwapState {
    None,        // no intent: nothing unfinished
    Running,     // a live process swaps the table's files now
    Abandoned,   // its process is gone; the next open finishes it
};

// Finishes a swap of the table whose process is gone (see above); does
// nothing when there is none or it still runs. Throws Error(Damaged) when a
// committed swap cannot be carried out (the table must not be opened then).
// Returns what the user should hear of it, in Norwegian: a swap undone or
// finished with another program's writes (empty otherwise).
std::string finishAbandonedSwap(const std::string& dbfPath);
SwapState swapState(const std::string& dbfPath);

} // namespace xb
