/*
 * Runs a client connection to a remote table server over gRPC with TLS, and pins the server
 * certificate by its SHA-256 fingerprint. connect and reconnect call start, which opens the
 * channel, checks the certificate through PinVerifier, logs in and starts two threads on an Attach
 * stream: one writes beats and the other reads until the stream ends. Each Session holds the
 * token, the stub and a broken flag that failures set; the next open or statement then reconnects
 * with a fresh Session. Handle closes are queued, then either put at the front of the next batch
 * or sent alone by a closer thread after kCloseDelay. Statements stream their replies on a reader
 * thread while the calling thread polls keepGoing and can cancel.
 */
#include "Connection.h"
#include "RemoteCursor.h"
#include "Session.h"
#include "Wire.h"

#include <grpcpp/security/credentials.h>
#include <grpcpp/security/tls_certificate_verifier.h>
#include <grpcpp/security/tls_credentials_options.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include "sql/Error.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace zv::remote {

// Shown when the connection is lost, and also one of the phrases isConnectionFailure searches for,
// so any text built from it is recognised later.
const char* const kBrokenText =
    "Forbindelsen til databaseserveren er brutt. Det som ikke er lagret, står fortsatt i vinduet: "
    "prøv å lagre på nytt når forbindelsen er tilbake.";

namespace {

// Used by failureText when the server answers UNAUTHENTICATED.
const char* const kSessionEndedText =
    "Databaseserveren har avsluttet økten. Det som ikke er lagret, står fortsatt i vinduet: prøv å lagre på nytt.";
// What the certificate's text says whatever the server and fingerprint.
const char* const kCertificateChangedWords = "viser et annet sertifikat enn den gjorde første gang";

} // namespace

// The message always contains kCertificateChangedWords whatever where and seen are, which lets
// isConnectionFailure recognise it after it has been thrown and caught as text.
std::string certificateChangedText(const std::string& where, const std::string& seen)
{
    return "Databaseserveren " + where + " " + kCertificateChangedWords
           + ", og forbindelsen er avvist. Sertifikatet nå: " + seen
           + ". Kontakt den som drifter serveren før du kobler til på nytt.";
}

// Classifies an error text by substring search for any of the three fixed phrases; callers use it
// to pass such texts on unchanged instead of replacing them with kBrokenText.
bool isConnectionFailure(std::string_view what)
{
    return what.find(kBrokenText) != std::string_view::npos || what.find(kSessionEndedText) != std::string_view::npos
           || what.find(kCertificateChangedWords) != std::string_view::npos;
}

std::string CertificatePin::changedTo()
{
    std::lock_guard lock(mutex);
    // Empty on first contact (nothing expected), before any handshake (nothing seen), or when they
    // match; only a real mismatch yields the new fingerprint.
    return !expected.empty() && !seen.empty() && seen != expected ? seen : std::string();
}

std::unique_ptr<grpc::ClientContext> Session::context(int seconds) const
{
    // The caller owns the context; it carries the session token as metadata and an absolute
    // deadline seconds from now.
    auto ctx = std::make_unique<grpc::ClientContext>();
    ctx->AddMetadata("zv-session", token);
    ctx->set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(seconds));
    return ctx;
}

bool Session::tracing()
{
    // Read on every call, so setting the variable while running takes effect at the next trace.
    return std::getenv("ZV_REMOTE_TRACE") != nullptr;
}

void Session::trace(const std::string& what) const
{
    // calls is read when tracing, so lines traced from run show the count after its increment.
    if (tracing()) std::fprintf(stderr, "zvremote %llu: %s\n", (unsigned long long)calls.load(), what.c_str());
}

std::string Session::failureText(const grpc::Status& status) const
{
    // A pin mismatch outranks the status code, so a handshake that the verifier refused is
    // reported as a changed certificate rather than as a broken connection.
    const std::string changed = pin ? pin->changedTo() : std::string();
    if (!changed.empty()) return certificateChangedText(where, changed);
    return status.error_code() == grpc::StatusCode::UNAUTHENTICATED ? kSessionEndedText : kBrokenText;
}

void Session::failed(const grpc::Status& status)
{
    // Either way the next action connects again in a new session.
    broken = true;
    // Never returns; callers such as run and databases rely on the throw to leave the function.
    throw xb::Error(xb::Error::Kind::Io, "", failureText(status), "");
}

