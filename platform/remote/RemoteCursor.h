// The cursor of a table the server holds for this workstation. Records come
// with each move; a list's rows are read ahead in batches in the order last
// listed, and a row read ahead is used as Freshness.h says and never after
// this workstation's own next write.
#pragma once

#include "Answers.h"
#include "Connection.h"
#include "Freshness.h"
#include "Session.h"

#include "xbase/TableCursor.h"

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

namespace zv::remote {

class SeeksTogether;

class RemoteCursor final : public xb::TableCursor {
public:
    // `open`: the answer to the table's Open; `after`: the answers to what
    // went with it in the batch, `settings` (see addSettings).
    RemoteCursor(std::shared_ptr<Session> session, const zvremote::Answer& open,
                 const std::vector<zvremote::Answer>& after, const OpenSettings* settings = nullptr);
    // Puts the settings into the batch after the table's Open (their
    // operations name the table by handle 0); how many operations.
    static int addSettings(const OpenSettings& settings, zvremote::Batch& batch);
    ~RemoteCursor() override;

    const std::string& notice() const override { return notice_; }
    const std::string& path() const override { return path_; }
    bool stale() const override { return session_->broken; }
    const xb::Schema& schema() const override { return shadow_->schema(); }
    xb::Record blank() const override { return shadow_->blank(); }
    void setValue(xb::Record& rec, int field, const xb::Value& v) const override { shadow_->setValue(rec, field, v); }
    std::string memo(const xb::Record& rec, int field) const override;
    void setMemo(xb::Record& rec, int field, std::string_view text) override;
    xb::Environment environment() const override { return environment_; }
    void setEnvironment(const xb::Environment& env) override;
    xb::Record read(uint32_t recno) const override;
    uint32_t recordCount() const override;
    void refresh() override;
    void zap() override;
    void setHideDeleted(bool on) override;
    bool hideDeleted() const override { return hideDeleted_; }
    void setBaseFilter(const std::string& expr) override;
    void setQuery(const std::string& expr) override;
    void setBitmap(std::shared_ptr<std::vector<bool>> bits) override;
    bool hasFilter() const override { return hideDeleted_ || bitmap_ || baseFilter_ || query_; }
    bool passes(uint32_t recno) const override;
    bool lockRecord(uint32_t recno) override;
    void unlockRecord(uint32_t recno) override;
    bool isRecordLocked(uint32_t recno) const override;
    bool lockFile() override;
    void unlockFile() override;
    void openIndex(const std::string& cdxPath) override;
    std::vector<xb::TagInfo> tags() const override;
    void setOrder(const std::string& tag) override;
    void setDescending(bool on) override;
    std::optional<xb::TagInfo> currentTag() const override;
    void setScope(std::optional<xb::Value> top, std::optional<xb::Value> bottom) override;
    void clearScope() override;
    std::string createTemporaryTag(const xb::TagDefinition& def) override;
    bool first() override;
    bool last() override;
    bool next() override;
    bool prior() override;
    bool go(uint32_t recno) override;
    bool shows(uint32_t recno) const override;
    bool seek(const xb::Value& v, bool soft, bool exact) override;
    void prefetchSeeks(const std::vector<xb::Value>& keys, bool soft, bool exact) override;
    // The rows of `recnos` not read a moment ago, read in one round trip (a
    // look-up that reads a whole table), as many as a few megabytes hold;
    // kept as read() keeps what it reads ahead. Only a hint: a failure is
    // met again by the read() that follows.
    void readAhead(const std::vector<uint32_t>& recnos) const;
    // The next first() (the dataset's move to its first record after a new
    // scope or filter, made when the dataset is read) goes in one round trip
    // with the first() of every other cursor of the session on this thread
    // that waits so, each after its settings; a SeeksTogether sends them
    // with its seeks. The answers of the others are kept as a first record
    // read a moment ago (Answers).
    void firstLater();
    bool firstWaits() const { return firstLater_; }
    // Whether first() is answered without a round trip now.
    bool firstKnown() const;
    uint32_t recno() const override { return recno_; }
    const xb::Record& record() const override { return *current_; }
    void refreshRecord() override;
    uint32_t count() const override;
    std::vector<uint32_t> visibleRecnos() const override;
    void write(const xb::Record& rec) override;
    uint32_t append(xb::Record& rec) override;
    // An append the station may send again (the user saving again a record
    // whose append's answer a broken connection lost): `requestId` is the
    // same each time for the same pending record (see newRequestId). The
    // server answers an append it made under that id with that record.
    uint32_t append(xb::Record& rec, const std::string& requestId);
    // Whether the server made an append under `requestId` whose record is
    // still `rec` as it stands: its record number (and `rec` as stored), or
    // 0 with nothing written.
    uint32_t appendMade(xb::Record& rec, const std::string& requestId);
    // A new random request id (128 bits).
    static std::string newRequestId();
    void setDeleted(uint32_t recno, bool deleted) override;

