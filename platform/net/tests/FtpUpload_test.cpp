/*
 * Tests ftpAddress() and uploadFile(). The first test builds addresses from host, folder and file
 * name; the second checks that failure messages never carry the password; the third makes real
 * uploads to a TinyFtpServer on the loopback interface, with one server per case.
 */
#include "net/FtpUpload.h"

#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zv::net;

namespace {

TEST(FtpUpload, BuildsTheAddressWithoutCredentials)
{
    // Expected addresses: a leading slash of the folder becomes %2F, and spaces, '#' and UTF-8
    // bytes are percent-encoded. A scheme and trailing slashes in the host are dropped,
    // surrounding spaces are trimmed, and a folder of "/" adds no path segment.
    const struct {
        const char* host;
        const char* folder;
        const char* file;
        const char* address;
    } cases[] = {
        {"ftp.vorlix.no", "/deploy", "filnavn.html", "ftp://ftp.vorlix.no/%2Fdeploy/filnavn.html"},
        {"ftp://ftp.vorlix.no/", "deploy/", "a.html", "ftp://ftp.vorlix.no/deploy/a.html"},
        {"host:2121", "", "a.html", "ftp://host:2121/a.html"},
        {"host", "/web/nye sider", "liste #1.html", "ftp://host/%2Fweb/nye%20sider/liste%20%231.html"},
        {" host ", "/", "æ.html", "ftp://host/%C3%A6.html"},
    };
    for (const auto& c : cases) {
        FtpTarget t;
        t.host = QString::fromUtf8(c.host);
        t.user = QStringLiteral("bruker");
        t.password = QStringLiteral("hemmelig");
        t.folder = QString::fromUtf8(c.folder);
        t.fileName = QString::fromUtf8(c.file);
        const QString address = ftpAddress(t);
        EXPECT_EQ(address, QString::fromUtf8(c.address));
        // Neither the user nor the password set in every case may appear in the address.
        EXPECT_FALSE(address.contains(QStringLiteral("hemmelig")));
        EXPECT_FALSE(address.contains(QStringLiteral("bruker")));
    }
}

TEST(FtpUpload, FailuresNameNoPassword)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("side.html"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html></html>");
    }
    // A port that was just free on this machine: the connection is refused at once.
    quint16 port = 0;
    {
        // The server is destroyed at the end of this block, so the port it got is free again and a
        // connection to it is refused.
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        port = server.serverPort();
    }
    FtpTarget t;
    t.host = QStringLiteral("127.0.0.1:%1").arg(port);
    t.user = QStringLiteral("web");
    t.password = QStringLiteral("S3cret-pw");
    t.folder = QStringLiteral("/deploy");
    t.fileName = QStringLiteral("filnavn.html");

    // Three ways to fail: a refused connection, a local file that does not exist and an empty
    // host. Each must give a non-empty error that does not contain the password.
    const struct {
        const char* name;
        QString local;
        QString host;
    } cases[] = {
        {"refused", file, t.host},
        {"missing file", dir.filePath(QStringLiteral("finnes-ikke.html")), t.host},
        {"no host", file, QString()},
    };
    for (const auto& c : cases) {
        // Each case copies the shared target and changes only the host.
        FtpTarget target = t;
        target.host = c.host;
        const FtpResult r = uploadFile(c.local, target);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_FALSE(r.error.isEmpty()) << c.name;
        EXPECT_FALSE(r.error.contains(t.password)) << c.name;
    }
}

} // namespace

#include "TinyFtpServer.h"

namespace {

TEST(FtpUpload, UploadsToALocalServer)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lokal.html"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html>side</html>");
    }
    const struct {
        const char* password;
        const char* folder;
        bool ok;
        const char* stored;
    } cases[] = {
        {"rett-pw", "/deploy", true, "/deploy/filnavn.html"},
        {"rett-pw", "", true, "/filnavn.html"},
        {"galt-pw", "/deploy", false, ""},
    };
    for (const auto& c : cases) {
        // A fresh server per case accepts user "web" with password "rett-pw"; the third case sends
        // a wrong password and must fail with nothing stored.
        TinyFtpServer server("web", "rett-pw");
        FtpTarget t;
        t.host = QStringLiteral("127.0.0.1:%1").arg(server.port());
        t.user = QStringLiteral("web");
        t.password = QString::fromLatin1(c.password);
        t.folder = QString::fromLatin1(c.folder);
        t.fileName = QStringLiteral("filnavn.html");
        const FtpResult r = uploadFile(file, t);
        // The server's recorded commands and stored file are read only after wait() returns.
        server.wait();
        EXPECT_EQ(r.ok, c.ok) << c.password << " " << r.error.toStdString();
        EXPECT_FALSE(r.error.contains(QString::fromLatin1(c.password)));
        // TLS is asked for first; the server refuses it and the upload goes on.
        ASSERT_FALSE(server.commands.empty());
        // rfind(..., 0) == 0 tests that the first command begins with AUTH.
        EXPECT_EQ(server.commands[0].rfind("AUTH", 0), 0u) << server.commands[0];
        EXPECT_EQ(server.storedName, c.stored);
        // A failed login is expected to leave both storedName and storedData empty.
        EXPECT_EQ(server.storedData, c.ok ? "<html>side</html>" : "");
    }
}

} // namespace