// Sets the stop flag under the lock so the closer's wait predicate sees it, then joins; closes
// still queued are dropped, which is why ~Connection flushes first.
Session::~Session()
{
    {
        std::lock_guard lock(closeMutex_);
        closerStop_ = true;
    }
    closeWake_.notify_all();
    if (closer_.joinable()) closer_.join();
}

// closingSince_ is set only when the queue goes from empty to non-empty, so the delay counts from
// the oldest pending close. After stop, new handles are ignored.
void Session::closeLater(uint64_t handle)
{
    std::unique_lock lock(closeMutex_);
    if (closerStop_) return;
    if (closing_.empty()) closingSince_ = std::chrono::steady_clock::now();
    closing_.push_back(handle);
    // The closer thread starts lazily with the first queued close and lives until the destructor.
    if (!closer_.joinable()) {
        // Waits for closes, and sends those no request took within the delay.
        closer_ = std::thread([this] {
            std::unique_lock l(closeMutex_);
            while (!closerStop_) {
                if (closing_.empty()) {
                    closeWake_.wait(l, [this] { return closerStop_ || !closing_.empty(); });
                    continue;
                }
                // If a batch took the queue meanwhile, closing_ is empty and the loop goes back to
                // waiting without sending.
                const auto due = closingSince_ + kCloseDelay;
                if (std::chrono::steady_clock::now() < due) {
                    closeWake_.wait_until(l, due);
                    continue;
                }
                // sendCloses drops and retakes the lock around the call, so the loop condition is
                // checked again with the lock held.
                sendCloses(l);
            }
        });
    }
    lock.unlock();
    closeWake_.notify_all();
}

int Session::takeCloses(zvremote::Batch& batch)
{
    std::unique_lock lock(closeMutex_);
    // Waiting until no close batch is in flight means closes sent alone have finished before this
    // batch goes out. The returned count tells the caller how many leading answers belong to
    // closes.
    closeWake_.wait(lock, [this] { return !closeInFlight_; });
    for (const uint64_t h : closing_) {
        zvremote::Operation* close = batch.add_operations();
        close->set_handle(h);
        close->mutable_close();
    }
    const int taken = int(closing_.size());
    closing_.clear();
    return taken;
}

void Session::flushCloses()
{
    // Sends every queued close now and synchronously, whatever the delay; used before the beat
    // stream ends.
    std::unique_lock lock(closeMutex_);
    closeWake_.wait(lock, [this] { return !closeInFlight_; });
    sendCloses(lock);
}

// One batch of all the closes waiting, sent with the lock let go (a batch
// that would take them waits for it).
void Session::sendCloses(std::unique_lock<std::mutex>& lock)
{
    if (closing_.empty()) return;
    std::vector<uint64_t> handles;
    // The handles are taken out even on a broken session, so a broken session drops its queued
    // closes.
    handles.swap(closing_);
    if (broken) return;
    // While set, takeCloses and flushCloses wait, and the close goes out with the mutex released.
    closeInFlight_ = true;
    lock.unlock();
    zvremote::Batch batch;
    for (const uint64_t h : handles) {
        zvremote::Operation* close = batch.add_operations();
        close->set_handle(h);
        close->mutable_close();
    }
    zvremote::BatchReply out;
    auto ctx = context(5);
    trace("close " + std::to_string(handles.size()) + " (on its own)");
    // The reply and status are not examined, so a failed close neither throws nor marks the
    // session broken.
    stub->Run(ctx.get(), batch, &out);
    lock.lock();
    closeInFlight_ = false;
    closeWake_.notify_all();
}

