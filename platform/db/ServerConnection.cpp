/*
 * Keeps the process's one server connection and the database name served through it in
 * function-local statics. connectServer replaces the connection and registers statementsFor with
 * the SQL provider. disconnectServer closes it, clears the name and unregisters the provider.
 * useServer and useServerDatabase record a name only while a connection exists, and serverFor
 * matches later names against it. UserAction brackets each user action for the freshness rules in
 * remote, hooking the event loop of the program's thread only once.
 */
#include "ServerConnection.h"
#include "ServerSource.h"
#include "TableDataSet.h"

#include "remote/Connection.h"
#include "remote/Freshness.h"
#include "remote/RemoteCursor.h"
#include "sql/Served.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QThread>

#include <memory>

namespace zv::db {

namespace {

std::shared_ptr<remote::Connection>& current()
{
    static std::shared_ptr<remote::Connection> connection;
    return connection;
}

// The database name the tables pointed at the server carry.
QString& servedDatabase()
{
    static QString name;
    return name;
}

remote::ConnectOptions optionsOf(const ServerLogin& login)
{
    remote::ConnectOptions o;
    o.host = login.host.trimmed().toStdString();
    // A port of zero or less falls back to 5000; login.port -1 gives 5000.
    o.port = login.port > 0 ? login.port : 5000;
    o.user = login.user.toStdString();
    o.password = login.password.toStdString();
    o.pinFile = login.pinFile.toStdString();
    o.timeoutSeconds = login.timeoutSeconds;
    // The callback is set only when the login has one; the wrapper turns the fingerprint string
    // into a QString for it.
    if (login.acceptFirst)
        o.acceptFirst = [ask = login.acceptFirst](const std::string& fp) { return ask(QString::fromStdString(fp)); };
    return o;
}

// The SQL provider asks here whether a folder name is the served database.
std::shared_ptr<sql::StatementServer> statementsFor(const std::string& folder)
{
    const ServedDatabase served = serverFor(QString::fromStdString(folder));
    const auto connection = std::dynamic_pointer_cast<remote::Connection>(served.server);
    // Null when the folder is not the served database or the server is not a remote::Connection.
    return connection ? connection->statements(served.name.toStdString()) : nullptr;
}

} // namespace

void connectServer(const ServerLogin& login)
{
    current() = remote::Connection::connect(optionsOf(login));
    sql::setServedFolders(&statementsFor);
}

QStringList serverDatabases(const ServerLogin& login)
{
    // A connection of its own, closed before returning: the process's connection in current() is
    // left as it was.
    auto connection = remote::Connection::connect(optionsOf(login));
    QStringList out;
    for (const std::string& name : connection->databases()) out << QString::fromStdString(name);
    connection->close();
    return out;
}

void disconnectServer()
{
    // The pointer is reset and the name cleared even without a connection, so this can be called
    // twice.
    if (current()) current()->close();
    current().reset();
    servedDatabase().clear();
    sql::setServedFolders({});
}

bool serverConnected()
{
    return current() && !current()->broken();
}

quint64 serverRoundTrips()
{
    return current() ? current()->calls() : 0;
}

bool serverAnswerFresh(std::chrono::steady_clock::time_point at)
{
    return remote::answerFresh(at);
}

void forgetServerAnswers()
{
    remote::forgetAnswers();
}

UserAction::UserAction()
{
    // The event loop of the program's thread is watched from its first
    // action on: a wait for the user inside an action (a dialog's own loop)
    // ends the action's turn.
    static bool watched = false;
    QCoreApplication* app = QCoreApplication::instance();
    // The dispatcher is per thread, so only the application's thread is hooked; the flag stays
    // false until a dispatcher exists.
    if (!watched && app && QThread::currentThread() == app->thread()) {
        if (auto* loop = QAbstractEventDispatcher::instance()) {
            QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock, loop, [] { remote::userActionWaits(); });
            watched = true;
        }
    }
    remote::beginUserAction();
}

UserAction::~UserAction()
{
    remote::endUserAction();
}

bool useServer(TableDataSet& table, const QString& database)
{
    if (!current()) return false;
    table.setDatabaseName(database);
    table.setServer(current());
    servedDatabase() = database;
    return true;
}

bool isBrokenConnection(const std::exception& e)
{
    return remote::isConnectionFailure(e.what());
}

bool useServerDatabase(const QString& database)
{
    if (!current() || database.isEmpty()) return false;
    servedDatabase() = database;
    return true;
}

ServedDatabase serverFor(const QString& database)
{
    const QString& served = servedDatabase();
    // An empty name or no served database matches nothing.
    if (!current() || database.isEmpty() || served.isEmpty()) return {};
    const auto absolute = [](const QString& name) {
        return QDir::cleanPath(QDir::current().absoluteFilePath(name)).toUpper();
    };
    // A name matches either case-insensitively ("kunde" for "KUNDE") or as the same absolute path
    // in the current folder, upper-cased ("./kunde" and "KUNDE" both become <cwd>/KUNDE).
    if (served.compare(database, Qt::CaseInsensitive) != 0 && absolute(served) != absolute(database)) return {};
    return {current(), served};
}

} // namespace zv::db
