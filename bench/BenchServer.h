// A zvserver for a bench: it serves the databases under `root` of the
// bench's folder, keeps its state in `state` beside it, knows one user and
// listens on loopback on a port of its own. connect() logs in, on the
// server's port or on another that leads to it (a delayed link's).
#pragma once

#include "remote/Connection.h"
#include "Server.h"
#include "Users.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace bench {

class BenchServer {
public:
    // Serves the databases under `root` of the bench's folder; a second
    // server in one bench takes a root of its own (and state beside it).
    explicit BenchServer(const QTemporaryDir& dir, const QString& root = QStringLiteral("root"))
        : server_(options(dir, root))
    {
    }

    // The folder of the database BENCH the server serves (made when missing).
    static QString database(const QTemporaryDir& dir)
    {
        QDir(dir.path()).mkpath(QStringLiteral("root/BENCH"));
        return dir.filePath(QStringLiteral("root/BENCH"));
    }

    int port() const { return server_.port(); }

    // A station's connection, through `port` (the server's when 0).
    std::shared_ptr<zv::remote::Connection> connect(int port = 0) const
    {
        zv::remote::ConnectOptions c;
        c.host = "127.0.0.1";
        c.port = port != 0 ? port : server_.port();
        c.user = kUser;
        c.password = kPassword;
        c.acceptFirst = [](const std::string&) { return true; };
        return zv::remote::Connection::connect(c);
    }

private:
    static constexpr const char* kUser = "bench";
    static constexpr const char* kPassword = "bench-passord";

    static zv::server::ServerOptions options(const QTemporaryDir& dir, const QString& root)
    {
        const QString state = root == QLatin1String("root") ? QStringLiteral("state") : root + QStringLiteral("-state");
        zv::server::initialiseCrypto();
        zv::server::Users(dir.filePath(state + QStringLiteral("/users")).toStdString()).add(kUser, kPassword);
        zv::server::ServerOptions o;
        o.root = dir.filePath(root).toStdString();
        o.stateFolder = dir.filePath(state).toStdString();
        o.listen = "127.0.0.1";
        o.port = 0;
        return o;
    }

    zv::server::Server server_;
};

} // namespace bench