// Sends the queued closes first and then the caller's operations, which are moved out and leave
// batch empty, and returns only the caller's answers in order. Example: 2 closes and 3 operations
// make 5 operations sent; answers 2 to 4 are returned.
std::vector<zvremote::Answer> Session::run(zvremote::Batch& batch, const std::string& what, int seconds)
{
    // A broken session fails before anything is sent; failed throws.
    if (broken) failed(grpc::Status(grpc::StatusCode::UNAVAILABLE, "brutt"));
    zvremote::Batch sent;
    const int closes = takeCloses(sent);
    // Swap moves each operation into sent without copying it.
    for (zvremote::Operation& op : *batch.mutable_operations()) sent.add_operations()->Swap(&op);
    batch.clear_operations();
    ++calls;
    if (tracing()) {
        std::string ops;
        // Starts at closes so the trace lists only the caller's operations.
        for (int i = closes; i < sent.operations_size(); ++i) {
            const zvremote::Operation& op = sent.operations(i);
            ops.append(" ").append(operationName(op));
            if (op.handle() != 0) ops.append(" #").append(std::to_string(op.handle()));
        }
        trace(what + ":" + ops + (closes ? " -close " + std::to_string(closes) : std::string()));
    }
    zvremote::BatchReply reply;
    auto ctx = context(seconds);
    const grpc::Status status = stub->Run(ctx.get(), sent, &reply);
    if (!status.ok()) {
        // A server Failure other than NO_SESSION is the request's own error: it is thrown as is
        // and the session stays usable. NO_SESSION, or no Failure at all, goes to failed, which
        // marks the session broken.
        const std::optional<zvremote::Failure> failure = failureOf(status);
        if (failure && failure->reason() != zvremote::Failure::NO_SESSION) throw errorOf(*failure);
        failed(status);
    }
    // Checked before indexing, so the offset by closes lines up answer with operation.
    if (reply.answers_size() != sent.operations_size())
        throw xb::Error(xb::Error::Kind::Io, what, "tjener", "tjeneren svarte ikke på alt den ble bedt om");
    std::vector<zvremote::Answer> answers;
    answers.reserve(size_t(sent.operations_size() - closes));
    for (int i = closes; i < reply.answers_size(); ++i) answers.push_back(std::move(*reply.mutable_answers(i)));
    return answers;
}

// Colon-separated uppercase hex of the SHA-256 digest; bytes 0xAB, 0x05 give "AB:05", and 32 bytes
// give 95 characters. Empty when the PEM cannot be parsed.
std::string certificateFingerprint(const std::string& pem)
{
    BIO* bio = BIO_new_mem_buf(pem.data(), int(pem.size()));
    X509* cert = bio ? PEM_read_bio_X509(bio, nullptr, nullptr, nullptr) : nullptr;
    if (bio) BIO_free(bio);
    if (!cert) return {};
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    X509_digest(cert, EVP_sha256(), md, &n);
    X509_free(cert);
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned int i = 0; i < n; ++i) {
        if (i) out += ':';
        out += hex[md[i] >> 4];
        out += hex[md[i] & 15];
    }
    return out;
}

namespace {

// Accepts the server's certificate when its fingerprint is the pinned one;
// on first contact (nothing pinned) accepts it and remembers it, so the
// caller can show it before anything is sent.
class PinVerifier : public grpc::experimental::ExternalCertificateVerifier {
public:
    explicit PinVerifier(std::shared_ptr<CertificatePin> state) : state_(std::move(state)) {}

    // Returning true means the result is given at once through sync_status, so the callback is
    // unused. The fingerprint is recorded even when rejected, so start and failureText can report
    // what was seen. An empty fingerprint (unparsable certificate) is always refused.
    bool Verify(grpc::experimental::TlsCustomVerificationCheckRequest* request, std::function<void(grpc::Status)>,
                grpc::Status* sync_status) override
    {
        const grpc::string_ref pem = request->peer_cert();
        const std::string fp = certificateFingerprint(std::string(pem.data(), pem.size()));
        std::lock_guard lock(state_->mutex);
        state_->seen = fp;
        if (fp.empty() || (!state_->expected.empty() && fp != state_->expected))
            *sync_status = grpc::Status(grpc::StatusCode::UNAUTHENTICATED, "sertifikatet er endret");
        else
            *sync_status = grpc::Status::OK;
        return true;
    }
    // Nothing to cancel, since Verify never answers asynchronously.
    void Cancel(grpc::experimental::TlsCustomVerificationCheckRequest*) override {}

private:
    std::shared_ptr<CertificatePin> state_;
};

std::string pinKey(const ConnectOptions& o)
{
    // The port is part of the key, so one host on two ports gets two pins.
    return o.host + ":" + std::to_string(o.port);
}

// Each line is "key fingerprint"; the first matching line wins. A missing file or key gives an
// empty pin, which start treats as first contact.
std::string readPin(const std::string& file, const std::string& key)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string k, fp;
        if (words >> k >> fp && k == key) return fp;
    }
    return {};
}

// Rewrites the whole file: keeps every line with another key, drops blank lines (the read of k
// fails) and appends the new pin. A failure to create the directory is ignored; a failed write
// throws.
void writePin(const std::string& file, const std::string& key, const std::string& fp)
{
    std::vector<std::string> lines;
    {
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string k;
            if (words >> k && k != key) lines.push_back(line);
        }
    }
    lines.push_back(key + " " + fp);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    std::ofstream out(file, std::ios::trunc);
    for (const std::string& l : lines) out << l << "\n";
    if (!out)
        throw ConnectionError("Kunne ikke lagre serverens sertifikat i " + file + ".");
}

} // namespace

