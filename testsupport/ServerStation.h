// For tests of a station in server mode: the login of the process's server
// connection to a TestServer, as the start-up makes it from the settings.
#pragma once

#include "ServerFixture.h"

#include "db/ServerConnection.h"

namespace zv::test {

inline zv::db::ServerLogin stationLogin(const TestServer& server)
{
    zv::db::ServerLogin login;
    login.host = QStringLiteral("127.0.0.1");
    login.port = server.port();
    login.user = TestServer::user();
    login.password = TestServer::password();
    login.pinFile = server.pinFile();
    login.acceptFirst = [](const QString&) { return true; };
    return login;
}

} // namespace zv::test
