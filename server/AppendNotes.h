// The appends stations asked for by request id, noted in a small file of
// the server's state folder (never in a database folder: the tables stay as
// other programs know them). A station whose append's answer a broken
// connection lost sends the same id when the user saves the record again,
// also to a server killed and started anew; the note tells the server which
// record that append made, and a hash of its bytes tells whether the record
// there is still that append.
//
// The note is written before the record (under the table's append lock),
// so no moment exists where the record is in the file and its note is not.
// A note whose record never came (the server killed in between) names a
// record number past the table's end, or a record whose bytes differ.
//
// The file keeps notes of the last day, at most `most` of them. A damaged
// or missing file costs only the notes it held; one that cannot be written
// leaves appends as they would be without it. Not thread-safe: the server
// uses it under its engine lock.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace zv::server {

class AppendNotes {
public:
    struct Note {
        std::string table;          // a hash of the table file's path
        uint32_t recno = 0;         // 0: the append did not happen
        std::string recordHash;     // of the record's bytes as written
        std::string requestHash;    // of what the station sent (record and memo texts)
        int64_t at = 0;             // seconds since the epoch
        // The record as it was before the station's values written over it
        // (a record changed before it was saved again), while that write may
        // not have reached the file: empty when none.
        std::string earlierRecordHash;
        std::string earlierRequestHash;
        uint64_t order = 0;         // in memory only: later notes have higher
    };

    explicit AppendNotes(std::string file, size_t most = 20000, int64_t keepSeconds = 24 * 3600);
    ~AppendNotes();
    AppendNotes(const AppendNotes&) = delete;
    AppendNotes& operator=(const AppendNotes&) = delete;

    std::optional<Note> find(const std::string& id) const;
    // Notes (or notes anew) the append of `id`; `at` is set to now. False
    // when the file cannot be written (the note is kept in memory).
    bool note(const std::string& id, Note n);
    // The append of `id` did not happen after all.
    void forget(const std::string& id);

    // A 16-byte hash (BLAKE2b) of `bytes`, as the notes hold them.
    static std::string hash(const std::string& bytes);
    // Request ids the server accepts: 8 to 64 bytes.
    static bool validId(const std::string& id) { return id.size() >= 8 && id.size() <= 64; }

    size_t size() const
    {
        std::lock_guard lock(mutex_);
        return notes_.size();
    }

private:
    void load();
    void openForAppending();
    void compact();
    bool writeLine(const std::string& line);
    void complain(const std::string& what);

    std::string file_;
    size_t most_;
    int64_t keepSeconds_;
    int fd_ = -1;
    size_t lines_ = 0;
    bool complained_ = false;
    uint64_t order_ = 0;
    std::unordered_map<std::string, Note> notes_;
    // Appends to different tables are made at the same time.
    mutable std::mutex mutex_;
};

} // namespace zv::server