// Outlives sessions: options are reused by every reconnect, while session is replaced by each
// start.
struct Connection::Impl {
    ConnectOptions options;
    std::shared_ptr<Session> session = std::make_shared<Session>();
    // The fingerprint seen by the latest successful start.
    std::string fingerprint;
    // Guards stopping; the beat thread waits on stop with it, and the listen thread holds it while
    // deciding whether to mark broken.
    std::mutex mutex;
    std::condition_variable stop;
    bool stopping = false;
    bool closed = false;   // ended by this station: never connects again
    // The session's stream: one thread writes its beats, another waits on
    // it for its end. The waiting one also keeps the connection read while
    // the station is idle, so that pings are answered and their answers
    // heard at once (else only when the next call or beat looks).
    std::unique_ptr<grpc::ClientContext> attachContext;
    std::shared_ptr<grpc::ClientReaderWriter<zvremote::Beat, zvremote::Beat>> attach;
    std::thread beat;
    std::thread listen;

    // Only the first call after a start does the work; later calls return at once. TryCancel is
    // issued under the lock after stopping is set, so the listen thread's Read ends and it sees
    // the end as deliberate. Both threads are joined before Finish.
    void endBeat()
    {
        {
            std::lock_guard lock(mutex);
            if (stopping) return;
            stopping = true;
            if (attachContext) attachContext->TryCancel();
        }
        stop.notify_all();
        if (beat.joinable()) beat.join();
        if (listen.joinable()) listen.join();
        if (attach) attach->Finish();
        attach.reset();
    }
};

Connection::Connection(std::unique_ptr<Impl> impl) : d_(std::move(impl)) {}

Connection::~Connection()
{
    // Queued closes are sent while the session is still logged in, and only then is the beat
    // ended.
    d_->session->flushCloses();
    d_->endBeat();
}

namespace {

// Connects, checks the certificate, logs in and starts the beat, in a new
// session of impl.
void start(Connection::Impl& impl);

} // namespace

// A failed start throws ConnectionError before any Connection exists; the shared_ptr result is
// what statements relies on through shared_from_this.
std::shared_ptr<Connection> Connection::connect(const ConnectOptions& options)
{
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    start(*impl);
    return std::shared_ptr<Connection>(new Connection(std::move(impl)));
}

void Connection::reconnect()
{
    // Does nothing while the session is healthy; after close it refuses with kBrokenText.
    if (!d_->session->broken) return;
    if (d_->closed) throw ConnectionError(kBrokenText);
    d_->endBeat();
    // Cleared after endBeat so the new beat loop runs; the thread objects are already joined and
    // are reset so start can assign new ones.
    d_->stopping = false;
    d_->attachContext.reset();
    d_->beat = std::thread();
    d_->listen = std::thread();
    start(*d_);
}

