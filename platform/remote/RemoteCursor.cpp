#include "RemoteCursor.h"
#include "Wire.h"

#include "xbase/Expression.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <limits>
#include <random>
#include <thread>

namespace zv::remote {

namespace {

// Rows one read ahead in the order of the list last read brings at most
// (the server gives one READ 4096 rows at most): a look-up table read whole
// costs a few round trips.
constexpr size_t kBatchBytes = 256 * 1024;
constexpr size_t kBatchRows = 4096;
// Bytes of rows one readAhead() brings at the most (a reply stays well
// inside the 4 MB a station takes).
constexpr size_t kReadAheadBytes = 2 * 1024 * 1024;
// Bytes of the records that come back with seeks asked for ahead, about.
constexpr size_t kSeekRowsBytes = 64 * 1024;
// Records that come along with a NEXT (the server sends as many as fit its
// own limit of bytes).
constexpr uint32_t kAheadRows = 32;
// The keys one prefetch sends at the most.
constexpr size_t kSeeksAheadRows = 256;
// Cursors whose seeks asked for ahead go in one batch at the most.
constexpr int kMostTogether = 16;

// What a seek sought: its value and flags.
std::string seekKey(const zvremote::Value& value, bool soft, bool exact)
{
    std::string key = value.SerializeAsString();
    key += soft ? 'S' : '-';
    key += exact ? 'E' : '-';
    return key;
}

// Operations after which the records a list shows are the same.
bool keepsList(const zvremote::Operation& op)
{
    using O = zvremote::Operation;
    switch (op.kind_case()) {
    case O::kFirst: case O::kLast: case O::kNext: case O::kPrior: case O::kGo: case O::kSeek: case O::kListTags:
    case O::kCount: case O::kListRecords: case O::kShows: case O::kPasses: case O::kRead: case O::kReadMemo:
    case O::kLockRecord: case O::kUnlockRecord: case O::kIsRecordLocked: case O::kLockFile: case O::kUnlockFile:
    case O::kSeekMany:
        return true;
    default:
        return false;
    }
}

// Tag names as the engine compares them: ten characters, any case.
bool sameTag(const std::string& a, const std::string& b)
{
    const auto upper10 = [](const std::string& s) {
        std::string u = s.substr(0, 10);
        for (char& ch : u) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        return u;
    };
    return upper10(a) == upper10(b);
}

} // namespace

// The table's structure is read from its header with the engine's own code,
// in memory: records are decoded and encoded through a table that knows the
// header only (nothing is written on the station).
RemoteCursor::RemoteCursor(std::shared_ptr<Session> session, const zvremote::Answer& open,
                           const std::vector<zvremote::Answer>& after, const OpenSettings* settings)
    : session_(std::move(session)), answers_(session_->writes), handle_(open.open().handle()),
      path_(open.open().path()), notice_(open.open().notice())
{
    const zvremote::OpenReply& opened = open.open();
    if (opened.header().size() < 32)
        throw xb::Error(xb::Error::Kind::Damaged, path_, "åpne", "tjeneren sendte et ufullstendig tabellhode");
    shadow_ = xb::Table::fromHeader(opened.header(), path_);
    current_.emplace(shadow_->blank());
    environment_ = shadow_->environment();
    seenWrites_ = session_->writes;
    {
        std::lock_guard lock(session_->temporaryTags->mutex);
        ++session_->temporaryTags->tables[tableKey()].open;
    }
    for (const zvremote::Tag& t : opened.tags()) tags_.push_back(fromWire(t));
    tagsKnown_ = true;
    recordCount_ = open.record_count();
    // The settings the open made; after a failed one the station makes them
    // again one by one, and hears the engine's refusal then.
    bool failed = false;
    for (const zvremote::Answer& a : after) {
        if (a.has_failure()) failed = true;
        else recordCount_ = a.record_count();
    }
    if (!settings || failed) return;
    if (settings->environment) {
        environment_ = *settings->environment;
        shadow_->setEnvironment(environment_);
    }
    hideDeleted_ = settings->hideDeleted;
    descending_ = settings->descending;
    order_ = settings->order;
    for (const xb::TagInfo& t : tags_)
        if (sameTag(t.name, settings->order)) order_ = t.name;
    baseFilter_ = !settings->filter.empty();
    query_ = !settings->query.empty();
    openedFilter_ = settings->filter;
    openedQuery_ = settings->query;
    fresh_ = true;
    memosWanted_ = settings->memos;
    if (settings->scope) scope_ = scopeOperation(settings->scope->top, settings->scope->bottom).SerializeAsString();
    for (const zvremote::Answer& a : after) {
        if (settings->list && a.has_list_records()) {
            takeList(a.list_records());
            listShown_ = true;
        }
        if (!settings->first || !a.has_first()) continue;
        firstOk_ = a.first().position().ok();
        standOn(a.first().position());
        firstReady_ = true;
    }
}

int RemoteCursor::addSettings(const OpenSettings& settings, zvremote::Batch& batch)
{
    const int before = batch.operations_size();
    if (settings.environment) {
        zvremote::SetEnvironment* env = batch.add_operations()->mutable_set_environment();
        env->set_exact(settings.environment->exact);
        env->set_century_start(settings.environment->centuryStart);
        env->set_today(settings.environment->today);
    }
    batch.add_operations()->mutable_set_hide_deleted()->set_on(settings.hideDeleted);
    if (!settings.order.empty()) batch.add_operations()->mutable_set_order()->set_tag(settings.order);
    if (settings.descending) batch.add_operations()->mutable_set_descending()->set_on(true);
    if (!settings.filter.empty()) batch.add_operations()->mutable_set_base_filter()->set_expression(settings.filter);
    if (!settings.query.empty()) batch.add_operations()->mutable_set_query()->set_expression(settings.query);
    if (settings.scope) *batch.add_operations() = scopeOperation(settings.scope->top, settings.scope->bottom);
    if (settings.first) batch.add_operations()->mutable_first()->set_with_memos(settings.memos);
    if (settings.list) batch.add_operations()->mutable_list_records();
    return batch.operations_size() - before;
}

zvremote::Operation RemoteCursor::scopeOperation(const std::optional<xb::Value>& top,
                                                 const std::optional<xb::Value>& bottom)
{
    zvremote::Operation op;
    zvremote::SetScope* scope = op.mutable_set_scope();
    if (top) toWire(*top, scope->mutable_top());
    if (bottom) toWire(*bottom, scope->mutable_bottom());
    return op;
}

// A cursor that holds locks (or its table exclusively) is closed at once,
// so that they are freed now; any other goes with the station's next
// request, or on its own a moment later.
RemoteCursor::~RemoteCursor()
{
    SeeksTogether::forget(this);
    std::erase(firstsLater_, this);
    const bool holds = closesAtOnce_ || fileLocked_ || !lockedRecords_.empty() || !locksKnown_;
    if (!session_->broken && !holds) {
        session_->closeLater(handle_);
    } else if (!session_->broken) {
        zvremote::Batch batch;
        zvremote::Operation* close = batch.add_operations();
        close->set_handle(handle_);
        close->mutable_close();
        try {
            session_->run(batch, path_, 5);
        } catch (const std::exception&) {
            // The server frees them with the session when it cannot be told.
        }
    }
    {
        std::lock_guard lock(session_->temporaryTags->mutex);
        auto& tables = session_->temporaryTags->tables;
        const auto it = tables.find(tableKey());
        if (it != tables.end() && --it->second.open <= 0) tables.erase(it);
    }
}

std::string RemoteCursor::tableKey() const
{
    std::string key = path_;
    for (char& ch : key) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    return key;
}

void RemoteCursor::restoreTemporaryTags(bool underLock)
{
    std::vector<xb::TagDefinition> made;
    {
        std::lock_guard lock(session_->temporaryTags->mutex);
        made = session_->temporaryTags->tables[tableKey()].tags;
    }
    std::erase_if(made, [&](const xb::TagDefinition& def) {
        return std::any_of(tags_.begin(), tags_.end(), [&](const xb::TagInfo& t) { return sameTag(t.name, def.name); });
    });
    if (made.empty()) return;
    // The keys are read under the file lock, as when the tags were made.
    bool locked = !underLock;
    for (int attempt = 0; attempt < 20 && !locked; ++attempt) {
        locked = lockFile();
        if (!locked) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!locked)
        throw xb::Error(xb::Error::Kind::Locked, path_, "lage midlertidig indeks", "tabellen er låst av en annen bruker");
    try {
        for (const xb::TagDefinition& def : made) createTemporaryTag(def);
    } catch (...) {
        if (underLock) unlockFile();
        throw;
    }
    if (underLock) unlockFile();
}

void RemoteCursor::ready(zvremote::Operation& op, zvremote::Batch& batch) const
{
    // After a write of another table of the station, the table is read
    // afresh with this call and what it brings replaces what was read.
    catchUp();
    op.set_handle(handle_);
    fresh_ = firstReady_ = false;
    heldFresh_ = 0;
    refreshPending_ = false;
    // What the cursor's order, scope and filters showed holds after a call
    // that leaves them as they are.
    if (!keepsList(op)) {
        answers_.viewChanged();
        scope_.reset();
    }
    for (zvremote::Operation& setting : pending_) {
        setting.set_handle(handle_);
        batch.add_operations()->Swap(&setting);
    }
    pending_.clear();
    batch.add_operations()->Swap(&op);
    ++calls_;
}

void RemoteCursor::take(const zvremote::Answer& answer) const
{
    recordCount_ = answer.record_count();
    // The settings sent with a failed call may not all have been made.
    if (answer.has_failure()) scope_.reset();
}

zvremote::Answer RemoteCursor::call(zvremote::Operation& op, zvremote::Operation* along,
                                    zvremote::Answer* alongAnswer) const
{
    std::vector<zvremote::Operation> ops(along ? 2 : 1);
    ops[0].Swap(&op);
    if (along) ops[1].Swap(along);
    std::vector<zvremote::Answer> answers = callAll(ops);
    if (alongAnswer && !answers.back().has_failure()) *alongAnswer = std::move(answers.back());
    return std::move(answers.front());
}

std::vector<zvremote::Answer> RemoteCursor::callAll(std::vector<zvremote::Operation>& ops) const
{
    if (session_->broken) session_->failed(grpc::Status(grpc::StatusCode::UNAVAILABLE, "brutt"));
    zvremote::Batch batch;
    ready(ops.front(), batch);
    const int first = batch.operations_size() - 1;
    for (size_t i = 1; i < ops.size(); ++i) {
        ops[i].set_handle(handle_);
        batch.add_operations()->Swap(&ops[i]);
    }
    std::vector<zvremote::Answer> answers = session_->run(batch, path_);
    answers.erase(answers.begin(), answers.begin() + first);
    for (const zvremote::Answer& answer : answers) take(answer);
    throwIfFailed(answers.front());
    return answers;
}

bool RemoteCursor::sendAsIs(const zvremote::Batch& batch) const
{
    zvremote::BatchReply reply;
    auto ctx = session_->context(10);
    return session_->stub->Run(ctx.get(), batch, &reply).ok();
}

// A write of this station, through any of its tables: what the others read
// before it is read again.
void RemoteCursor::wrote() const
{
    seenWrites_ = ++session_->writes;
}

void RemoteCursor::catchUp() const
{
    const uint64_t writes = session_->writes;
    if (writes == seenWrites_) return;
    seenWrites_ = writes;
    // The server's table of this cursor reads the records afresh too.
    refreshLater();
}

void RemoteCursor::refreshLater() const
{
    if (refreshPending_) return;
    zvremote::Operation op;
    op.mutable_refresh();
    defer(std::move(op));
    refreshPending_ = true;
}

void RemoteCursor::defer(zvremote::Operation&& op) const
{
    answers_.viewChanged();
    fresh_ = firstReady_ = false;
    heldFresh_ = 0;
    pending_.push_back(std::move(op));
}

void RemoteCursor::standOn(const zvremote::Position& at)
{
    recno_ = at.recno();
    if (recno_ != 0 && at.record().size() == current_->bytes().size()) {
        current_ = xb::Record(*shadow_, recno_, at.record());
        answers_.keepRow(recno_, at.record());
        for (const zvremote::MemoText& m : at.memos())
            if (m.recno() == recno_) answers_.keepMemo(m.field(), at.record(), m.text());
    } else {
        recno_ = 0;
        current_ = shadow_->blank();
    }
}

bool RemoteCursor::takeFresh(const zvremote::Position& moved, uint32_t recno)
{
    if (recno == 0 || moved.recno() != recno || moved.record().size() != current_->bytes().size()) return false;
    standOn(moved);
    heldFresh_ = recno;
    return true;
}

// A refresh waiting for the next call is made now: the count is the table's
// as it is.
uint32_t RemoteCursor::recordCount() const
{
    if (refreshPending_) {
        std::erase_if(pending_, [](const zvremote::Operation& op) { return op.has_refresh(); });
        zvremote::Operation op;
        op.mutable_refresh();
        call(op);
    }
    return recordCount_;
}

namespace {

// Whether `op` is a move, and then asks for the memo texts of the record it
// reaches.
void askMemos(zvremote::Operation& op)
{
    using O = zvremote::Operation;
    switch (op.kind_case()) {
    case O::kFirst: op.mutable_first()->set_with_memos(true); break;
    case O::kLast: op.mutable_last()->set_with_memos(true); break;
    case O::kNext: op.mutable_next()->set_with_memos(true); break;
    case O::kPrior: op.mutable_prior()->set_with_memos(true); break;
    case O::kGo: op.mutable_go()->set_with_memos(true); break;
    case O::kSeek: op.mutable_seek()->set_with_memos(true); break;
    case O::kRefreshRecord: op.mutable_refresh_record()->set_with_memos(true); break;
    default: break;
    }
}

} // namespace

bool RemoteCursor::move(zvremote::Operation& op, zvremote::Operation* along, zvremote::Answer* alongAnswer)
{
    if (memosWanted_) askMemos(op);
    const bool ahead = op.has_next() && op.next().ahead() != 0;
    const zvremote::Answer answer = call(op, along, alongAnswer);
    const zvremote::Position& moved = positionOf(answer);
    standOn(moved);
    const auto& rows = answer.next().ahead();
    for (const zvremote::Row& row : rows)
        if (row.bytes().size() == current_->bytes().size()) answers_.keepRow(row.recno(), row.bytes());
    if (answer.seek().has_along() && answer.seek().along().bytes().size() == current_->bytes().size())
        answers_.keepRow(answer.seek().along().recno(), answer.seek().along().bytes());
    if (ahead) {
        answers_.dropRun();
        if (moved.ok() && recno_ != 0) {
            std::vector<uint32_t> run{recno_};
            for (const zvremote::Row& row : rows) run.push_back(row.recno());
            answers_.keepRun(std::move(run));
        }
    }
    return moved.ok();
}

void RemoteCursor::sendMemos(google::protobuf::RepeatedPtrField<zvremote::MemoWrite>* to)
{
    for (const auto& [field, text] : memos_) {
        zvremote::MemoWrite* m = to->Add();
        m->set_field(field);
        m->set_text(text);
    }
    memos_.clear();
}

std::string RemoteCursor::memo(const xb::Record& rec, int field) const
{
    catchUp();
    memosWanted_ = true;
    // A text read, or brought by the move to this very record, a moment ago.
    if (const std::string* along = answers_.memo(field, rec.bytes())) return *along;
    zvremote::Operation op;
    zvremote::ReadMemo* read = op.mutable_read_memo();
    read->set_recno(rec.recno());
    read->set_record(rec.bytes());
    read->set_field(field);
    std::string text = call(op).read_memo().text();
    answers_.keepMemo(field, rec.bytes(), text);
    return text;
}

// The text goes to the server with the record's next write, which stores it
// in the memo file before the record.
void RemoteCursor::setMemo(xb::Record&, int field, std::string_view text)
{
    if (field < 0 || size_t(field) >= schema().fields.size() || !schema().fields[size_t(field)].isMemo())
        throw xb::Error(xb::Error::Kind::Invalid, path_, "skrive memo", "feltet er ikke et memofelt");
    memos_[field] = std::string(text);
}

void RemoteCursor::setEnvironment(const xb::Environment& env)
{
    if (env.exact == environment_.exact && env.centuryStart == environment_.centuryStart && env.today == environment_.today)
        return;
    zvremote::Operation op;
    zvremote::SetEnvironment* set = op.mutable_set_environment();
    set->set_exact(env.exact);
    set->set_century_start(env.centuryStart);
    set->set_today(env.today);
    defer(std::move(op));
    scope_.reset();
    environment_ = env;
    shadow_->setEnvironment(env);
}

xb::Record RemoteCursor::read(uint32_t recno) const
{
    catchUp();
    if (const std::string* kept = answers_.row(recno)) return xb::Record(*shadow_, recno, *kept);
    zvremote::Operation op;
    zvremote::Read* read = op.mutable_read();
    read->add_recnos(recno);
    // Rows that follow in the order last listed come along.
    const Answers::List* listed = answers_.lastList();
    const auto at = listed ? listed->at.find(recno) : decltype(listed->at.end())();
    if (listed && at != listed->at.end()) {
        const size_t width = std::max<size_t>(1, current_->bytes().size());
        const size_t rows = std::clamp<size_t>(kBatchBytes / width, 1, kBatchRows);
        for (size_t i = at->second + 1; i < listed->recnos.size() && size_t(read->recnos_size()) < rows; ++i)
            if (!answers_.row(listed->recnos[i])) read->add_recnos(listed->recnos[i]);
    }
    const zvremote::Answer answer = call(op);
    std::string wanted;
    for (const zvremote::Row& row : answer.read().rows()) {
        if (row.recno() == recno) wanted = row.bytes();
        answers_.keepRow(row.recno(), row.bytes());
    }
    if (wanted.empty())
        throw xb::Error(xb::Error::Kind::NotFound, path_, "lese", "post " + std::to_string(recno) + " finnes ikke");
    return xb::Record(*shadow_, recno, wanted);
}

void RemoteCursor::readAhead(const std::vector<uint32_t>& recnos) const
{
    if (session_->broken) return;
    catchUp();
    const size_t width = std::max<size_t>(1, current_->bytes().size());
    const size_t most = std::max(kBatchRows, kReadAheadBytes / width);
    std::vector<zvremote::Operation> ops;
    size_t asked = 0;
    for (const uint32_t recno : recnos) {
        if (asked >= most) break;
        if (recno == 0 || answers_.row(recno)) continue;
        // The server gives one READ so many rows at the most: the others go in READs of their own.
        if (ops.empty() || size_t(ops.back().read().recnos_size()) >= kBatchRows) ops.emplace_back().mutable_read();
        ops.back().mutable_read()->add_recnos(recno);
        ++asked;
    }
    if (ops.empty()) return;
    try {
        for (const zvremote::Answer& answer : callAll(ops))
            for (const zvremote::Row& row : answer.read().rows())
                if (row.bytes().size() == current_->bytes().size()) answers_.keepRow(row.recno(), row.bytes());
    } catch (const std::exception&) {
    }
}

// The table is read afresh on the server before the next call; right after
// a lock brought the record read afresh, nothing more is needed.
void RemoteCursor::refresh()
{
    if (heldFresh_ != 0 && heldFresh_ == recno_) {
        const std::string* held = answers_.row(heldFresh_);
        const std::string keep = held ? *held : std::string();
        answers_.forget();
        if (!keep.empty()) answers_.keepRow(heldFresh_, keep);
        return;
    }
    answers_.forget();
    refreshLater();
}

void RemoteCursor::zap()
{
    wrote();
    zvremote::Operation op;
    op.mutable_zap();
    call(op);
}

void RemoteCursor::setHideDeleted(bool on)
{
    if (on == hideDeleted_) return;
    zvremote::Operation op;
    op.mutable_set_hide_deleted()->set_on(on);
    defer(std::move(op));
    hideDeleted_ = on;
}

// A filter the engine reads here as the server will goes with the next call
// (a list's filter then costs no round trip of its own); any other is sent
// at once, so that the engine's refusal comes from the call that set it.
void RemoteCursor::setFilter(zvremote::Operation&& op, const std::string& expr)
{
    if (expressionWithinLimits(expr) && (expr.empty() || xb::Expression::isValid(expr, shadow_->schema())))
        defer(std::move(op));
    else
        call(op);
}

void RemoteCursor::setBaseFilter(const std::string& expr)
{
    // The filter the open set already.
    if (fresh_ && expr == openedFilter_) return;
    zvremote::Operation op;
    op.mutable_set_base_filter()->set_expression(expr);
    setFilter(std::move(op), expr);
    baseFilter_ = !expr.empty();
}

void RemoteCursor::setQuery(const std::string& expr)
{
    // The query the open set already.
    if (fresh_ && expr == openedQuery_) return;
    zvremote::Operation op;
    op.mutable_set_query()->set_expression(expr);
    setFilter(std::move(op), expr);
    query_ = !expr.empty();
}

void RemoteCursor::setBitmap(std::shared_ptr<std::vector<bool>> bits)
{
    zvremote::Operation op;
    zvremote::SetBitmap* set = op.mutable_set_bitmap();
    set->set_on(bits != nullptr);
    if (bits) {
        set->set_bits(packBits(*bits));
        set->set_size(uint32_t(bits->size()));
    }
    call(op);
    bitmap_ = bits != nullptr;
}

RemoteCursor::ExpressionFilter RemoteCursor::filterByExpression(const std::string& expr)
{
    zvremote::Operation op;
    op.mutable_filter_by_expression()->set_expression(expr);
    const zvremote::Answer answer = call(op);
    const zvremote::FilterByExpressionReply& filtered = answer.filter_by_expression();
    ExpressionFilter out;
    out.bits = unpackBits(filtered.bits(), filtered.size());
    out.failed = filtered.failed();
    out.failure = filtered.failure();
    bitmap_ = true;
    answers_.forget();
    return out;
}

bool RemoteCursor::passes(uint32_t recno) const
{
    if (!bitmap_ && !baseFilter_ && !query_) return !hideDeleted_ || !read(recno).deleted();
    zvremote::Operation op;
    op.mutable_passes()->set_recno(recno);
    return call(op).passes().passes();
}

// Locking the record the cursor stands on brings it read afresh under the
// lock, which an edit reads next.
bool RemoteCursor::lockRecord(uint32_t recno)
{
    zvremote::Operation op;
    zvremote::LockRecord* lock = op.mutable_lock_record();
    lock->set_recno(recno);
    const bool here = recno != 0 && recno == recno_;
    if (here) lock->set_bring(recno);
    zvremote::Answer answer;
    try {
        answer = call(op);
    } catch (...) {
        locksKnown_ = false;
        throw;
    }
    const zvremote::LockRecordReply& reply = answer.lock_record();
    if (reply.locked()) lockedRecords_.insert(recno);
    if (here) takeFresh(reply.brought(), recno);
    return reply.locked();
}

// Releasing never fails: it runs while windows and datasets close, and a
// lock of a session the server has ended is gone with it.
void RemoteCursor::unlockRecord(uint32_t recno)
{
    if (session_->broken) return;
    zvremote::Operation op;
    zvremote::UnlockRecord* unlock = op.mutable_unlock_record();
    unlock->set_recno(recno);
    const uint32_t at = recno_;
    unlock->set_bring(at);
    lockedRecords_.erase(recno);
    try {
        const zvremote::Answer answer = call(op);
        takeFresh(answer.unlock_record().brought(), at);
    } catch (const std::exception&) {
        locksKnown_ = false;
    }
}

bool RemoteCursor::isRecordLocked(uint32_t recno) const
{
    if (session_->broken) return false;
    if (locksKnown_) return fileLocked_ || lockedRecords_.count(recno) > 0;
    zvremote::Operation op;
    op.mutable_is_record_locked()->set_recno(recno);
    return call(op).is_record_locked().locked();
}

bool RemoteCursor::lockFile()
{
    try {
        zvremote::Operation op;
        op.mutable_lock_file();
        fileLocked_ = call(op).lock_file().locked() || fileLocked_;
    } catch (...) {
        locksKnown_ = false;
        throw;
    }
    return fileLocked_;
}

// The engine takes the record locks again after a file lock, and may find
// one taken by another station meanwhile: they are asked for afterwards.
void RemoteCursor::unlockFile()
{
    if (session_->broken) return;
    if (!lockedRecords_.empty()) locksKnown_ = false;
    fileLocked_ = false;
    try {
        zvremote::Operation op;
        op.mutable_unlock_file();
        call(op);
    } catch (const std::exception&) {
        locksKnown_ = false;
    }
}

void RemoteCursor::openIndex(const std::string& cdxPath)
{
    zvremote::Operation op;
    op.mutable_open_index()->set_file(cdxPath);
    call(op);
    tagsKnown_ = false;
}

std::vector<xb::TagInfo> RemoteCursor::tags() const
{
    if (!tagsKnown_) {
        zvremote::Operation op;
        op.mutable_list_tags();
        const zvremote::Answer answer = call(op);
        tags_.clear();
        for (const zvremote::Tag& t : answer.list_tags().tags()) tags_.push_back(fromWire(t));
        tagsKnown_ = true;
    }
    return tags_;
}

// A tag the station knows goes to the server with the next call; the
// engine's own refusal of an unknown one comes at once.
void RemoteCursor::setOrder(const std::string& tag)
{
    // The order the open set already (and the list it read in it).
    if (fresh_ && sameTag(tag, order_)) return;
    zvremote::Operation op;
    op.mutable_set_order()->set_tag(tag);
    if (tag.empty()) {
        defer(std::move(op));
        order_.clear();
        scope_ = std::string();
        return;
    }
    for (const xb::TagInfo& t : tags())
        if (sameTag(t.name, tag)) {
            defer(std::move(op));
            order_ = t.name;
            scope_ = std::string();
            return;
        }
    const zvremote::Answer answer = call(op);
    order_ = answer.set_order().name();
    scope_ = std::string();
}

void RemoteCursor::setDescending(bool on)
{
    if (on == descending_) return;
    descending_ = on;
    zvremote::Operation op;
    op.mutable_set_descending()->set_on(on);
    defer(std::move(op));
}

std::optional<xb::TagInfo> RemoteCursor::currentTag() const
{
    if (order_.empty()) return std::nullopt;
    for (const xb::TagInfo& t : tags())
        if (t.name == order_) return t;
    return std::nullopt;
}

// A scope whose values fit the key of the order the station set goes with
// the next call; any other is sent at once and the engine's refusal heard.
void RemoteCursor::setScope(std::optional<xb::Value> top, std::optional<xb::Value> bottom)
{
    zvremote::Operation op = scopeOperation(top, bottom);
    const std::optional<xb::TagInfo> tag = tagsKnown_ ? currentTag() : std::nullopt;
    const auto fits = [&](const std::optional<xb::Value>& v) {
        if (!v) return true;
        using T = xb::Value::Type;
        switch (tag->keyType) {
        case T::Char: return v->isChar();
        case T::Number: return v->isNumber();
        case T::Date: return v->isDate() || v->isNumber();
        case T::Logical: return v->isLogical();
        default: return false;
        }
    };
    // The scope the server's cursor has already.
    std::string key = op.SerializeAsString();
    if (scope_ && *scope_ == key) return;
    if (tag && fits(top) && fits(bottom)) {
        defer(std::move(op));
        scope_ = std::move(key);
        return;
    }
    call(op);
    scope_ = std::move(key);
}

void RemoteCursor::clearScope()
{
    if (scope_ && scope_->empty()) return;
    zvremote::Operation op;
    op.mutable_clear_scope();
    defer(std::move(op));
    scope_ = std::string();
}

std::string RemoteCursor::createTemporaryTag(const xb::TagDefinition& def)
{
    zvremote::Operation op;
    zvremote::Tag* t = op.mutable_create_temporary_tag()->mutable_tag();
    t->set_name(def.name);
    t->set_key_expression(def.keyExpression);
    t->set_for_expression(def.forExpression);
    t->set_unique(def.unique);
    t->set_descending(def.descending);
    const zvremote::Answer answer = call(op);
    tagsKnown_ = false;
    xb::TagDefinition made = def;
    const std::string& name = answer.create_temporary_tag().name();
    if (!name.empty()) made.name = name;
    std::lock_guard lock(session_->temporaryTags->mutex);
    auto& tags = session_->temporaryTags->tables[tableKey()].tags;
    std::erase_if(tags, [&](const xb::TagDefinition& t) { return sameTag(t.name, made.name); });
    tags.push_back(made);
    return name;
}

// The first record is known without asking while nothing changed since it
// was last asked for (a dataset that goes first again after an empty
// result), or from a list just read in the cursor's order, scope and filters.
bool RemoteCursor::first()
{
    if (firstLater_) {
        std::erase(firstsLater_, this);
        firstLater_ = false;
        if (!firstKnown()) firstsTogether();
    }
    if (firstReady_) {
        firstReady_ = false;
        return firstOk_;
    }
    catchUp();
    if (const Answers::Move* known = answers_.first();
        known && (known->bytes.empty() || known->bytes.size() == current_->bytes().size())) {
        recno_ = known->recno;
        current_ = known->bytes.empty() ? shadow_->blank() : xb::Record(*shadow_, recno_, known->bytes);
        return known->ok;
    }
    if (const Answers::List* listed = answers_.list(); listed && !listed->recnos.empty()) {
        const std::string* row = answers_.row(listed->recnos.front());
        if (row && row->size() == current_->bytes().size()) {
            recno_ = listed->recnos.front();
            current_ = xb::Record(*shadow_, recno_, *row);
            return true;
        }
    }
    zvremote::Operation op;
    op.mutable_first();
    // A list shown before whose order, scope or filters changed is asked for
    // again right after its first record: both come in one round trip.
    zvremote::Operation list;
    list.mutable_list_records();
    zvremote::Answer listed;
    const bool ok = listShown_ && !answers_.list() ? move(op, &list, &listed) : move(op);
    answers_.keepFirst({ok, recno_, recno_ != 0 ? current_->bytes() : std::string()});
    if (listed.has_list_records()) takeList(listed.list_records());
    return ok;
}

// ------------------------------------------------------- first moves sent together

thread_local std::vector<RemoteCursor*> RemoteCursor::firstsLater_;

void RemoteCursor::firstLater()
{
    if (firstLater_) return;
    firstLater_ = true;
    firstsLater_.push_back(this);
}

std::vector<RemoteCursor::FirstSent> RemoteCursor::firstsWaiting(const Session* session, zvremote::Batch& batch,
                                                                 size_t most, RemoteCursor* first)
{
    std::vector<RemoteCursor*> going;
    if (first) going.push_back(first);
    for (RemoteCursor* c : firstsLater_)
        if (c != first && c->session_.get() == session && going.size() < most) going.push_back(c);
    std::vector<FirstSent> sent;
    for (RemoteCursor* c : going) {
        std::erase(firstsLater_, c);
        c->firstLater_ = false;
        // One whose first record is known a moment ago needs no move sent.
        if (c != first && c->firstKnown()) continue;
        c->catchUp();
        FirstSent s;
        s.cursor = c;
        s.settings = c->pending_;
        zvremote::Operation op;
        op.mutable_first();
        if (c->memosWanted_) askMemos(op);
        c->ready(op, batch);
        s.at = batch.operations_size() - 1;
        // A list shown before comes again right after its first record, as first() asks for it.
        if (c->listShown_) {
            zvremote::Operation* list = batch.add_operations();
            list->set_handle(c->handle_);
            list->mutable_list_records();
            s.list = true;
        }
        sent.push_back(std::move(s));
    }
    return sent;
}

void RemoteCursor::takeFirst(const FirstSent& sent, const std::vector<zvremote::Answer>& answers)
{
    RemoteCursor& c = *sent.cursor;
    const zvremote::Answer& answer = answers[size_t(sent.at)];
    c.take(answer);
    if (answer.has_failure()) {
        // Its own first() sends them again and tells the failure.
        c.pending_.insert(c.pending_.begin(), sent.settings.begin(), sent.settings.end());
        return;
    }
    const zvremote::Position& moved = answer.first().position();
    c.standOn(moved);
    c.answers_.keepFirst({moved.ok(), c.recno_, c.recno_ != 0 ? c.current_->bytes() : std::string()});
    if (sent.list) {
        const zvremote::Answer& listed = answers[size_t(sent.at) + 1];
        c.take(listed);
        if (!listed.has_failure()) c.takeList(listed.list_records());
    }
}

void RemoteCursor::unsent(std::vector<FirstSent>& sent)
{
    for (FirstSent& s : sent) {
        RemoteCursor& c = *s.cursor;
        c.pending_.insert(c.pending_.begin(), std::make_move_iterator(s.settings.begin()),
                          std::make_move_iterator(s.settings.end()));
        c.refreshPending_ = std::any_of(c.pending_.begin(), c.pending_.end(),
                                        [](const zvremote::Operation& op) { return op.has_refresh(); });
        c.scope_.reset();
        c.firstLater();
    }
    sent.clear();
}

// This cursor's first() with those of the session's cursors waiting with
// theirs: one round trip. The others keep their answers; this one's failure
// is thrown, as a first() alone would throw it.
void RemoteCursor::firstsTogether()
{
    if (session_->broken) return;
    zvremote::Batch batch;
    std::vector<FirstSent> sent = firstsWaiting(session_.get(), batch, size_t(kMostTogether), this);
    std::vector<zvremote::Answer> answers;
    try {
        answers = session_->run(batch, sent.size() > 1 ? path_ + " (med " + std::to_string(sent.size() - 1) + " til)"
                                                       : path_);
    } catch (...) {
        sent.erase(sent.begin());
        unsent(sent);
        throw;
    }
    for (size_t i = 1; i < sent.size(); ++i) takeFirst(sent[i], answers);
    const zvremote::Answer& own = answers[size_t(sent.front().at)];
    take(own);
    throwIfFailed(own);
    takeFirst(sent.front(), answers);
}

// What first() answers without asking: the answer the open or the moves
// sent together brought, the first record asked for a moment ago, or the
// first row of a list just read.
bool RemoteCursor::firstKnown() const
{
    if (firstReady_) return true;
    catchUp();
    if (const Answers::Move* known = answers_.first())
        return known->bytes.empty() || known->bytes.size() == current_->bytes().size();
    const Answers::List* listed = answers_.list();
    const std::string* row = listed && !listed->recnos.empty() ? answers_.row(listed->recnos.front()) : nullptr;
    return row && row->size() == current_->bytes().size();
}

bool RemoteCursor::last()
{
    zvremote::Operation op;
    op.mutable_last();
    return move(op);
}

// Moves from the station's record: the server's cursor may still stand
// where a seek left it when the station went back to a row it holds.
// A NEXT brings the records that follow (when memo texts do not come along
// with the moves): a walk through the records steps inside them without a
// call. A step out of the records read, or one that would find none, goes
// to the server.
bool RemoteCursor::next()
{
    catchUp();
    if (stepInRun(1)) return true;
    zvremote::Operation op;
    zvremote::Next* next = op.mutable_next();
    next->set_from(recno_);
    if (!memosWanted_) next->set_ahead(kAheadRows);
    return move(op);
}

bool RemoteCursor::stepInRun(int by)
{
    const std::vector<uint32_t>* run = answers_.run();
    if (!run || recno_ == 0) return false;
    const auto at = std::find(run->begin(), run->end(), recno_);
    if (at == run->end()) return false;
    const auto to = at - run->begin() + by;
    if (to < 0 || to >= std::ptrdiff_t(run->size())) return false;
    const uint32_t recno = (*run)[size_t(to)];
    const std::string* row = answers_.row(recno);
    if (!row || row->size() != current_->bytes().size()) return false;
    recno_ = recno;
    current_ = xb::Record(*shadow_, recno, *row);
    firstReady_ = false;
    heldFresh_ = 0;
    return true;
}

bool RemoteCursor::prior()
{
    catchUp();
    if (stepInRun(-1)) return true;
    zvremote::Operation op;
    op.mutable_prior()->set_from(recno_);
    return move(op);
}

bool RemoteCursor::go(uint32_t recno)
{
    catchUp();
    // A row read a moment ago is gone to without a round trip.
    const std::string* row = recno != 0 && recno <= recordCount_ ? answers_.row(recno) : nullptr;
    if (row && row->size() == current_->bytes().size()) {
        recno_ = recno;
        current_ = xb::Record(*shadow_, recno, *row);
        return true;
    }
    zvremote::Operation op;
    op.mutable_go()->set_recno(recno);
    return move(op);
}

// A record of the list read a moment ago in the cursor's order, scope and
// filters is shown (it passed them); any other is asked for, as a tag's own
// condition may leave out a record that passes them.
bool RemoteCursor::shows(uint32_t recno) const
{
    catchUp();
    if (const Answers::List* listed = answers_.list(); listed && listed->at.count(recno) > 0) return true;
    zvremote::Operation op;
    op.mutable_shows()->set_recno(recno);
    return call(op).shows().shows();
}

// The same seek made again a moment after, with nothing set or written
// since, is answered as the server answered it then. The server's cursor
// may stand elsewhere then, as after a row gone to without a call: moves
// name the row they start from. A seek that found nothing leaves the
// server's cursor past the end, so it is made there again with the next
// call.
bool RemoteCursor::seek(const xb::Value& v, bool soft, bool exact)
{
    // A seek takes the place of a first() waiting.
    if (firstLater_) {
        std::erase(firstsLater_, this);
        firstLater_ = false;
    }
    zvremote::Operation op;
    zvremote::Seek* seek = op.mutable_seek();
    toWire(v, seek->mutable_key());
    seek->set_soft(soft);
    seek->set_exact(exact);
    catchUp();
    const std::string key = seekKey(seek->key(), soft, exact);
    if (const Answers::Move* known = answers_.seek(key);
        known && (known->bytes.empty() || known->bytes.size() == current_->bytes().size())) {
        if (session_->tracing()) session_->trace("(seek answered again) " + path_ + " #" + std::to_string(handle_));
        recno_ = known->recno;
        current_ = known->bytes.empty() ? shadow_->blank() : xb::Record(*shadow_, recno_, known->bytes);
        firstReady_ = false;
        heldFresh_ = 0;
        const bool ok = known->ok;
        if (recno_ == 0) {
            if (!pending_.empty() && pending_.back().has_seek()) pending_.pop_back();
            pending_.push_back(std::move(op));
        }
        return ok;
    }
    // The record the seek starts from comes along, read afresh: a look-up
    // that goes back to it then costs nothing more.
    if (recno_ != 0) seek->set_row_along(recno_);
    const bool ok = move(op);
    answers_.keepSeek(key, {ok, recno_, recno_ != 0 ? current_->bytes() : std::string()});
    return ok;
}

void RemoteCursor::refreshRecord()
{
    if (heldFresh_ != 0 && heldFresh_ == recno_) {
        heldFresh_ = 0;
        return;
    }
    answers_.forget();
    zvremote::Operation op;
    op.mutable_refresh_record()->set_recno(recno_);
    move(op);
}

uint32_t RemoteCursor::count() const
{
    zvremote::Operation op;
    op.mutable_count();
    return call(op).count().count();
}

// A list asked for again at once (a view laid out anew) is the one just
// read, while it is fresh and nothing was written or set since.
std::vector<uint32_t> RemoteCursor::visibleRecnos() const
{
    catchUp();
    listShown_ = true;
    if (const Answers::List* listed = answers_.list()) return listed->recnos;
    zvremote::Operation op;
    op.mutable_list_records();
    return takeList(call(op).list_records());
}

const std::vector<uint32_t>& RemoteCursor::takeList(const zvremote::ListRecordsReply& listed) const
{
    for (const zvremote::Row& row : listed.rows())
        if (row.bytes().size() == current_->bytes().size()) answers_.keepRow(row.recno(), row.bytes());
    answers_.keepList({listed.recnos().begin(), listed.recnos().end()});
    return answers_.lastList()->recnos;
}

void RemoteCursor::write(const xb::Record& rec)
{
    wrote();
    zvremote::Operation op;
    zvremote::Write* write = op.mutable_write();
    write->set_recno(rec.recno());
    write->set_record(rec.bytes());
    sendMemos(write->mutable_memos());
    const zvremote::Answer answer = call(op);
    const zvremote::Position& written = answer.write().written();
    if (recno_ == rec.recno() && written.record().size() == current_->bytes().size())
        current_ = xb::Record(*shadow_, recno_, written.record());
}

uint32_t RemoteCursor::append(xb::Record& rec)
{
    return append(rec, std::string());
}

std::string RemoteCursor::newRequestId()
{
    std::random_device random;
    std::string id;
    for (int i = 0; i < 4; ++i) {
        const uint32_t part = random();
        id.append(reinterpret_cast<const char*>(&part), sizeof part);
    }
    return id;
}

zvremote::Position RemoteCursor::sendAppend(const xb::Record& rec, const std::string& requestId, bool onlyIfMade)
{
    zvremote::Operation op;
    zvremote::Append* append = op.mutable_append();
    append->set_record(rec.bytes());
    append->set_request_id(requestId);
    append->set_only_if_made(onlyIfMade);
    sendMemos(append->mutable_memos());
    zvremote::Answer answer = call(op);
    return std::move(*answer.mutable_append()->mutable_appended());
}

uint32_t RemoteCursor::append(xb::Record& rec, const std::string& requestId)
{
    wrote();
    const zvremote::Position made = sendAppend(rec, requestId, false);
    rec = xb::Record(*shadow_, made.recno(), made.record());
    return made.recno();
}

uint32_t RemoteCursor::appendMade(xb::Record& rec, const std::string& requestId)
{
    const zvremote::Position made = sendAppend(rec, requestId, true);
    if (made.recno() == 0) return 0;
    wrote();
    rec = xb::Record(*shadow_, made.recno(), made.record());
    return made.recno();
}

void RemoteCursor::setDeleted(uint32_t recno, bool deleted)
{
    wrote();
    zvremote::Operation op;
    zvremote::SetDeleted* set = op.mutable_set_deleted();
    set->set_recno(recno);
    set->set_deleted(deleted);
    call(op);
}

// ------------------------------------------------------- seeks made ahead

void RemoteCursor::prefetchSeeks(const std::vector<xb::Value>& keys, bool soft, bool exact)
{
    if (keys.empty() || session_->broken) return;
    std::optional<HeldSeeks> held = seeksAhead(keys, soft, exact);
    if (!held) return;
    // While seeks are gathered they go later, together with the others'.
    if (SeeksTogether* together = SeeksTogether::current_) {
        together->held_.push_back(std::move(*held));
        return;
    }
    takeSeeks(call(held->op).seek_many(), held->asked);
}

std::optional<RemoteCursor::HeldSeeks> RemoteCursor::seeksAhead(const std::vector<xb::Value>& keys, bool soft,
                                                               bool exact) const
{
    catchUp();
    // The records come back with the answers: as many as a read ahead brings.
    const size_t width = std::max<size_t>(1, current_->bytes().size());
    const size_t most = std::clamp<size_t>(kSeekRowsBytes / width, 16, kSeeksAheadRows);
    HeldSeeks held;
    held.cursor = this;
    zvremote::SeekMany* request = held.op.mutable_seek_many();
    request->set_soft(soft);
    request->set_exact(exact);
    // The record the cursor stands on comes back too: a seek that goes back
    // to it afterwards finds it.
    request->set_back_to(recno_);
    std::set<std::string> seen;
    for (const xb::Value& key : keys) {
        if (held.asked.size() >= most) break;
        zvremote::Value wire;
        toWire(key, &wire);
        std::string k = seekKey(wire, soft, exact);
        if (answers_.seek(k)) continue;
        if (!seen.insert(k).second) continue;
        *request->add_keys() = std::move(wire);
        held.asked.push_back(std::move(k));
    }
    if (held.asked.empty()) return std::nullopt;
    return held;
}

void RemoteCursor::takeSeeks(const zvremote::SeekManyReply& reply, const std::vector<std::string>& asked) const
{
    const zvremote::Position& back = reply.back();
    if (back.ok() && recno_ != 0 && back.recno() == recno_ && back.record().size() == current_->bytes().size())
        answers_.keepRow(recno_, back.record());
    const size_t answered = std::min<size_t>(asked.size(), size_t(reply.found_size()));
    for (size_t i = 0; i < answered; ++i) {
        const zvremote::Position& found = reply.found(int(i));
        Answers::Move a{found.ok(), found.recno(), found.record()};
        if (a.recno != 0 && a.bytes.size() == current_->bytes().size()) {
            answers_.keepRow(a.recno, a.bytes);
        } else {
            a.recno = 0;
            a.bytes.clear();
        }
        answers_.keepSeek(asked[i], std::move(a));
    }
}

// ------------------------------------------------------- seeks sent together

thread_local SeeksTogether* SeeksTogether::current_ = nullptr;

SeeksTogether::SeeksTogether() : outer_(current_)
{
    current_ = this;
}

// The seeks gathered go now: those of one session in one batch, each
// cursor's settings before its seeks. Only a hint: a failure here is met
// again, and told, by the seek that follows.
SeeksTogether::~SeeksTogether()
{
    current_ = outer_;
    while (!held_.empty()) {
        std::vector<RemoteCursor::HeldSeeks> group;
        const Session* session = held_.front().cursor->session_.get();
        for (auto it = held_.begin(); it != held_.end();) {
            if (it->cursor->session_.get() == session && group.size() < size_t(kMostTogether)) {
                group.push_back(std::move(*it));
                it = held_.erase(it);
            } else {
                ++it;
            }
        }
        try {
            const RemoteCursor& first = *group.front().cursor;
            if (first.session_->broken) continue;
            zvremote::Batch batch;
            // The moves waiting go first: a cursor's seeks then come after its settings and its move.
            std::vector<RemoteCursor::FirstSent> firsts =
                RemoteCursor::firstsWaiting(first.session_.get(), batch, size_t(kMostTogether));
            std::vector<size_t> at;
            for (RemoteCursor::HeldSeeks& held : group) {
                held.cursor->ready(held.op, batch);
                at.push_back(size_t(batch.operations_size() - 1));
            }
            std::vector<zvremote::Answer> answers;
            try {
                answers = first.session_->run(batch, first.path_ + " (oppslag)");
            } catch (...) {
                RemoteCursor::unsent(firsts);
                throw;
            }
            for (const RemoteCursor::FirstSent& sent : firsts) RemoteCursor::takeFirst(sent, answers);
            for (size_t i = 0; i < group.size(); ++i) {
                const zvremote::Answer& answer = answers[at[i]];
                const RemoteCursor& cursor = *group[i].cursor;
                cursor.take(answer);
                if (!answer.has_failure()) cursor.takeSeeks(answer.seek_many(), group[i].asked);
            }
        } catch (const std::exception&) {
        }
    }
}

// A cursor closed while seeks are gathered takes its own out.
void SeeksTogether::forget(const RemoteCursor* cursor)
{
    for (SeeksTogether* t = current_; t; t = t->outer_)
        std::erase_if(t->held_, [cursor](const RemoteCursor::HeldSeeks& h) { return h.cursor == cursor; });
}

} // namespace zv::remote
