// The cursor of a table the server holds for this workstation. Records come
// with each move; a list's rows are read ahead in batches in the order last
// listed, and a row read ahead is used for about a second and never after
// this workstation's own next write.
#pragma once

#include "Session.h"

#include "xbase/TableCursor.h"

#include <chrono>
#include <map>
#include <optional>
#include <unordered_map>

namespace zv::remote {

class RemoteCursor final : public xb::TableCursor {
public:
    RemoteCursor(std::shared_ptr<Session> session, const zvremote::OpenReply& opened);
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
    uint32_t recordCount() const override { return recordCount_; }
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
    uint32_t recno() const override { return recno_; }
    const xb::Record& record() const override { return *current_; }
    void refreshRecord() override;
    uint32_t count() const override;
    std::vector<uint32_t> visibleRecnos() const override;
    void write(const xb::Record& rec) override;
    uint32_t append(xb::Record& rec) override;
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

    // Round trips made so far (for measurements).
    uint64_t calls() const { return calls_; }
    uint64_t handle() const { return handle_; }
    // Sends a request as it is, in this cursor's session (for tests of the
    // server's handling of requests no station makes); true when answered.
    bool sendAsIs(const zvremote::CursorRequest& request) const;

private:
    using Op = zvremote::CursorRequest::Op;
    zvremote::CursorReply call(zvremote::CursorRequest& request) const;
    zvremote::CursorReply call(Op op) const;
    bool move(zvremote::CursorRequest& request);
    bool move(Op op);
    void sendMemos(zvremote::CursorRequest& request);
    void forget() const;

    std::shared_ptr<Session> session_;
    uint64_t handle_ = 0;
    std::string path_;
    std::string notice_;
    std::string shadowFolder_;
    std::unique_ptr<xb::Table> shadow_;
    std::optional<xb::Record> current_;
    uint32_t recno_ = 0;
    mutable uint32_t recordCount_ = 0;
    xb::Environment environment_;
    bool hideDeleted_ = false;   // as the server opens a table
    bool descending_ = false;
    bool bitmap_ = false, baseFilter_ = false, query_ = false;
    std::map<int, std::string> memos_;
    // Settings made since the last call, sent before the next one.
    mutable std::vector<zvremote::CursorRequest> pending_;
    mutable std::vector<xb::TagInfo> tags_;
    mutable bool tagsKnown_ = false;
    std::string order_;
    // Rows read ahead: bytes and when they were read.
    struct Cached {
        std::string bytes;
        std::chrono::steady_clock::time_point at;
    };
    mutable std::unordered_map<uint32_t, Cached> cache_;
    mutable std::vector<uint32_t> listed_;
    mutable std::unordered_map<uint32_t, size_t> listedAt_;
    mutable uint64_t calls_ = 0;
};

} // namespace zv::remote