namespace {

void start(Connection::Impl& implRef)
{
    const ConnectOptions& options = implRef.options;
    Connection::Impl* impl = &implRef;
    // Temporary tags carry over to the new Session, while cursors still holding the previous
    // Session keep seeing it broken.
    const std::shared_ptr<TemporaryTags> temporaryTags = impl->session->temporaryTags;
    impl->session = std::make_shared<Session>();
    impl->session->temporaryTags = temporaryTags;
    // Broken until logged in: a start that fails leaves the next action to
    // try again.
    impl->session->broken = true;
    const std::string where = options.host + ":" + std::to_string(options.port);
    // Checked after the new session is marked broken, so an empty host also leaves the next action
    // to try again.
    if (options.host.empty()) throw ConnectionError("Det er ikke satt adresse til databaseserveren.");
    auto state = std::make_shared<CertificatePin>();
    // Without a pin file nothing is ever expected, so every connect is a first contact that goes
    // through acceptFirst.
    state->expected = options.pinFile.empty() ? std::string() : readPin(options.pinFile, pinKey(options));
    impl->session->where = where;
    impl->session->pin = state;

    grpc::experimental::TlsChannelCredentialsOptions tls;
    // gRPC's own chain and host-name checks are off; acceptance of the server rests on PinVerifier
    // alone.
    tls.set_verify_server_certs(false);
    tls.set_check_call_host(false);
    tls.set_certificate_verifier(grpc::experimental::ExternalCertificateVerifier::Create<PinVerifier>(state));
    grpc::ChannelArguments args;
    for (const auto& [name, value] : keepAliveArguments(false)) args.SetInt(name, value);
    // Replies of up to 256 MiB are accepted.
    args.SetInt(GRPC_ARG_MAX_RECEIVE_MESSAGE_LENGTH, 256 * 1024 * 1024);
    Session& s = *impl->session;
    s.channel = grpc::CreateCustomChannel(where, grpc::experimental::TlsCredentials(tls), args);
    s.stub = zvremote::Tables::NewStub(s.channel);

    const auto deadline = std::chrono::system_clock::now() + std::chrono::seconds(options.timeoutSeconds);
    // A refused or unknown address fails at once rather than at the deadline.
    bool up = false;
    for (;;) {
        // GetState(true) asks an idle channel to start connecting.
        const grpc_connectivity_state st = s.channel->GetState(true);
        if (st == GRPC_CHANNEL_READY) {
            up = true;
            break;
        }
        if (st == GRPC_CHANNEL_TRANSIENT_FAILURE || st == GRPC_CHANNEL_SHUTDOWN) break;
        // Returns false at the deadline, which leaves up false.
        if (!s.channel->WaitForStateChange(st, deadline)) break;
    }
    std::string seen;
    {
        std::lock_guard lock(state->mutex);
        seen = state->seen;
    }
    // Checked before up: a certificate refused by the verifier leaves the channel not ready, and
    // this reports the certificate instead of the generic failure.
    const std::string changed = state->changedTo();
    if (!changed.empty()) throw ConnectionError(certificateChangedText(where, changed));
    if (!up)
        throw ConnectionError("Fikk ikke kontakt med databaseserveren " + where
                              + " over en kryptert forbindelse. Sjekk adressen og porten, og at tjenesten kjører.");
    impl->fingerprint = seen;
    // First contact: the fingerprint is shown to acceptFirst, and a missing callback refuses. The
    // pin is written to the file before expected is set.
    if (state->expected.empty()) {
        if (!options.acceptFirst || !options.acceptFirst(seen))
            throw ConnectionError("Databaseserverens sertifikat ble ikke godtatt. Forbindelsen er avvist.");
        if (!options.pinFile.empty()) writePin(options.pinFile, pinKey(options), seen);
        // From now on the channel's own reconnections must show it too.
        std::lock_guard lock(state->mutex);
        state->expected = seen;
    }

    zvremote::LoginRequest login;
    login.set_user(options.user);
    login.set_password(options.password);
    zvremote::LoginReply reply;
    grpc::ClientContext ctx;
    // Login gets 20 seconds more than the connect timeout.
    ctx.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(options.timeoutSeconds + 20));
    const grpc::Status status = s.stub->Login(&ctx, login, &reply);
    // Both codes are reported as a wrong user name or password.
    if (status.error_code() == grpc::StatusCode::UNAUTHENTICATED || status.error_code() == grpc::StatusCode::PERMISSION_DENIED)
        throw ConnectionError("Databaseserveren godtok ikke brukernavnet eller passordet.");
    if (!status.ok())
        throw ConnectionError("Innloggingen på databaseserveren " + where + " feilet: " + status.error_message());
    s.token = reply.session();
    // broken is cleared only here, after the token is set.
    s.broken = false;

    // The beat: a stream held open for the session's life.
    Connection::Impl* d = impl;
    // A year's deadline keeps the stream open for the session's life; the context carries the
    // token like any call.
    d->attachContext = s.context(60 * 60 * 24 * 365);
    auto stream = std::shared_ptr<grpc::ClientReaderWriter<zvremote::Beat, zvremote::Beat>>(
        s.stub->Attach(d->attachContext.get()));
    d->attach = stream;
    const std::chrono::milliseconds every = keepAlive().beat;
    // Sequence numbers start at 1. Write runs with the mutex released so endBeat can take it; a
    // failed write marks the session broken. wait_for wakes early once stopping is set.
    d->beat = std::thread([d, stream, every] {
        uint64_t n = 0;
        std::unique_lock lock(d->mutex);
        while (!d->stopping) {
            zvremote::Beat beat;
            beat.set_sequence(++n);
            lock.unlock();
            const bool sent = stream->Write(beat);
            lock.lock();
            if (!sent) {
                d->session->broken = true;
                break;
            }
            d->stop.wait_for(lock, every, [d] { return d->stopping; });
        }
        lock.unlock();
        stream->WritesDone();
    });
    // The server sends nothing on the stream: it ends when the server ended
    // the session or the connection closed, and the next action connects
    // again.
    d->listen = std::thread([d, stream, session = impl->session] {
        zvremote::Beat beat;
        // Incoming beats are discarded. The thread captures its own session, so an end marks that
        // session and never a later one.
        while (stream->Read(&beat)) {
        }
        std::lock_guard lock(d->mutex);
        // stopping is read under the mutex that endBeat sets it with, so an end caused by endBeat
        // does not mark the session broken.
        if (!d->stopping) session->broken = true;
    });
}

} // namespace

