// zv::remote::Connection: a workstation's session with zvserver. Connecting
// makes the TLS connection, pins the server's certificate on first contact
// (after the caller has accepted its fingerprint) and refuses a changed one,
// logs in, and keeps the session alive with a beat; the server ends the
// session, its tables and their locks, when the connection closes or the
// beats stop. Tables of the served databases open through open().
#pragma once

#include "sql/Served.h"
#include "xbase/TableCursor.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zv::remote {

// A failure to reach, trust or log in to the server, or a connection that
// broke; what() is the Norwegian text for the user.
class ConnectionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The text a broken connection gives.
extern const char* const kBrokenText;
// The text of a server at `where` ("host:port") that shows a certificate
// other than the one pinned for it, whose fingerprint is `seen`: at start
// and while running alike.
std::string certificateChangedText(const std::string& where, const std::string& seen);
// Whether `what` (a failure's text) tells of a connection that broke, a
// session the server ended or a server whose certificate changed: nothing
// else is wrong, and the next action connects again.
bool isConnectionFailure(std::string_view what);

struct ConnectOptions {
    std::string host;
    int port = 5000;
    std::string user;
    std::string password;
    // The file of pinned certificate fingerprints, one "host:port fingerprint" a line.
    std::string pinFile;
    // Asked on first contact with a server whose certificate is not pinned
    // yet: true pins the fingerprint and goes on; false refuses the server.
    std::function<bool(const std::string& fingerprint)> acceptFirst;
    // Seconds the connection and the login may take.
    int timeoutSeconds = 10;
};

// How a table is to stand when it opens. Sent with the open, the settings
// and the first move cost no round trips of their own: the cursor answers
// them from the open's reply.
struct OpenSettings {
    std::optional<xb::Environment> environment;
    bool hideDeleted = false;
    std::string order;
    bool descending = false;
    // The base filter and the query set after the order, as the station's
    // engine reads them on the table (empty: none).
    std::string filter, query;
    // The scope set after the order (a side left out is open).
    struct Scope {
        std::optional<xb::Value> top, bottom;
    };
    std::optional<Scope> scope;
    // The cursor moves to its first record.
    bool first = true;
    // The records the cursor shows come with the open, as visibleRecnos()
    // would read them next: for a list or a look-up that reads the table at
    // once.
    bool list = false;
    // The first record's memo texts come with it (those up to a size), and
    // the cursor's moves bring them from then on: for a record window that
    // shows its memos.
    bool memos = false;
};

class Connection : public xb::CursorSource, public std::enable_shared_from_this<Connection> {
public:
    // Throws ConnectionError.
    static std::shared_ptr<Connection> connect(const ConnectOptions& options);
    ~Connection() override;

    // The databases (folders) the server serves.
    std::vector<std::string> databases();
    // The SHA-256 fingerprint of the server's certificate ("AB:CD:...").
    const std::string& fingerprint() const;
    bool broken() const;
    // Round trips made for this connection's tables so far (for measurements).
    uint64_t calls() const;
    // Ends the session now (the server frees its tables and locks).
    void close();
    // After a broken connection: connects and logs in again with the same
    // options (the pinned certificate still checked) in a new session; the
    // tables opened before stay stale and must be opened again. Nothing
    // happens while the connection holds. Throws ConnectionError.
    void reconnect();

    std::unique_ptr<xb::TableCursor> open(const std::string& database, const std::string& table, xb::OpenMode mode,
                                          bool readOnly) override;
    // The SQL provider's statements over the tables of `database`, run on
    // the server (one round trip a statement, its rows streamed back).
    std::shared_ptr<sql::StatementServer> statements(const std::string& database);
    // One statement of `database` (what statements() runs). Throws
    // zv::sql::Error with the server's text, or the broken connection's.
    sql::ServedResult runStatement(const std::string& database, const sql::ServedRun& run,
                                   const std::function<bool()>& keepGoing);
    std::unique_ptr<xb::TableCursor> open(const std::string& database, const std::string& table, xb::OpenMode mode,
                                          bool readOnly, const OpenSettings& settings);
    // Several tables opened in one round trip, in order: each its cursor or
    // the failure open() would have thrown for it. Throws (the broken
    // connection's failure) only when the call as a whole failed.
    struct TableToOpen {
        std::string database;
        std::string table;
        xb::OpenMode mode = xb::OpenMode::Shared;
        bool readOnly = false;
        OpenSettings settings;
    };
    struct Opened {
        std::unique_ptr<xb::TableCursor> cursor;
        std::exception_ptr failure;
    };
    std::vector<Opened> openAll(const std::vector<TableToOpen>& tables);

    struct Impl;

private:
    explicit Connection(std::unique_ptr<Impl> impl);
    // Connects again when the connection broke; throws the broken
    // connection's failure when it cannot.
    void reconnectIfBroken();
    std::unique_ptr<xb::TableCursor> openTable(const std::string& database, const std::string& table,
                                               xb::OpenMode mode, bool readOnly, const OpenSettings* settings);
    // Tables opened as openAll() opens them; without settings as open()
    // without them.
    std::vector<Opened> openAll(const std::vector<TableToOpen>& tables, bool withSettings);
    std::shared_ptr<Impl> d_;
};

// The fingerprint of a PEM certificate as Connection shows it.
std::string certificateFingerprint(const std::string& pem);

} // namespace zv::remote