    // A filter by an expression, evaluated on the server over the records
    // the order, scope and filters show now: those for which it holds become
    // the cursor's record filter (as setBitmap()), in one round trip. Throws
    // the engine's failure when the server cannot read the expression (a
    // function it does not have).
    struct ExpressionFilter {
        std::shared_ptr<std::vector<bool>> bits;
        uint32_t failed = 0;        // records whose test failed (left out)
        std::string failure;        // the first failure's text
    };
    ExpressionFilter filterByExpression(const std::string& expr);
    // Makes again the temporary tags this station made on the table in an
    // earlier session and the server no longer has (it restarted), so an
    // order over one of them holds as before. Throws xb::Error (Locked when
    // the table stays locked by others). A table opened for reading only
    // cannot be locked: its tags are made without the lock.
    void restoreTemporaryTags(bool underLock);

    // Round trips made so far (for measurements).
    uint64_t calls() const { return calls_; }
    uint64_t handle() const { return handle_; }
    // The table was opened exclusively: its close goes to the server at once.
    void closeAtOnce() { closesAtOnce_ = true; }
    // Sends a batch as it is, in this cursor's session (for tests of the
    // server's handling of requests no station makes); true when answered.
    bool sendAsIs(const zvremote::Batch& batch) const;

private:
    friend class SeeksTogether;
    // A first() sent for a cursor that waited with it: where its answer
    // (and the list's, when its list is shown) stands in the batch, and the
    // settings sent before it, kept to be sent again should they fail.
    struct FirstSent {
        RemoteCursor* cursor = nullptr;
        int at = 0;
        bool list = false;
        std::vector<zvremote::Operation> settings;
    };
    // Puts the first() of the cursors of `session` waiting with one into
    // `batch` (`first`, when given, before the others); at most `most`.
    static std::vector<FirstSent> firstsWaiting(const Session* session, zvremote::Batch& batch, size_t most,
                                                RemoteCursor* first = nullptr);
    void firstsTogether();
    // Takes a first() sent so from the batch's answers.
    static void takeFirst(const FirstSent& sent, const std::vector<zvremote::Answer>& answers);
    // Puts the cursors' settings back when their batch was never answered.
    static void unsent(std::vector<FirstSent>& sent);
    // The cursors of this thread whose first() waits, in the order asked.
    static thread_local std::vector<RemoteCursor*> firstsLater_;
    bool firstLater_ = false;
    // Puts an operation of this cursor into the batch, after the settings
    // made since the last call, and forgets what it makes out of date.
    void ready(zvremote::Operation& op, zvremote::Batch& batch) const;
    // What every answer of this cursor's operations tells it.
    void take(const zvremote::Answer& answer) const;
    // One operation (and the settings waiting) in one round trip: its
    // answer, or its failure thrown. `along`: an operation sent right after
    // it in the same round trip (one that keeps the list), whose answer goes
    // to `alongAnswer`.
    zvremote::Answer call(zvremote::Operation& op, zvremote::Operation* along = nullptr,
                          zvremote::Answer* alongAnswer = nullptr) const;
    // Operations of this cursor (and the settings waiting) in one round
    // trip: their answers, the first one's failure thrown.
    std::vector<zvremote::Answer> callAll(std::vector<zvremote::Operation>& ops) const;
    // Seeks asked for ahead: the operation and what each key sought.
    struct HeldSeeks {
        const RemoteCursor* cursor = nullptr;
        zvremote::Operation op;
        std::vector<std::string> asked;
    };
    // The seeks of `keys` not answered a moment ago; none when all were.
    std::optional<HeldSeeks> seeksAhead(const std::vector<xb::Value>& keys, bool soft, bool exact) const;
    // Keeps the answers to seeks asked for ahead.
    void takeSeeks(const zvremote::SeekManyReply& reply, const std::vector<std::string>& asked) const;
    bool move(zvremote::Operation& op, zvremote::Operation* along = nullptr, zvremote::Answer* alongAnswer = nullptr);
    // The memo texts set since the last write, into a write's or append's.
    void sendMemos(google::protobuf::RepeatedPtrField<zvremote::MemoWrite>* to);
    zvremote::Position sendAppend(const xb::Record& rec, const std::string& requestId, bool onlyIfMade);
    // The table's key in the session's temporary tags.
    std::string tableKey() const;
    // Stands on the record a move reached (none when it brought none),
    // keeping it and the memo texts that came with it.
    void standOn(const zvremote::Position& at);
    // Takes the record a reply carries for `recno` as read afresh just now.
    bool takeFresh(const zvremote::Position& moved, uint32_t recno);
    // After a write of this cursor, and before using rows or a list read
    // before another cursor of the session wrote.
    void wrote() const;
    void catchUp() const;
    // The table read afresh on the server before the next call.
    void refreshLater() const;
    // A setting sent with the next call.
    void defer(zvremote::Operation&& op) const;
    // Sets a filter (`op`, of the expression `expr`).
    void setFilter(zvremote::Operation&& op, const std::string& expr);
    // The operation that sets a scope; its bytes name the scope in scope_.
    static zvremote::Operation scopeOperation(const std::optional<xb::Value>& top,
                                              const std::optional<xb::Value>& bottom);
    // Takes a list the server read as the one just read; its records.
    const std::vector<uint32_t>& takeList(const zvremote::ListRecordsReply& listed) const;