std::vector<std::string> Connection::databases()
{
    zvremote::ListDatabasesRequest in;
    zvremote::ListDatabasesReply out;
    auto ctx = d_->session->context(30);
    // No reconnect here: a broken or failing session throws through failed.
    const grpc::Status status = d_->session->stub->ListDatabases(ctx.get(), in, &out);
    if (!status.ok()) d_->session->failed(status);
    return {out.names().begin(), out.names().end()};
}

const std::string& Connection::fingerprint() const
{
    return d_->fingerprint;
}

bool Connection::broken() const
{
    // Reflects the current session only; a reconnect replaces it.
    return d_->session->broken;
}

uint64_t Connection::calls() const
{
    return d_->session->calls;
}

void Connection::close()
{
    d_->session->flushCloses();
    d_->endBeat();
    // closed stops every later reconnect, and broken makes the next action fail with kBrokenText.
    d_->closed = true;
    d_->session->broken = true;
}

std::unique_ptr<xb::TableCursor> Connection::open(const std::string& database, const std::string& table,
                                                  xb::OpenMode mode, bool readOnly)
{
    return openTable(database, table, mode, readOnly, nullptr);
}

std::unique_ptr<xb::TableCursor> Connection::open(const std::string& database, const std::string& table,
                                                  xb::OpenMode mode, bool readOnly, const OpenSettings& settings)
{
    return openTable(database, table, mode, readOnly, &settings);
}

namespace {

// A table's open and what goes with it (its settings, its first move, its
// list) put into the batch; how many operations that is.
int addOpen(zvremote::Batch& batch, const std::string& database, const std::string& table, xb::OpenMode mode,
            bool readOnly, const OpenSettings* settings)
{
    // The count returned is one for the open plus whatever addSettings adds; exclusive comes from
    // the open mode.
    zvremote::Open* open = batch.add_operations()->mutable_open();
    open->set_database(database);
    open->set_table(table);
    open->set_exclusive(mode == xb::OpenMode::Exclusive);
    open->set_read_only(readOnly);
    return 1 + (settings ? RemoteCursor::addSettings(*settings, batch) : 0);
}

// The table's cursor from the answers to its open and what went with it,
// or the failure the open's answer gives.
std::unique_ptr<xb::TableCursor> opened(const std::shared_ptr<Session>& session, const zvremote::Open& request,
                                        const zvremote::Answer* answers, int count, const OpenSettings* settings)
{
    // answers[0] answers the open; the following count - 1 answers belong to the settings and go
    // to the cursor.
    const zvremote::Answer& open = answers[0];
    if (open.has_failure()) throw errorOf(open.failure());
    if (!open.has_open())
        throw xb::Error(xb::Error::Kind::Io, request.database() + "/" + request.table(), "åpne",
                        "tjeneren svarte ikke for tabellen");
    auto cursor = std::make_unique<RemoteCursor>(session, open, std::vector<zvremote::Answer>(answers + 1, answers + count),
                                                 settings);
    // Exclusive opens make the cursor close at once instead of through the delayed queue.
    if (request.exclusive()) cursor->closeAtOnce();
    // The flag passed is whether the table was opened writable.
    cursor->restoreTemporaryTags(!request.read_only());
    return cursor;
}

} // namespace

void Connection::reconnectIfBroken()
{
    if (!d_->session->broken) return;
    try {
        reconnect();
    } catch (const ConnectionError& e) {
        // A changed certificate is told as at start; any other failure to
        // connect again as the broken connection it is.
        if (isConnectionFailure(e.what())) throw xb::Error(xb::Error::Kind::Io, "", e.what(), "");
        // failed throws, so this catch never falls through; other connection errors become the
        // broken-connection error.
        d_->session->failed(grpc::Status(grpc::StatusCode::UNAVAILABLE, "brutt"));
    }
}

