// The workstation's connection to the database server (server mode): one
// for the process, made at start-up from the settings. Tables pointed at the
// server open through it; the layers above see only these functions.
#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>

namespace zv::db {

class TableDataSet;

struct ServerLogin {
    QString host;
    int port = 5000;
    QString user;
    QString password;
    // Where the station keeps the fingerprints of the servers it trusts.
    QString pinFile;
    // Asked on first contact: show the fingerprint, true to trust it.
    std::function<bool(const QString& fingerprint)> acceptFirst;
    int timeoutSeconds = 10;
};

// Connects the process's server connection (replacing one made before);
// throws std::runtime_error with a Norwegian text.
void connectServer(const ServerLogin& login);
// Connects a separate connection, lists the served databases and ends it;
// throws as connectServer does.
QStringList serverDatabases(const ServerLogin& login);
// Ends the process's connection (the server frees its tables and locks).
void disconnectServer();
bool serverConnected();
// Round trips to the server made through the connection so far (for
// measurements); 0 without one.
quint64 serverRoundTrips();
// Whether an answer of the server got at `at` may still be used: got in the
// user action still running, or at most about a second after the end of the
// action it was got in (caches of the datasets follow the same rule).
bool serverAnswerFresh(std::chrono::steady_clock::time_point at);
// Every answer got so far is old from now on (a count of round trips
// starts afresh).
void forgetServerAnswers();
// A user action (a click, a key, a window opened) from its event until it
// has been handled: within it the station does not ask the server the same
// thing twice, and what it got ages from the action's end. Nested ones are
// one action. A wait for the user inside it (a dialog's own event loop)
// ends its turn there.
class UserAction {
public:
    UserAction();
    ~UserAction();
    UserAction(const UserAction&) = delete;
    UserAction& operator=(const UserAction&) = delete;
};
// Points a table at the server's database `database`; false (nothing
// changed) when there is no connection.
bool useServer(TableDataSet& table, const QString& database);
// Names the server's database the station works in, as useServer does for
// a table: the SQL provider's statements of that name (its connection
// string's Data Source, or the folder a report is given) then run on the
// server. False when there is no connection.
bool useServerDatabase(const QString& database);
// Whether `e` is the failure of a broken connection to the server (or of a
// session the server ended, or of a server that shows another certificate
// than the one trusted): the user is told, nothing else is wrong, and the
// next action connects again.
bool isBrokenConnection(const std::exception& e);

} // namespace zv::db
