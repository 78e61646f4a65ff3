// zvserver over a copy of the demo folder: logins, refusals, tables reached
// through the datasets as a station in server mode reaches them, and locks
// that end with the station that held them.
#include "testsupport/ServerFixture.h"

#include "db/TableDataSet.h"

#include "remote/RemoteCursor.h"
#include "remote/zvremote.grpc.pb.h"

#include "xbase/Cursor.h"

#include "textfold/testing/BindUp.h"

#include <grpcpp/grpcpp.h>

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

namespace {

using zv::test::TestServer;

std::string demoTable(const TestServer& server, const char* name)
{
    return (std::filesystem::path(server.dataFolder().toStdString()) / name).string();
}

TEST(Server, LogsInPinsTheCertificateAndListsTheServedDatabases)
{
    TestServer server;
    ASSERT_TRUE(server.ok());
    std::string shown;
    auto options = server.options();
    options.acceptFirst = [&](const std::string& fp) {
        shown = fp;
        return true;
    };
    auto connection = zv::remote::Connection::connect(options);
    EXPECT_EQ(QString::fromStdString(shown), server.fingerprint());
    EXPECT_EQ(connection->databases(), std::vector<std::string>{"DEMO"});
    std::ifstream pins(server.pinFile().toStdString());
    std::string key, fp;
    pins >> key >> fp;
    EXPECT_EQ(key, "127.0.0.1:" + std::to_string(server.port()));
    EXPECT_EQ(QString::fromStdString(fp), server.fingerprint());
    // A second contact is checked against the pin and asks nothing.
    options.acceptFirst = [](const std::string&) -> bool { throw std::logic_error("asked again"); };
    EXPECT_NO_THROW(zv::remote::Connection::connect(options));
}

TEST(Server, RefusesWrongPasswordsChangedCertificatesAndUnacceptedServers)
{
    TestServer server;
    ASSERT_TRUE(server.ok());
    struct Case {
        const char* what;
        std::function<void(zv::remote::ConnectOptions&)> change;
        const char* says;
    };
    const Case cases[] = {
        {"wrong password", [](auto& o) { o.password = "feil"; }, "godtok ikke brukernavnet eller passordet"},
        {"unknown user", [](auto& o) { o.user = "ukjent"; }, "godtok ikke brukernavnet eller passordet"},
        {"first certificate not accepted", [](auto& o) { o.acceptFirst = [](const std::string&) { return false; }; },
         "ble ikke godtatt"},
        {"changed certificate",
         [&](auto& o) {
             std::ofstream(o.pinFile) << "127.0.0.1:" << o.port << " AA:BB:CC\n";
         },
         "annet sertifikat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(server.pinFile().toStdString());
        auto options = server.options();
        c.change(options);
        QElapsedTimer timer;
        timer.start();
        try {
            zv::remote::Connection::connect(options);
            ADD_FAILURE() << "connected";
        } catch (const zv::remote::ConnectionError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
        if (std::string(c.says).find("passord") != std::string::npos) {
            EXPECT_GE(timer.elapsed(), 900);
        }
    }
    // Nothing is served without TLS.
    auto channel = grpc::CreateChannel("127.0.0.1:" + std::to_string(server.port()), grpc::InsecureChannelCredentials());
    auto stub = zvremote::Tables::NewStub(channel);
    grpc::ClientContext ctx;
    ctx.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(5));
    zvremote::LoginRequest login;
    login.set_user(TestServer::user().toStdString());
    login.set_password(TestServer::password().toStdString());
    zvremote::LoginReply reply;
    EXPECT_FALSE(stub->Login(&ctx, login, &reply).ok());
    EXPECT_TRUE(reply.session().empty());
}

TEST(Server, RefusesDatabasesAndTablesOutsideItsRoot)
{
    TestServer server;
    ASSERT_TRUE(server.ok());
    const std::filesystem::path root = server.root().toStdString();
    std::filesystem::create_directory(root.parent_path() / "outside");
    std::filesystem::copy_file(demoTable(server, "NMK50.DBF"), root.parent_path() / "outside" / "NMK50.DBF");
    std::filesystem::create_directory_symlink(root.parent_path() / "outside", root / "UTE");
    std::filesystem::create_symlink(root.parent_path() / "outside" / "NMK50.DBF", root / "DEMO" / "LENKE.DBF");
    auto connection = server.connect();
    struct Case {
        const char* database;
        const char* table;
    };
    const Case refused[] = {{"../..", "NMK50.DBF"}, {"..", "NMK50.DBF"},       {"/etc", "passwd"},
                            {"UTE", "NMK50.DBF"},  {"DEMO/../..", "NMK50.DBF"}, {"DEMO", "../../outside/NMK50.DBF"},
                            {"DEMO", "LENKE.DBF"}, {"FINNESIKKE", "NMK50.DBF"}};
    for (const Case& c : refused) {
        SCOPED_TRACE(std::string(c.database) + " " + c.table);
        EXPECT_THROW(connection->open(c.database, c.table, xb::OpenMode::Shared, true), xb::Error);
    }
    // The served database is found without regard to letter case.
    EXPECT_NO_THROW(connection->open("demo", "nmk50.dbf", xb::OpenMode::Shared, true));
    EXPECT_EQ(connection->databases(), std::vector<std::string>{"DEMO"});
}

// A station in server mode edits, appends and writes a memo through a
// dataset; the files hold it, and every tag agrees with the records.
TEST(ServerDataSet, EditAppendAndMemoReachTheFiles)
{
    zv::testing::bindUpThroughRegistration();
    TestServer server;
    ASSERT_TRUE(server.ok());
    auto connection = server.connect();
    {
        zv::db::TableDataSet t;
        t.setServer(connection);
        t.setDatabaseName(TestServer::database());
        t.setTableName(QStringLiteral("NMKADR"));
        t.setIndexName(QStringLiteral("NMKADR"));
        t.setOemTranslate(true);
        t.open();
        EXPECT_EQ(t.cursor(), nullptr);
        EXPECT_EQ(t.recordCount(), 105);
        ASSERT_TRUE(t.findKey(QStringLiteral("100101")));
        EXPECT_EQ(t.field(QStringLiteral("NAVN")).asString(), QStringLiteral("Hønefoss vannverk"));
        t.edit();
        t.field(QStringLiteral("NAVN")).setValue(QStringLiteral("Adalen vannverk"));
        t.field(QStringLiteral("MERKNAD")).setValue(QStringLiteral("Merknad lagret gjennom tjeneren"));
        t.post();
        t.append();
        t.field(QStringLiteral("REKV")).setValue(QStringLiteral("999999"));
        t.field(QStringLiteral("NAVN")).setValue(QStringLiteral("Ny adressat på tjeneren"));
        t.post();
        EXPECT_EQ(t.recordCount(), 106);
        ASSERT_TRUE(t.findKey(QStringLiteral("100101")));
        EXPECT_EQ(t.field(QStringLiteral("MERKNAD")).asString(), QStringLiteral("Merknad lagret gjennom tjeneren"));
        t.setIndexName(QStringLiteral("NMKADR2"));
        t.findNearest(QStringLiteral("ADALEN"));
        EXPECT_EQ(t.field(QStringLiteral("REKV")).asString(), QStringLiteral("100101"));
        t.close();
    }
    auto local = xb::Cursor::open(demoTable(server, "NMKADR.DBF"));
    local->setOrder("NMKADR");
    ASSERT_TRUE(local->seek(xb::Value::chars("100101")));
    const xb::Table& table = local->table();
    const int navn = table.schema().find("NAVN"), merknad = table.schema().find("MERKNAD");
    EXPECT_EQ(QString::fromLatin1(table.fieldValue(local->record(), navn).str.c_str()).trimmed().size(), 15);
    EXPECT_EQ(table.memo(local->record(), merknad), "Merknad lagret gjennom tjeneren");
    ASSERT_TRUE(local->seek(xb::Value::chars("999999")));
    EXPECT_EQ(local->checkIndexes().size(), 0u);
    EXPECT_EQ(table.recordCount(), 106u);
}

// A list reads rows ahead in one round trip; a row read ahead is shown for
// about a second only, and never after the station's own write.
TEST(ServerDataSet, ListRowsComeInBatchesAndNeverGrowOld)
{
    zv::testing::bindUpThroughRegistration();
    TestServer server;
    ASSERT_TRUE(server.ok());
    auto connection = server.connect();
    auto opened = connection->open("DEMO", "NMKADR.DBF", xb::OpenMode::Shared, false);
    auto& cursor = dynamic_cast<zv::remote::RemoteCursor&>(*opened);
    cursor.setOrder("NMKADR");
    const std::vector<uint32_t> rows = cursor.visibleRecnos();
    ASSERT_EQ(rows.size(), 105u);
    const uint64_t before = cursor.calls();
    for (size_t i = 0; i < 40; ++i) cursor.read(rows[i]);
    EXPECT_EQ(cursor.calls() - before, 1u);

    // Another station changes the first row; it shows within about a second.
    {
        auto other = xb::Cursor::open(demoTable(server, "NMKADR.DBF"));
        xb::Record rec = other->table().read(rows[0]);
        other->table().setValue(rec, other->table().schema().find("NAVN"), xb::Value::chars("Endret lokalt"));
        other->write(rec);
    }
    QThread::msleep(1100);
    const int navn = cursor.schema().find("NAVN");
    EXPECT_EQ(cursor.read(rows[0]).fieldValue(navn).str.substr(0, 13), "Endret lokalt");
    // The station's own write is seen at once.
    ASSERT_TRUE(cursor.go(rows[1]));
    xb::Record rec = cursor.record();
    cursor.setValue(rec, navn, xb::Value::chars("Endret her"));
    cursor.write(rec);
    EXPECT_EQ(cursor.read(rows[1]).fieldValue(navn).str.substr(0, 10), "Endret her");
}

class LockHolder {
public:
    LockHolder(const TestServer& server, uint32_t recno)
    {
        process_.start(QStringLiteral(ZV_BIN_DIR "/zvlockholder"),
                       {QString::number(server.port()), server.pinFile(), TestServer::user(), TestServer::password(),
                        TestServer::database(), QStringLiteral("NMKADR.DBF"), QString::number(recno)});
        process_.waitForStarted(10000);
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired() && !said_.contains("låst") && process_.state() != QProcess::NotRunning) {
            process_.waitForReadyRead(200);
            said_ += QString::fromUtf8(process_.readAllStandardOutput());
        }
    }
    ~LockHolder()
    {
        if (process_.state() != QProcess::NotRunning) {
            ::kill(pid_t(process_.processId()), SIGCONT);
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    bool locked() const { return said_.contains("låst"); }
    QString said() const { return said_; }
    QProcess& process() { return process_; }

private:
    QProcess process_;
    QString said_;
};

// Milliseconds until a local station can lock the record, at most `limit`.
qint64 untilFree(const std::string& table, uint32_t recno, int limit)
{
    auto local = xb::Cursor::open(table);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < limit) {
        if (local->table().lockRecord(recno)) {
            local->table().unlockRecord(recno);
            return timer.elapsed();
        }
        QThread::msleep(50);
    }
    return -1;
}

TEST(ServerLocks, AKilledStationFreesItsLocksAtOnceASilentOneWithinTenSeconds)
{
    zv::testing::bindUpThroughRegistration();
    TestServer server;
    ASSERT_TRUE(server.ok());
    const std::string table = demoTable(server, "NMKADR.DBF");
    struct Case {
        const char* what;
        int signal;
        int limitMs;
    };
    const Case cases[] = {{"killed", SIGKILL, 2000}, {"silent", SIGSTOP, 10000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LockHolder holder(server, 7);
        ASSERT_TRUE(holder.locked()) << holder.said().toStdString();
        // The server's lock is the file's lock: a local station is refused.
        {
            auto local = xb::Cursor::open(table);
            EXPECT_FALSE(local->table().lockRecord(7));
        }
        ::kill(pid_t(holder.process().processId()), c.signal);
        const qint64 freed = untilFree(table, 7, c.limitMs + 2000);
        EXPECT_GE(freed, 0) << "the lock was never freed";
        EXPECT_LE(freed, c.limitMs);
    }
}

} // namespace
