// For tests: the server run. When the environment holds ZV_TEST_SERVER=1 (the
// "server:" tests of ctest), a fixture that has set the program up on a data
// folder serves that folder with zvserver on 127.0.0.1 at a free port and
// makes this workstation a client of it, as an office's station in server
// mode is: the settings `Settings\Server` (Active, Address, Port, User,
// Datapath) name the server, the password is in the key store, the server's
// certificate is pinned in the user's config folder, and the process's
// connection is made from them as the start-up makes it (ServerMode,
// ServerDataPath). The same tests then run through the server, and still
// read back from the table files: the server serves the same folder and
// keeps no table data of its own.
//
// Outside the server run ServedStation::serveIfAsked() does nothing.
#pragma once

#include "ServerFixture.h"

#include "core/uGlobals.h"

#include "db/ServerConnection.h"
#include "sys/Folders.h"
#include "sys/Registry.h"
#include "sys/SecretStore.h"

#include <QFile>

#include <memory>
#include <stdexcept>

namespace zv::test {

class ServedStation {
public:
    // Whether this test program runs in the server run.
    static bool asked() { return qEnvironmentVariableIntValue("ZV_TEST_SERVER") == 1; }

    // In the server run: `folder` served and the station connected to it
    // (a failure is a test failure: check ok()). Otherwise null.
    static std::unique_ptr<ServedStation> serveIfAsked(const QString& folder)
    {
        return asked() ? std::make_unique<ServedStation>(folder) : nullptr;
    }

    explicit ServedStation(const QString& folder) : server_(folder)
    {
        if (!server_.ok()) return;
        const QString section = QStringLiteral("Settings\\Server");
        zv::sys::Registry app = zv::sys::Registry::application();
        app.writeBool(section, QStringLiteral("Active"), true);
        app.writeString(section, QStringLiteral("Address"), QStringLiteral("127.0.0.1"));
        app.writeString(section, QStringLiteral("Port"), QString::number(server_.port()));
        app.writeString(section, QStringLiteral("User"), TestServer::user());
        app.writeString(section, QStringLiteral("Datapath"), server_.servedDatabase());
        zv::sys::SecretStore().write(QStringLiteral("Server"), QStringLiteral("Password"), TestServer::password());
        // Pinned as after the first contact, when the user compared the
        // fingerprint the server printed (in place of an earlier server's on
        // the same port).
        const QString key = QStringLiteral("127.0.0.1:%1").arg(server_.port());
        QFile pins(pinFile());
        QStringList lines;
        if (pins.open(QIODevice::ReadOnly)) {
            for (const QString& line : QString::fromUtf8(pins.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                if (line.section(QLatin1Char(' '), 0, 0) != key) lines << line;
            pins.close();
        }
        lines << key + QLatin1Char(' ') + server_.fingerprint();
        QDir().mkpath(QFileInfo(pins.fileName()).path());
        if (!pins.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || pins.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) < 0) {
            ADD_FAILURE() << "could not write " << pins.fileName().toStdString();
            return;
        }
        pins.close();
        try {
            zv::db::connectServer(login());
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the station did not connect to zvserver: " << e.what();
            return;
        }
        ServerMode = true;
        ServerDataPath = server_.servedDatabase();
        ok_ = true;
    }

    ~ServedStation() { leaveServerMode(); }

    // The station back in local mode: the process's connection closed, the
    // server settings of the start-up cleared.
    static void leaveServerMode()
    {
        zv::db::disconnectServer();
        ServerMode = false;
        ServerDataPath.clear();
    }

    bool ok() const { return ok_; }
    TestServer& server() { return server_; }

    // Where a station keeps the fingerprints of the servers it trusts.
    static QString pinFile()
    {
        return QDir(zv::sys::Folders::configFolder()).filePath(QStringLiteral("server-certificates"));
    }

    // The login the start-up makes from the settings: the pinned
    // certificate only, no question on first contact.
    zv::db::ServerLogin login() const
    {
        zv::db::ServerLogin l;
        l.host = QStringLiteral("127.0.0.1");
        l.port = server_.port();
        l.user = TestServer::user();
        l.password = TestServer::password();
        l.pinFile = pinFile();
        l.acceptFirst = [](const QString&) { return false; };
        return l;
    }

private:
    TestServer server_;
    bool ok_ = false;
};

} // namespace zv::test