std::unique_ptr<xb::TableCursor> Connection::openTable(const std::string& database, const std::string& table,
                                                       xb::OpenMode mode, bool readOnly, const OpenSettings* settings)
{
    // Without settings a default OpenSettings fills the slot, but withSettings is false so it is
    // not sent.
    TableToOpen wanted{database, table, mode, readOnly, settings ? *settings : OpenSettings()};
    std::vector<Opened> one = openAll({wanted}, settings != nullptr);
    // The one table's failure is rethrown as the exception opened raised.
    if (one.front().failure) std::rethrow_exception(one.front().failure);
    return std::move(one.front().cursor);
}

std::vector<Connection::Opened> Connection::openAll(const std::vector<TableToOpen>& tables)
{
    return openAll(tables, true);
}

// Tables go in chunks of kMostOpensTogether, one batch each, reconnecting before each chunk if
// needed. Failures of one table are kept in its Opened; a failure of the whole batch propagates
// and discards earlier results.
std::vector<Connection::Opened> Connection::openAll(const std::vector<TableToOpen>& tables, bool withSettings)
{
    std::vector<Opened> out;
    out.reserve(tables.size());
    for (size_t from = 0; from < tables.size(); from += size_t(kMostOpensTogether)) {
        const size_t to = std::min(tables.size(), from + size_t(kMostOpensTogether));
        reconnectIfBroken();
        const std::shared_ptr<Session> session = d_->session;
        zvremote::Batch batch;
        std::string names;
        std::vector<int> counts;
        for (size_t i = from; i < to; ++i) {
            const TableToOpen& wanted = tables[i];
            counts.push_back(addOpen(batch, wanted.database, wanted.table, wanted.mode, wanted.readOnly,
                                     withSettings ? &wanted.settings : nullptr));
            names += (names.empty() ? "" : " ") + wanted.table;
        }
        // Copied before run, which moves the operations out of batch; indexing requests by table
        // relies on addOpen adding one open per table.
        std::vector<zvremote::Open> requests;
        for (const zvremote::Operation& op : batch.operations())
            if (op.has_open()) requests.push_back(op.open());
        const std::vector<zvremote::Answer> answers = session->run(batch, "open " + names, 120);
        // at walks the answers by each table's count: counts {3, 1} give the first table answers 0
        // to 2 and the second answer 3.
        size_t at = 0;
        for (size_t i = from; i < to; ++i) {
            const int count = counts[i - from];
            Opened one;
            try {
                one.cursor = opened(session, requests[i - from], answers.data() + at, count,
                                    withSettings ? &tables[i].settings : nullptr);
            } catch (...) {
                one.failure = std::current_exception();
            }
            at += size_t(count);
            out.push_back(std::move(one));
        }
    }
    return out;
}

namespace {

// Statements of one served database, through the connection (and the
// session it has at the time of each statement).
class RemoteStatements final : public sql::StatementServer {
public:
    RemoteStatements(std::shared_ptr<Connection> connection, std::string database)
        : connection_(std::move(connection)), database_(std::move(database))
    {
    }
    // Each statement goes through the connection, so it uses whatever session the connection has
    // at that moment.
    sql::ServedResult run(const sql::ServedRun& run, const std::function<bool()>& keepGoing) override
    {
        return connection_->runStatement(database_, run, keepGoing);
    }

private:
    std::shared_ptr<Connection> connection_;
    std::string database_;
};

} // namespace

std::shared_ptr<sql::StatementServer> Connection::statements(const std::string& database)
{
    return std::make_shared<RemoteStatements>(shared_from_this(), database);
}