    std::shared_ptr<Session> session_;
    // What the server answered, kept a moment (rows, the list, the first
    // record, seeks, the records after a NEXT, memo texts).
    mutable Answers answers_;
    uint64_t handle_ = 0;
    std::string path_;
    std::string notice_;
    // The table as its header describes it, in memory: records are decoded
    // and encoded through it.
    std::unique_ptr<xb::Table> shadow_;
    std::optional<xb::Record> current_;
    uint32_t recno_ = 0;
    mutable uint32_t recordCount_ = 0;
    xb::Environment environment_;
    bool hideDeleted_ = false;   // as the server opens a table
    bool descending_ = false;
    bool bitmap_ = false, baseFilter_ = false, query_ = false;
    // The base filter and query the open set (for a setting made again right after it).
    std::string openedFilter_, openedQuery_;
    std::map<int, std::string> memos_;
    // Settings made since the last call, sent before the next one.
    mutable std::vector<zvremote::Operation> pending_;
    mutable std::vector<xb::TagInfo> tags_;
    mutable bool tagsKnown_ = false;
    std::string order_;
    mutable uint64_t calls_ = 0;
    // Opened with its settings and not called since: a setting the open
    // made already costs nothing, and the first move is the open's.
    mutable bool fresh_ = false;
    // The scope the server's cursor has, as the station set it (its
    // request's bytes; empty: none), when known: the same scope set again
    // is not sent. The engine drops the scope when the order is set.
    mutable std::optional<std::string> scope_ = std::string();
    // Steps inside the records a NEXT brought; false when it cannot answer.
    bool stepInRun(int by);
    // Once a memo was asked for, moves bring the memo texts of the record
    // they reach: by field and the record's bytes (its memo block numbers).
    mutable bool memosWanted_ = false;
    // The cursor's list was asked for (a grid shows it): after a change of
    // its order, scope or filters, the first record brings the list along.
    mutable bool listShown_ = false;
    mutable bool firstReady_ = false;
    bool firstOk_ = false;
    // The record the last reply brought read afresh (a lock's), so that a
    // refresh of it right after costs nothing; 0 when none.
    mutable uint32_t heldFresh_ = 0;
    // The session's writes when the server's table of this cursor was last
    // read afresh after them.
    mutable uint64_t seenWrites_ = 0;
    // A refresh of the table waiting for the next call.
    mutable bool refreshPending_ = false;
    // The locks this cursor holds, as the server's table holds them: known
    // from the answers to its own lock calls.
    std::set<uint32_t> lockedRecords_;
    bool fileLocked_ = false;
    bool locksKnown_ = true;
    bool closesAtOnce_ = false;
};

// While one of these stands, the seeks the cursors of this thread ask for
// ahead (prefetchSeeks) are gathered; when it ends they go, those of the
// cursors of one session in one round trip (a window about to seek in
// several tables). The answers are kept as prefetchSeeks keeps them.
class SeeksTogether {
public:
    SeeksTogether();
    SeeksTogether(const SeeksTogether&) = delete;
    SeeksTogether& operator=(const SeeksTogether&) = delete;
    ~SeeksTogether();

private:
    friend class RemoteCursor;
    static void forget(const RemoteCursor* cursor);
    static thread_local SeeksTogether* current_;
    SeeksTogether* outer_ = nullptr;
    std::vector<RemoteCursor::HeldSeeks> held_;
};

} // namespace zv::remote
