#include "RemoteCursor.h"
#include "Wire.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <limits>
#include <random>
#include <thread>

namespace zv::remote {

namespace {

using Clock = std::chrono::steady_clock;
// How long a row read ahead, or a seek's answer, may be shown: about a
// second, unless measurements ask for longer (keepAnswersFor).
std::atomic<int64_t> keptMs{1000};
// Answers got up to this moment (the clock's count) are old whatever their age.
std::atomic<Clock::rep> forgottenAt{std::numeric_limits<Clock::rep>::min()};
// Bytes of rows one read ahead brings at most.
constexpr size_t kBatchBytes = 32 * 1024;
constexpr size_t kBatchRows = 256;
// Memo texts a cursor keeps at the most.
constexpr size_t kMemosKept = 64;
// Records that come along with a NEXT (the server sends as many as fit its
// own limit of bytes).
constexpr uint32_t kAheadRows = 32;
// Seek answers a cursor keeps at the most (a list's rows asked for ahead
// among them), and the keys one prefetch sends at the most.
constexpr size_t kSeeksKept = 512;
constexpr size_t kSeeksAheadRows = 256;
// Cursors whose seeks asked for ahead go along with one call at the most
// (the server's limit too).
constexpr int kMostAlong = 16;

// What a seek sought: its value and flags.
std::string seekKey(const zvremote::Value& value, bool soft, bool exact)
{
    std::string key = value.SerializeAsString();
    key += soft ? 'S' : '-';
    key += exact ? 'E' : '-';
    return key;
}

// Operations after which the records a list shows are the same.
bool keepsList(zvremote::CursorRequest::Op op)
{
    using R = zvremote::CursorRequest;
    switch (op) {
    case R::FIRST: case R::LAST: case R::NEXT: case R::PRIOR: case R::GO: case R::SEEK: case R::TAGS:
    case R::COUNT: case R::RECNOS: case R::SHOWS: case R::PASSES: case R::READ: case R::MEMO:
    case R::LOCK_RECORD: case R::UNLOCK_RECORD: case R::IS_RECORD_LOCKED: case R::LOCK_FILE: case R::UNLOCK_FILE:
    case R::SEEK_MANY:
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

std::chrono::milliseconds answersKeptFor() { return std::chrono::milliseconds(keptMs.load(std::memory_order_relaxed)); }

void keepAnswersFor(std::chrono::milliseconds kept) { keptMs.store(kept.count(), std::memory_order_relaxed); }

bool answerFresh(std::chrono::steady_clock::time_point at, std::chrono::steady_clock::time_point now)
{
    return now - at < answersKeptFor() && at.time_since_epoch().count() > forgottenAt.load(std::memory_order_relaxed);
}

void forgetAnswers()
{
    forgottenAt.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
}

// The table's structure is read from its header with the engine's own code,
// in memory: records are decoded and encoded through a table that knows the
// header only (nothing is written on the station).
RemoteCursor::RemoteCursor(std::shared_ptr<Session> session, const zvremote::OpenReply& opened,
                           const OpenSettings* settings)
    : session_(std::move(session)), handle_(opened.handle()), path_(opened.path()), notice_(opened.notice())
{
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
    recordCount_ = opened.moved().record_count();
    // The settings the open made; after a failed one the station makes them
    // again one by one, and hears the engine's refusal then.
    if (!settings || opened.moved().error_kind() != 0) return;
    if (settings->environment) {
        environment_ = *settings->environment;
        shadow_->setEnvironment(environment_);
    }
    hideDeleted_ = settings->hideDeleted;
    descending_ = settings->descending;
    order_ = settings->order;
    for (const xb::TagInfo& t : tags_)
        if (sameTag(t.name, settings->order)) order_ = t.name;
    fresh_ = true;
    if (settings->scope) scope_ = scopeRequest(settings->scope->top, settings->scope->bottom).SerializeAsString();
    if (settings->list && opened.has_listed()) takeList(opened.listed());
    if (settings->first) {
        const zvremote::CursorReply& moved = opened.moved();
        firstOk_ = moved.ok();
        recno_ = moved.recno();
        if (recno_ != 0 && moved.record().size() == current_->bytes().size()) {
            current_ = xb::Record(*shadow_, recno_, moved.record());
            cache_[recno_] = {moved.record(), Clock::now()};
        } else {
            recno_ = 0;
        }
        firstReady_ = true;
    }
}

void RemoteCursor::requestSettings(const OpenSettings& settings, zvremote::OpenRequest& request)
{
    using R = zvremote::CursorRequest;
    if (settings.environment) {
        R* env = request.add_settings();
        env->set_op(R::SET_ENVIRONMENT);
        env->set_exact(settings.environment->exact);
        env->set_century_start(settings.environment->centuryStart);
        env->mutable_value()->set_type(zvremote::Value::DATE);
        env->mutable_value()->set_julian(settings.environment->today);
    }
    R* hide = request.add_settings();
    hide->set_op(R::SET_HIDE_DELETED);
    hide->set_flag(settings.hideDeleted);
    if (!settings.order.empty()) {
        R* order = request.add_settings();
        order->set_op(R::SET_ORDER);
        order->set_text(settings.order);
    }
    if (settings.descending) {
        R* descending = request.add_settings();
        descending->set_op(R::SET_DESCENDING);
        descending->set_flag(true);
    }
    if (settings.scope) *request.add_settings() = scopeRequest(settings.scope->top, settings.scope->bottom);
    request.set_first(settings.first);
    request.set_list(settings.list);
}

zvremote::CursorRequest RemoteCursor::scopeRequest(const std::optional<xb::Value>& top,
                                                   const std::optional<xb::Value>& bottom)
{
    zvremote::CursorRequest request;
    request.set_op(zvremote::CursorRequest::SET_SCOPE);
    request.set_with_top(top.has_value());
    request.set_with_bottom(bottom.has_value());
    if (top) toWire(*top, request.mutable_value());
    if (bottom) toWire(*bottom, request.mutable_bottom());
    return request;
}

// A cursor that holds locks (or its table exclusively) is closed at once,
// so that they are freed now; any other goes with the station's next
// request, or on its own a moment later.
RemoteCursor::~RemoteCursor()
{
    SeeksTogether::forget(this);
    const bool holds = closesAtOnce_ || fileLocked_ || !lockedRecords_.empty() || !locksKnown_;
    if (!session_->broken && !holds) {
        session_->closeLater(handle_);
    } else if (!session_->broken) {
        zvremote::Handle h;
        h.set_handle(handle_);
        session_->takeCloses(h.mutable_more());
        zvremote::Empty out;
        auto ctx = session_->context(5);
        ++session_->calls;
        session_->trace("CLOSE " + path_);
        session_->stub->Close(ctx.get(), h, &out);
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

void RemoteCursor::ready(zvremote::CursorRequest& request) const
{
    // After a write of another table of the station, the table is read
    // afresh with this call and what it brings replaces what was read.
    catchUp();
    request.set_handle(handle_);
    fresh_ = firstReady_ = false;
    heldFresh_ = 0;
    refreshPending_ = false;
    // What the cursor's order, scope and filters showed holds after a call
    // that leaves them as they are.
    if (!keepsList(request.op())) {
        listedWhen_.reset();
        firstKnown_.reset();
        sought_.clear();
        scope_.reset();
        run_.clear();
    }
    for (zvremote::CursorRequest& before : pending_) request.add_before()->Swap(&before);
    pending_.clear();
    ++calls_;
}

zvremote::CursorReply RemoteCursor::call(zvremote::CursorRequest& request) const
{
    if (session_->broken) session_->failed(grpc::Status(grpc::StatusCode::UNAVAILABLE, "brutt"));
    ready(request);
    session_->takeCloses(request.mutable_close());
    zvremote::CursorReply reply;
    auto ctx = session_->context();
    ++session_->calls;
    if (Session::tracing()) {
        std::string what = zvremote::CursorRequest::Op_Name(request.op()) + " " + path_;
        for (const zvremote::CursorRequest& b : request.before()) what += " +" + zvremote::CursorRequest::Op_Name(b.op());
        for (const zvremote::CursorRequest& a : request.along())
            what += " &" + zvremote::CursorRequest::Op_Name(a.op()) + " #" + std::to_string(a.handle());
        if (request.with_memos()) what += " (memos)";
        what += Session::closesNote(request.close());
        what += " #" + std::to_string(handle_);
        session_->trace(what);
    }
    const grpc::Status status = session_->stub->Call(ctx.get(), request, &reply);
    if (!status.ok()) session_->failed(status);
    recordCount_ = reply.record_count();
    // The settings sent with a failed call may not all have been made.
    if (reply.error_kind() != 0) scope_.reset();
    throwIfFailed(reply);
    return reply;
}

bool RemoteCursor::sendAsIs(const zvremote::CursorRequest& request) const
{
    zvremote::CursorReply reply;
    auto ctx = session_->context(10);
    return session_->stub->Call(ctx.get(), request, &reply).ok();
}

zvremote::CursorReply RemoteCursor::call(Op op) const
{
    zvremote::CursorRequest request;
    request.set_op(op);
    return call(request);
}

void RemoteCursor::forget() const
{
    cache_.clear();
    memosAlong_.clear();
    listedWhen_.reset();
    firstKnown_.reset();
    sought_.clear();
    run_.clear();
}

// A write of this station, through any of its tables: what the others read
// before it is read again.
void RemoteCursor::wrote() const
{
    forget();
    seenWrites_ = ++session_->writes;
}

void RemoteCursor::catchUp() const
{
    const uint64_t writes = session_->writes;
    if (writes == seenWrites_) return;
    forget();
    seenWrites_ = writes;
    // The server's table of this cursor reads the records afresh too.
    refreshLater();
}

void RemoteCursor::refreshLater() const
{
    if (refreshPending_) return;
    zvremote::CursorRequest request;
    request.set_op(zvremote::CursorRequest::REFRESH);
    defer(std::move(request));
    refreshPending_ = true;
}

void RemoteCursor::defer(zvremote::CursorRequest&& request) const
{
    listedWhen_.reset();
    firstKnown_.reset();
    sought_.clear();
    run_.clear();
    fresh_ = firstReady_ = false;
    heldFresh_ = 0;
    pending_.push_back(std::move(request));
}

bool RemoteCursor::takeFresh(const zvremote::CursorReply& reply, uint32_t recno)
{
    if (recno == 0 || reply.recno() != recno || reply.record().size() != current_->bytes().size()) return false;
    recno_ = recno;
    current_ = xb::Record(*shadow_, recno, reply.record());
    cache_[recno] = {reply.record(), Clock::now()};
    heldFresh_ = recno;
    return true;
}

// A refresh waiting for the next call is made now: the count is the table's
// as it is.
uint32_t RemoteCursor::recordCount() const
{
    if (refreshPending_) {
        std::erase_if(pending_, [](const zvremote::CursorRequest& r) { return r.op() == zvremote::CursorRequest::REFRESH; });
        call(zvremote::CursorRequest::REFRESH);
    }
    return recordCount_;
}

bool RemoteCursor::move(zvremote::CursorRequest& request)
{
    if (memosWanted_) request.set_with_memos(true);
    const zvremote::CursorReply reply = call(request);
    recno_ = reply.recno();
    if (recno_ != 0 && reply.record().size() == current_->bytes().size()) {
        current_ = xb::Record(*shadow_, recno_, reply.record());
        const auto got = Clock::now();
        cache_[recno_] = {reply.record(), got};
        if (memosAlong_.size() >= kMemosKept) memosAlong_.clear();
        for (const zvremote::MemoText& m : reply.memos())
            if (m.recno() == recno_) memosAlong_[{m.field(), reply.record()}] = {m.text(), got};
    } else {
        current_ = shadow_->blank();
    }
    const auto got = Clock::now();
    for (const zvremote::Row& row : reply.rows())
        if (row.bytes().size() == current_->bytes().size()) cache_[row.recno()] = {row.bytes(), got};
    if (request.ahead() != 0) {
        run_.clear();
        if (reply.ok() && recno_ != 0) {
            run_.push_back(recno_);
            for (const zvremote::Row& row : reply.rows()) run_.push_back(row.recno());
            runAt_ = got;
        }
    }
    return reply.ok();
}

bool RemoteCursor::move(Op op)
{
    zvremote::CursorRequest request;
    request.set_op(op);
    return move(request);
}

void RemoteCursor::sendMemos(zvremote::CursorRequest& request)
{
    for (const auto& [field, text] : memos_) {
        zvremote::MemoWrite* m = request.add_memos();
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
    const auto along = memosAlong_.find({field, rec.bytes()});
    if (along != memosAlong_.end() && answerFresh(along->second.at, Clock::now())) return along->second.text;
    zvremote::CursorRequest request;
    request.set_op(zvremote::CursorRequest::MEMO);
    request.set_recno(rec.recno());
    request.set_record(rec.bytes());
    request.set_field(field);
    std::string text = call(request).text();
    if (memosAlong_.size() >= kMemosKept) memosAlong_.clear();
    memosAlong_[{field, rec.bytes()}] = {text, Clock::now()};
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
    zvremote::CursorRequest request;
    request.set_op(zvremote::CursorRequest::SET_ENVIRONMENT);
    request.set_exact(env.exact);
    request.set_century_start(env.centuryStart);
    request.mutable_value()->set_type(zvremote::Value::DATE);
    request.mutable_value()->set_julian(env.today);
    defer(std::move(request));
    scope_.reset();
    environment_ = env;
    shadow_->setEnvironment(env);
}

xb::Record RemoteCursor::read(uint32_t recno) const
{
    catchUp();
    const auto now = Clock::now();
    auto it = cache_.find(recno);
    if (it != cache_.end() && answerFresh(it->second.at, now)) return xb::Record(*shadow_, recno, it->second.bytes);
    zvremote::CursorRequest request;
    request.set_op(zvremote::CursorRequest::READ);
    request.add_recnos(recno);
    // Rows that follow in the order last listed come along.
    const auto at = listedAt_.find(recno);
    if (at != listedAt_.end()) {
        const size_t width = std::max<size_t>(1, current_->bytes().size());
        const size_t rows = std::clamp<size_t>(kBatchBytes / width, 1, kBatchRows);
        for (size_t i = at->second + 1; i < listed_.size() && size_t(request.recnos_size()) < rows; ++i) {
            const auto c = cache_.find(listed_[i]);
            if (c == cache_.end() || !answerFresh(c->second.at, now)) request.add_recnos(listed_[i]);
        }
    }
    const zvremote::CursorReply reply = call(request);
    const auto got = Clock::now();
    std::string wanted;
    for (const zvremote::Row& row : reply.rows()) {
        if (row.recno() == recno) wanted = row.bytes();
        cache_[row.recno()] = {row.bytes(), got};
    }
    if (wanted.empty())
        throw xb::Error(xb::Error::Kind::NotFound, path_, "lese", "post " + std::to_string(recno) + " finnes ikke");
    return xb::Record(*shadow_, recno, wanted);
}

// The table is read afresh on the server before the next call; right after
// a lock brought the record read afresh, nothing more is needed.
void RemoteCursor::refresh()
{
    if (heldFresh_ != 0 && heldFresh_ == recno_) {
        const auto held = cache_.find(heldFresh_);
        Cached keep;
        if (held != cache_.end()) keep = held->second;
        forget();
        if (!keep.bytes.empty()) cache_[heldFresh_] = keep;
        return;
    }
    forget();
    refreshLater();
}

void RemoteCursor::zap()
{
    wrote();
    call(zvremote::CursorRequest::ZAP);
}

void RemoteCursor::setHideDeleted(bool on)
{
    if (on == hideDeleted_) return;
    zvremote::CursorRequest request;
    request.set_op(zvremote::CursorRequest::SET_HIDE_DELETED);
    request.set_flag(on);
    defer(std::move(request));
    hideDeleted_ = on;
}

void RemoteCursor::setBaseFilter(const std::string& expr)
{
    zvremote::CursorRequest request;
    request.set_op(zvremote::CursorRequest::SET_BASE_FILTER);
    request.set_text(expr);
    call(request);
    baseFilter_ = !expr.empty();
}

void RemoteCursor::setQuery(const std::string& expr)
{
    zvremote::CursorRequest request;
    request.set_op(zvremote::CursorRequest::SET_QUERY);
    request.set_text(expr);
    call(request);
    query_ = !expr.empty();
}

void RemoteCursor::setBitmap(std::shared_ptr<std::vector<bool>> bits)
{
    zvremote::CursorRequest request;
    request.set_op(zvremote::CursorRequest::SET_BITMAP);
    request.set_flag(bits != nullptr);
    if (bits) {
        std::string packed((bits->size() + 7) / 8, '\0');
        for (size_t i = 0; i < bits->size(); ++i)
            if ((*bits)[i]) packed[i / 8] = char(uint8_t(packed[i / 8]) | (1u << (i % 8)));
        request.set_bits(packed);
        request.set_recno(uint32_t(bits->size()));
    }
    call(request);
    bitmap_ = bits != nullptr;
}

RemoteCursor::ExpressionFilter RemoteCursor::filterByExpression(const std::string& expr)
{
    zvremote::CursorRequest request;
    request.set_op(zvremote::CursorRequest::FILTER_BY_EXPRESSION);
    request.set_text(expr);
    const zvremote::CursorReply reply = call(request);
    ExpressionFilter out;
    const size_t n = std::min<size_t>(reply.recno(), reply.bits().size() * 8);
    out.bits = std::make_shared<std::vector<bool>>(n, false);
    for (size_t i = 0; i < n; ++i) (*out.bits)[i] = (uint8_t(reply.bits()[i / 8]) >> (i % 8)) & 1;
    out.failed = reply.failed();
    out.failure = reply.failure();
    bitmap_ = true;
    forget();
    return out;
}

bool RemoteCursor::passes(uint32_t recno) const
{
    if (!bitmap_ && !baseFilter_ && !query_) return !hideDeleted_ || !read(recno).deleted();
    zvremote::CursorRequest request;
    request.set_op(zvremote::CursorRequest::PASSES);
    request.set_recno(recno);
    return call(request).ok();
}

// Locking the record the cursor stands on brings it read afresh under the
// lock, which an edit reads next.
bool RemoteCursor::lockRecord(uint32_t recno)
{
    zvremote::CursorRequest request;
    request.set_op(zvremote::CursorRequest::LOCK_RECORD);
    request.set_recno(recno);
    const bool here = recno != 0 && recno == recno_;
    if (here) {
        request.set_with_record(true);
        request.set_at(recno);
    }
    zvremote::CursorReply reply;
    try {
        reply = call(request);
    } catch (...) {
        locksKnown_ = false;
        throw;
    }
    if (reply.ok()) lockedRecords_.insert(recno);
    if (here) takeFresh(reply, recno);
    return reply.ok();
}

// Releasing never fails: it runs while windows and datasets close, and a
// lock of a session the server has ended is gone with it.
void RemoteCursor::unlockRecord(uint32_t recno)
{
    if (session_->broken) return;
    zvremote::CursorRequest request;
    request.set_op(zvremote::CursorRequest::UNLOCK_RECORD);
    request.set_recno(recno);
    const uint32_t at = recno_;
    if (at != 0) {
        request.set_with_record(true);
        request.set_at(at);
    }
    lockedRecords_.erase(recno);
    try {
        const zvremote::CursorReply reply = call(request);
        takeFresh(reply, at);
    } catch (const std::exception&) {
        locksKnown_ = false;
    }
}

bool RemoteCursor::isRecordLocked(uint32_t recno) const
{
    if (session_->broken) return false;
    if (locksKnown_) return fileLocked_ || lockedRecords_.count(recno) > 0;
    zvremote::CursorRequest request;
    request.set_op(zvremote::CursorRequest::IS_RECORD_LOCKED);
    request.set_recno(recno);
    return call(request).ok();
}

bool RemoteCursor::lockFile()
{
    try {
        fileLocked_ = call(zvremote::CursorRequest::LOCK_FILE).ok() || fileLocked_;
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
        call(zvremote::CursorRequest::UNLOCK_FILE);
    } catch (const std::exception&) {
        locksKnown_ = false;
    }
}

void RemoteCursor::openIndex(const std::string& cdxPath)
{
    zvremote::CursorRequest request;
    request.set_op(zvremote::CursorRequest::OPEN_INDEX);
    request.set_text(cdxPath);
    call(request);
    tagsKnown_ = false;
}

std::vector<xb::TagInfo> RemoteCursor::tags() const
{
    if (!tagsKnown_) {
        const zvremote::CursorReply reply = call(zvremote::CursorRequest::TAGS);
        tags_.clear();
        for (const zvremote::Tag& t : reply.tags()) tags_.push_back(fromWire(t));
        tagsKnown_ = true;
    }
    return tags_;
}

// A tag the station knows goes to the server with the next call; the
// engine's own refusal of an unknown one comes at once.
void RemoteCursor::setOrder(const std::string& tag)
{
    zvremote::CursorRequest request;
    request.set_op(zvremote::CursorRequest::SET_ORDER);
    request.set_text(tag);
    // The order the open set already (and the list it read in it).
    if (fresh_ && sameTag(tag, order_)) return;
    listed_.clear();
    listedWhen_.reset();
    listedAt_.clear();
    if (tag.empty()) {
        defer(std::move(request));
        order_.clear();
        scope_ = std::string();
        return;
    }
    for (const xb::TagInfo& t : tags())
        if (sameTag(t.name, tag)) {
            defer(std::move(request));
            order_ = t.name;
            scope_ = std::string();
            return;
        }
    const zvremote::CursorReply reply = call(request);
    order_ = reply.text();
    scope_ = std::string();
}

void RemoteCursor::setDescending(bool on)
{
    if (on == descending_) return;
    descending_ = on;
    zvremote::CursorRequest request;
    request.set_op(zvremote::CursorRequest::SET_DESCENDING);
    request.set_flag(on);
    defer(std::move(request));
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
    zvremote::CursorRequest request = scopeRequest(top, bottom);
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
    std::string key = request.SerializeAsString();
    if (scope_ && *scope_ == key) return;
    if (tag && fits(top) && fits(bottom)) {
        defer(std::move(request));
        scope_ = std::move(key);
        return;
    }
    call(request);
    scope_ = std::move(key);
}

void RemoteCursor::clearScope()
{
    if (scope_ && scope_->empty()) return;
    zvremote::CursorRequest request;
    request.set_op(zvremote::CursorRequest::CLEAR_SCOPE);
    defer(std::move(request));
    scope_ = std::string();
}

std::string RemoteCursor::createTemporaryTag(const xb::TagDefinition& def)
{
    zvremote::CursorRequest request;
    request.set_op(zvremote::CursorRequest::CREATE_TEMPORARY_TAG);
    zvremote::Tag* t = request.mutable_tag();
    t->set_name(def.name);
    t->set_key_expression(def.keyExpression);
    t->set_for_expression(def.forExpression);
    t->set_unique(def.unique);
    t->set_descending(def.descending);
    const zvremote::CursorReply reply = call(request);
    tagsKnown_ = false;
    xb::TagDefinition made = def;
    if (!reply.text().empty()) made.name = reply.text();
    std::lock_guard lock(session_->temporaryTags->mutex);
    auto& tags = session_->temporaryTags->tables[tableKey()].tags;
    std::erase_if(tags, [&](const xb::TagDefinition& t) { return sameTag(t.name, made.name); });
    tags.push_back(made);
    return reply.text();
}

// The first record is known without asking while nothing changed since it
// was last asked for (a dataset that goes first again after an empty
// result), or from a list just read in the cursor's order, scope and filters.
bool RemoteCursor::first()
{
    if (firstReady_) {
        firstReady_ = false;
        return firstOk_;
    }
    catchUp();
    const auto now = Clock::now();
    if (firstKnown_ && answerFresh(firstKnown_->at, now)
        && (firstKnown_->bytes.empty() || firstKnown_->bytes.size() == current_->bytes().size())) {
        recno_ = firstKnown_->recno;
        current_ = firstKnown_->bytes.empty() ? shadow_->blank() : xb::Record(*shadow_, recno_, firstKnown_->bytes);
        return firstKnown_->ok;
    }
    if (listedWhen_ && answerFresh(*listedWhen_, now) && !listed_.empty()) {
        const auto c = cache_.find(listed_.front());
        if (c != cache_.end() && answerFresh(c->second.at, now) && c->second.bytes.size() == current_->bytes().size()) {
            recno_ = listed_.front();
            current_ = xb::Record(*shadow_, recno_, c->second.bytes);
            return true;
        }
    }
    const bool ok = move(zvremote::CursorRequest::FIRST);
    firstKnown_ = FirstMove{ok, recno_, recno_ != 0 ? current_->bytes() : std::string(), Clock::now()};
    return ok;
}

bool RemoteCursor::last()
{
    return move(zvremote::CursorRequest::LAST);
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
    zvremote::CursorRequest request;
    request.set_op(zvremote::CursorRequest::NEXT);
    request.set_recno(recno_);
    if (!memosWanted_) request.set_ahead(kAheadRows);
    return move(request);
}

bool RemoteCursor::stepInRun(int by)
{
    if (run_.empty() || recno_ == 0) return false;
    const auto now = Clock::now();
    if (!answerFresh(runAt_, now)) {
        run_.clear();
        return false;
    }
    const auto at = std::find(run_.begin(), run_.end(), recno_);
    if (at == run_.end()) return false;
    const auto to = at - run_.begin() + by;
    if (to < 0 || to >= std::ptrdiff_t(run_.size())) return false;
    const uint32_t recno = run_[size_t(to)];
    const auto c = cache_.find(recno);
    if (c == cache_.end() || !answerFresh(c->second.at, now) || c->second.bytes.size() != current_->bytes().size())
        return false;
    recno_ = recno;
    current_ = xb::Record(*shadow_, recno, c->second.bytes);
    firstReady_ = false;
    heldFresh_ = 0;
    return true;
}

bool RemoteCursor::prior()
{
    catchUp();
    if (stepInRun(-1)) return true;
    zvremote::CursorRequest request;
    request.set_op(zvremote::CursorRequest::PRIOR);
    request.set_recno(recno_);
    return move(request);
}

bool RemoteCursor::go(uint32_t recno)
{
    catchUp();
    // A row read a moment ago is gone to without a round trip.
    const auto c = cache_.find(recno);
    if (recno != 0 && recno <= recordCount_ && c != cache_.end() && answerFresh(c->second.at, Clock::now())
        && c->second.bytes.size() == current_->bytes().size()) {
        recno_ = recno;
        current_ = xb::Record(*shadow_, recno, c->second.bytes);
        return true;
    }
    zvremote::CursorRequest request;
    request.set_op(zvremote::CursorRequest::GO);
    request.set_recno(recno);
    return move(request);
}

// A record of the list read a moment ago in the cursor's order, scope and
// filters is shown (it passed them); any other is asked for, as a tag's own
// condition may leave out a record that passes them.
bool RemoteCursor::shows(uint32_t recno) const
{
    catchUp();
    if (listedWhen_ && answerFresh(*listedWhen_, Clock::now()) && listedAt_.count(recno) > 0) return true;
    zvremote::CursorRequest request;
    request.set_op(zvremote::CursorRequest::SHOWS);
    request.set_recno(recno);
    return call(request).ok();
}

// The same seek made again a moment after, with nothing set or written
// since, is answered as the server answered it then. The server's cursor
// may stand elsewhere then, as after a row gone to without a call: moves
// name the row they start from. A seek that found nothing leaves the
// server's cursor past the end, so it is made there again with the next
// call.
bool RemoteCursor::seek(const xb::Value& v, bool soft, bool exact)
{
    zvremote::CursorRequest request;
    request.set_op(zvremote::CursorRequest::SEEK);
    toWire(v, request.mutable_value());
    request.set_soft(soft);
    request.set_exact(exact);
    catchUp();
    const std::string key = seekKey(request.value(), soft, exact);
    const auto now = Clock::now();
    const auto known = sought_.find(key);
    if (known != sought_.end() && answerFresh(known->second.at, now)
        && (known->second.bytes.empty() || known->second.bytes.size() == current_->bytes().size())) {
        if (session_->tracing()) session_->trace("(seek answered again) " + path_ + " #" + std::to_string(handle_));
        recno_ = known->second.recno;
        current_ = known->second.bytes.empty() ? shadow_->blank() : xb::Record(*shadow_, recno_, known->second.bytes);
        firstReady_ = false;
        heldFresh_ = 0;
        if (recno_ == 0) {
            if (!pending_.empty() && pending_.back().op() == zvremote::CursorRequest::SEEK) pending_.pop_back();
            pending_.push_back(std::move(request));
        }
        return known->second.ok;
    }
    // The record the seek starts from comes along, read afresh: a look-up
    // that goes back to it then costs nothing more.
    if (recno_ != 0) request.set_row_along(recno_);
    const bool ok = move(request);
    keepSought();
    sought_[key] = FirstMove{ok, recno_, recno_ != 0 ? current_->bytes() : std::string(), Clock::now()};
    return ok;
}

void RemoteCursor::refreshRecord()
{
    if (heldFresh_ != 0 && heldFresh_ == recno_) {
        heldFresh_ = 0;
        return;
    }
    forget();
    zvremote::CursorRequest request;
    request.set_op(zvremote::CursorRequest::REFRESH_RECORD);
    request.set_recno(recno_);
    move(request);
}

uint32_t RemoteCursor::count() const { return uint32_t(call(zvremote::CursorRequest::COUNT).number()); }

// A list asked for again at once (a view laid out anew) is the one just
// read, while it is fresh and nothing was written or set since.
std::vector<uint32_t> RemoteCursor::visibleRecnos() const
{
    catchUp();
    if (listedWhen_ && answerFresh(*listedWhen_, Clock::now())) return listed_;
    takeList(call(zvremote::CursorRequest::RECNOS));
    return listed_;
}

void RemoteCursor::takeList(const zvremote::CursorReply& reply) const
{
    const auto got = Clock::now();
    for (const zvremote::Row& row : reply.rows())
        if (row.bytes().size() == current_->bytes().size()) cache_[row.recno()] = {row.bytes(), got};
    listed_.assign(reply.recnos().begin(), reply.recnos().end());
    listedAt_.clear();
    listedAt_.reserve(listed_.size());
    for (size_t i = 0; i < listed_.size(); ++i) listedAt_.emplace(listed_[i], i);
    listedWhen_ = got;
}

void RemoteCursor::write(const xb::Record& rec)
{
    wrote();
    zvremote::CursorRequest request;
    request.set_op(zvremote::CursorRequest::WRITE);
    request.set_recno(rec.recno());
    request.set_record(rec.bytes());
    sendMemos(request);
    const zvremote::CursorReply reply = call(request);
    if (recno_ == rec.recno() && reply.record().size() == current_->bytes().size())
        current_ = xb::Record(*shadow_, recno_, reply.record());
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

uint32_t RemoteCursor::append(xb::Record& rec, const std::string& requestId)
{
    wrote();
    zvremote::CursorRequest request;
    request.set_op(zvremote::CursorRequest::APPEND);
    request.set_record(rec.bytes());
    request.set_request_id(requestId);
    sendMemos(request);
    const zvremote::CursorReply reply = call(request);
    rec = xb::Record(*shadow_, reply.recno(), reply.record());
    return reply.recno();
}

uint32_t RemoteCursor::appendMade(xb::Record& rec, const std::string& requestId)
{
    zvremote::CursorRequest request;
    request.set_op(zvremote::CursorRequest::APPEND);
    request.set_record(rec.bytes());
    request.set_request_id(requestId);
    request.set_only_if_made(true);
    sendMemos(request);
    const zvremote::CursorReply reply = call(request);
    if (reply.recno() == 0) return 0;
    wrote();
    rec = xb::Record(*shadow_, reply.recno(), reply.record());
    return reply.recno();
}

void RemoteCursor::setDeleted(uint32_t recno, bool deleted)
{
    wrote();
    zvremote::CursorRequest request;
    request.set_op(zvremote::CursorRequest::SET_DELETED);
    request.set_recno(recno);
    request.set_flag(deleted);
    call(request);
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
    takeSeeks(call(held->request), held->asked);
}

std::optional<RemoteCursor::HeldSeeks> RemoteCursor::seeksAhead(const std::vector<xb::Value>& keys, bool soft,
                                                               bool exact) const
{
    catchUp();
    keepSought();
    // The records come back with the answers: as many as a read ahead brings.
    const size_t width = std::max<size_t>(1, current_->bytes().size());
    const size_t most = std::clamp<size_t>(2 * kBatchBytes / width, 16, kSeeksAheadRows);
    HeldSeeks held;
    held.cursor = this;
    zvremote::CursorRequest& request = held.request;
    request.set_op(zvremote::CursorRequest::SEEK_MANY);
    request.set_soft(soft);
    request.set_exact(exact);
    // The record the cursor stands on comes back too: a seek that goes back
    // to it afterwards finds it.
    request.set_recno(recno_);
    std::set<std::string> seen;
    for (const xb::Value& key : keys) {
        if (held.asked.size() >= most) break;
        zvremote::Value wire;
        toWire(key, &wire);
        std::string k = seekKey(wire, soft, exact);
        if (const auto known = sought_.find(k); known != sought_.end() && answerFresh(known->second.at, Clock::now()))
            continue;
        if (!seen.insert(k).second) continue;
        *request.add_keys() = std::move(wire);
        held.asked.push_back(std::move(k));
    }
    if (held.asked.empty()) return std::nullopt;
    return held;
}

void RemoteCursor::takeSeeks(const zvremote::CursorReply& reply, const std::vector<std::string>& asked) const
{
    const auto got = Clock::now();
    if (reply.ok() && recno_ != 0 && reply.recno() == recno_ && reply.record().size() == current_->bytes().size())
        cache_[recno_] = {reply.record(), got};
    const size_t answered = std::min<size_t>(asked.size(), size_t(reply.found_size()));
    for (size_t i = 0; i < answered; ++i) {
        const zvremote::CursorReply& found = reply.found(int(i));
        FirstMove a{found.ok(), found.recno(), found.record(), got};
        if (a.recno != 0 && a.bytes.size() == current_->bytes().size()) {
            cache_[a.recno] = {a.bytes, got};
        } else {
            a.recno = 0;
            a.bytes.clear();
        }
        sought_[asked[i]] = std::move(a);
    }
}

// ------------------------------------------------------- seeks sent together

thread_local SeeksTogether* SeeksTogether::current_ = nullptr;

SeeksTogether::SeeksTogether() : outer_(current_)
{
    current_ = this;
}

// The seeks gathered go now: those of one session in one round trip, the
// first cursor's as the call, the others' along with it. Only a hint: a
// failure here is met again, and told, by the seek that follows.
SeeksTogether::~SeeksTogether()
{
    current_ = outer_;
    while (!held_.empty()) {
        std::vector<RemoteCursor::HeldSeeks> group;
        const Session* session = held_.front().cursor->session_.get();
        for (auto it = held_.begin(); it != held_.end();) {
            if (it->cursor->session_.get() == session && (group.empty() || group.size() <= size_t(kMostAlong))) {
                group.push_back(std::move(*it));
                it = held_.erase(it);
            } else {
                ++it;
            }
        }
        try {
            const RemoteCursor& first = *group.front().cursor;
            if (first.session_->broken) continue;
            for (size_t i = 1; i < group.size(); ++i) {
                group[i].cursor->ready(group[i].request);
                *group.front().request.add_along() = group[i].request;
            }
            const zvremote::CursorReply reply = first.call(group.front().request);
            first.takeSeeks(reply, group.front().asked);
            for (size_t i = 1; i < group.size() && int(i - 1) < reply.along_size(); ++i) {
                const zvremote::CursorReply& answer = reply.along(int(i - 1));
                const RemoteCursor& other = *group[i].cursor;
                other.recordCount_ = answer.record_count();
                if (answer.error_kind() != 0) {
                    other.scope_.reset();
                    continue;
                }
                other.takeSeeks(answer, group[i].asked);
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

// Room for the seek answers to come: those older than a second go, and all
// when that is not enough.
void RemoteCursor::keepSought() const
{
    const auto now = Clock::now();
    std::erase_if(sought_, [&](const auto& kept) { return !answerFresh(kept.second.at, now); });
    if (sought_.size() >= kSeeksKept) sought_.clear();
}

} // namespace zv::remote