sql::ServedResult Connection::runStatement(const std::string& database, const sql::ServedRun& run,
                                           const std::function<bool()>& keepGoing)
{
    // Reconnect failures become sql::Error, keeping the certificate text and replacing anything
    // else with kBrokenText.
    if (d_->session->broken) {
        try {
            reconnect();
        } catch (const ConnectionError& e) {
            throw sql::Error(isConnectionFailure(e.what()) ? e.what() : kBrokenText);
        }
    }
    zvremote::StatementRequest request;
    request.set_database(database);
    request.set_statement(run.statement);
    for (const auto& [index, value] : run.byIndex) {
        zvremote::SqlParameter* p = request.add_parameters();
        p->set_index(index);
        toWire(value, p->mutable_value());
    }
    for (const auto& [name, value] : run.byName) {
        zvremote::SqlParameter* p = request.add_parameters();
        p->set_name(name);
        toWire(value, p->mutable_value());
    }
    request.set_describe(run.describeOnly);
    request.set_time_limit_ms(run.timeLimit.count());
    request.set_with_deleted(!run.hideDeleted);
    request.set_today(run.today);
    request.set_century_start(run.centuryStart);

    // The rows are read by a thread of their own while this one asks
    // keepGoing (the busy window keeps its events going there).
    const std::shared_ptr<Session> session = d_->session;
    // Queued closes ride in the request's before list; their count is used only in the trace.
    const int closes = session->takeCloses(*request.mutable_before());
    auto ctx = session->context(15 * 60);
    ++session->calls;
    // The statement's text only: its values (which may be anything the user
    // typed) stay out of the trace.
    if (Session::tracing()) {
        std::string text;
        for (const char ch : run.statement) {
            // Whitespace runs collapse to one space and leading whitespace is dropped: "SELECT\n\t
            // *" becomes "SELECT *".
            const bool space = ch == '\n' || ch == '\r' || ch == '\t' || ch == ' ';
            if (!space) text += ch;
            else if (!text.empty() && text.back() != ' ') text += ' ';
        }
        session->trace("SQL " + database + ": " + text + " (" + std::to_string(request.parameters_size())
                       + " verdier)" + (closes ? " -close " + std::to_string(closes) : std::string()));
    }
    // Shared between the reader thread and this one; every field is touched only under mutex.
    struct Shared {
        std::mutex mutex;
        std::condition_variable arrived;
        std::deque<zvremote::StatementReply> replies;
        bool finished = false;
        grpc::Status status;
    } shared;
    std::unique_ptr<grpc::ClientReader<zvremote::StatementReply>> reader = session->stub->Statement(ctx.get(), request);
    // Captures by reference; it is joined after the loop below.
    std::thread readRows([&shared, &reader] {
        zvremote::StatementReply reply;
        while (reader->Read(&reply)) {
            std::lock_guard lock(shared.mutex);
            shared.replies.push_back(std::move(reply));
            shared.arrived.notify_one();
            // The moved-from reply is cleared so the next Read starts from an empty message.
            reply.Clear();
        }
        grpc::Status status = reader->Finish();
        std::lock_guard lock(shared.mutex);
        shared.status = std::move(status);
        shared.finished = true;
        shared.arrived.notify_one();
    });

    sql::ServedResult result;
    bool first = true, cancelled = false;
    // Columns and parameter names come from the first reply only; values from every reply append
    // flat, and rowsRead keeps the largest count reported.
    const auto take = [&](const zvremote::StatementReply& reply) {
        if (first) {
            for (const zvremote::SqlColumn& c : reply.columns()) result.columns.push_back(columnOf(c));
            for (const std::string& p : reply.parameters()) result.parameters.push_back(p);
            first = false;
        }
        for (const zvremote::Value& v : reply.values()) result.values.push_back(sqlValueOf(v));
        result.rowsRead = std::max<uint64_t>(result.rowsRead, reply.rows_read());
    };
    std::unique_lock lock(shared.mutex);
    for (;;) {
        // The 100 ms wait means keepGoing is asked at least that often while no rows arrive.
        shared.arrived.wait_for(lock, std::chrono::milliseconds(100),
                                [&] { return shared.finished || !shared.replies.empty(); });
        while (!shared.replies.empty()) {
            const zvremote::StatementReply reply = std::move(shared.replies.front());
            shared.replies.pop_front();
            // The lock is released while converting a reply so the reader can keep queueing.
            lock.unlock();
            take(reply);
            lock.lock();
        }
        if (shared.finished) break;
        lock.unlock();
        // Once cancelled, keepGoing is not asked again; the loop keeps draining until the reader
        // finishes after TryCancel.
        const bool goOn = cancelled || keepGoing();
        lock.lock();
        if (!goOn && !cancelled) {
            cancelled = true;
            ctx->TryCancel();
        }
    }
    lock.unlock();
    readRows.join();
    // Cancellation is reported ahead of whatever status the cancelled call ended with.
    if (cancelled) throw sql::Error("Spørringen ble avbrutt.");
    // The statement's own failure: its text as the provider gave it.
    if (const std::optional<zvremote::Failure> failure = failureOf(shared.status);
        failure && failure->reason() != zvremote::Failure::NO_SESSION)
        throw sql::Error(failure->detail());
    // Only these three codes mark the session broken; other failures throw and leave it usable.
    if (!shared.status.ok()) {
        if (shared.status.error_code() == grpc::StatusCode::UNAUTHENTICATED
            || shared.status.error_code() == grpc::StatusCode::UNAVAILABLE
            || shared.status.error_code() == grpc::StatusCode::DEADLINE_EXCEEDED)
            session->broken = true;
        throw sql::Error(session->failureText(shared.status));
    }
    return result;
}

} // namespace zv::remote
