// zvserver over a copy of the demo folder: logins, refusals, tables reached
// through the datasets as a station in server mode reaches them, and locks
// that end with the station that held them.
#include "testsupport/ServerFixture.h"

#include "db/TableDataSet.h"

#include "remote/RemoteCursor.h"
#include "remote/Wire.h"
#include "remote/zvremote.grpc.pb.h"

#include "xbase/Cursor.h"
#include "xbase/TableCursor.h"

#include "textfold/testing/BindUp.h"

#include <grpcpp/grpcpp.h>

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <thread>

namespace {

using zv::test::TestServer;

// The demo folder served, UP bound in this process too (its tests open the
// served files directly, as a station in local mode does).
class ServedDemo : public ::testing::Test {
protected:
    void SetUp() override
    {
        zv::testing::bindUpThroughRegistration();
        ASSERT_TRUE(server.ok());
    }
    TestServer server;
};
using Server = ServedDemo;
using ServerDataSet = ServedDemo;
using ServerLocks = ServedDemo;
using ServerRobustness = ServedDemo;
using ServerMixedMode = ServedDemo;

std::string demoTable(const TestServer& server, const char* name)
{
    return (std::filesystem::path(server.dataFolder().toStdString()) / name).string();
}

TEST_F(Server, LogsInPinsTheCertificateAndListsTheServedDatabases)
{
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

TEST_F(Server, RefusesWrongPasswordsChangedCertificatesAndUnacceptedServers)
{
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

TEST_F(Server, RefusesDatabasesAndTablesOutsideItsRoot)
{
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

// The addressees opened through the server, by code.
void openServedAddressees(zv::db::TableDataSet& t, const std::shared_ptr<zv::remote::Connection>& connection)
{
    t.setServer(connection);
    t.setDatabaseName(TestServer::database());
    t.setTableName(QStringLiteral("NMKADR"));
    t.setIndexName(QStringLiteral("NMKADR"));
    t.setOemTranslate(true);
    t.open();
}

// A station in server mode edits, appends and writes a memo through a
// dataset; the files hold it, and every tag agrees with the records.
TEST_F(ServerDataSet, EditAppendAndMemoReachTheFiles)
{
    auto connection = server.connect();
    {
        zv::db::TableDataSet t;
        openServedAddressees(t, connection);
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

// A list's record numbers come with its first rows, and rows further down
// are read ahead in one round trip; a row read ahead is shown for about a
// second only, and never after the station's own write.
TEST_F(ServerDataSet, ListRowsComeInBatchesAndNeverGrowOld)
{
    auto connection = server.connect();
    auto opened = connection->open("DEMO", "NMKADR.DBF", xb::OpenMode::Shared, false);
    auto& cursor = dynamic_cast<zv::remote::RemoteCursor&>(*opened);
    cursor.setOrder("NMKADR");
    uint64_t before = cursor.calls();
    const std::vector<uint32_t> rows = cursor.visibleRecnos();
    ASSERT_EQ(rows.size(), 105u);
    // The first rows came with the list: a screen of them costs nothing more.
    for (size_t i = 0; i < 40; ++i) cursor.read(rows[i]);
    EXPECT_EQ(cursor.calls() - before, 1u);
    // Further down, one round trip brings the rows that follow.
    before = cursor.calls();
    for (size_t i = 70; i < 105; ++i) cursor.read(rows[i]);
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

// The seeks a list is about to make for its rows' lookups are asked for at
// once: one round trip answers them all and the seeks that follow cost none,
// a key not found included. Another station's change shows once a second
// has passed, this station's own write at once.
TEST_F(ServerDataSet, SeeksAskedForAheadTakeOneRoundTripAndNeverGrowOld)
{
    QVariantList codes;
    {
        auto local = xb::Cursor::open(demoTable(server, "NMKADR.DBF"));
        local->setOrder("NMKADR");
        const int rekv = local->table().schema().find("REKV");
        for (bool ok = local->first(); ok && codes.size() < 12; ok = local->next())
            codes << QString::fromStdString(local->table().fieldValue(local->record(), rekv).str);
    }
    ASSERT_EQ(codes.size(), 12);
    const QString missing = QStringLiteral("999998");
    auto connection = server.connect();
    zv::db::TableDataSet t;
    openServedAddressees(t, connection);
    const auto name = [&] { return t.field(QStringLiteral("NAVN")).asString(); };
    QStringList names;
    for (const QVariant& code : codes) {
        ASSERT_TRUE(t.findKey(code, true)) << code.toString().toStdString();
        names << name();
    }
    ASSERT_FALSE(t.findKey(missing, true));

    const auto seekAll = [&] {
        for (qsizetype i = 0; i < codes.size(); ++i) {
            EXPECT_TRUE(t.findKey(codes[i], true)) << i;
            EXPECT_EQ(name(), names[i]) << i;
        }
        EXPECT_FALSE(t.findKey(missing, true));
    };
    QThread::msleep(1100);
    uint64_t before = connection->calls();
    t.prefetchKeys(codes + QVariantList{missing}, true);
    EXPECT_EQ(connection->calls() - before, 1u);
    before = connection->calls();
    seekAll();
    EXPECT_EQ(connection->calls() - before, 0u);

    // Another station renames the first addressee: shown once a second has passed.
    QThread::msleep(1100);
    t.prefetchKeys(codes, true);
    {
        auto other = xb::Cursor::open(demoTable(server, "NMKADR.DBF"));
        other->setOrder("NMKADR");
        ASSERT_TRUE(other->seek(xb::Value::chars(codes[0].toString().toStdString())));
        xb::Record rec = other->record();
        other->table().setValue(rec, other->table().schema().find("NAVN"), xb::Value::chars("Endret lokalt"));
        other->write(rec);
    }
    QThread::msleep(1100);
    ASSERT_TRUE(t.findKey(codes[0], true));
    EXPECT_EQ(name(), QStringLiteral("Endret lokalt"));

    // This station renames the second one through another table: shown at once.
    t.prefetchKeys(codes, true);
    {
        zv::db::TableDataSet other;
        openServedAddressees(other, connection);
        ASSERT_TRUE(other.findKey(codes[1], true));
        other.edit();
        other.field(QStringLiteral("NAVN")).setValue(QStringLiteral("Endret her"));
        other.post();
    }
    ASSERT_TRUE(t.findKey(codes[1], true));
    EXPECT_EQ(name(), QStringLiteral("Endret her"));
    ASSERT_TRUE(t.findKey(codes[2], true));
    EXPECT_EQ(name(), names[2]);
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

TEST_F(ServerLocks, AKilledStationFreesItsLocksAtOnceASilentOneWithinTenSeconds)
{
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

namespace {

// Requests no station would send, after a login: unknown handles and
// operations, records of the wrong length, recnos out of range, deep and
// long expressions, bitmaps that say more than they hold. The server answers
// each in time and stays up.
TEST_F(ServerRobustness, MalformedRequestsAfterLoginNeitherCrashNorHang)
{
    auto connection = server.connect();
    auto opened = connection->open("DEMO", "NMKADR.DBF", xb::OpenMode::Shared, false);
    auto& cursor = dynamic_cast<zv::remote::RemoteCursor&>(*opened);
    std::mt19937 random(61);
    auto bytes = [&](size_t n) {
        std::string s(n, '\0');
        for (char& ch : s) ch = char(random() & 0xff);
        return s;
    };
    const std::string deep = std::string(5000, '(') + "1" + std::string(5000, ')');
    const std::vector<std::string> texts = {deep, std::string(100000, 'A'), "UP(", "NAVN = ", bytes(64), "", "1/0",
                                            std::string(3000, '-') + "1"};
    int answered = 0;
    for (int i = 0; i < 1500; ++i) {
        zvremote::CursorRequest request;
        request.set_handle(random() % 4 == 0 ? random() : cursor.handle());
        request.set_op(zvremote::CursorRequest::Op(random() % 40));
        request.set_recno(random() % 3 == 0 ? uint32_t(random()) : uint32_t(random() % 120));
        request.set_flag(random() & 1);
        request.set_text(texts[random() % texts.size()]);
        request.set_record(bytes(random() % 2 == 0 ? 498 : random() % 1000));
        request.set_field(int(random() % 60) - 5);
        request.set_bits(bytes(random() % 32));
        for (int k = 0; k < int(random() % 5); ++k) request.add_recnos(uint32_t(random()));
        zv::remote::toWire(xb::Value::chars(bytes(random() % 40)), request.mutable_value());
        request.mutable_tag()->set_key_expression(texts[random() % texts.size()]);
        // Seeks ahead: keys of any kind, more than one call may carry too.
        if (i % 8 == 0) {
            request.set_op(zvremote::CursorRequest::SEEK_MANY);
            for (int k = 0, n = int(random() % 300); k < n; ++k)
                zv::remote::toWire(k % 3 == 0 ? xb::Value::number(double(random())) : xb::Value::chars(bytes(random() % 40)),
                                   request.add_keys());
        }
        if (request.op() == zvremote::CursorRequest::ZAP || request.op() == zvremote::CursorRequest::LOCK_FILE)
            continue;  // they would only wait for the table to be free
        if (cursor.sendAsIs(request)) ++answered;
    }
    EXPECT_GT(answered, 1000);
    // Still serving.
    EXPECT_EQ(connection->databases(), std::vector<std::string>{"DEMO"});
    EXPECT_EQ(server.connect()->databases(), std::vector<std::string>{"DEMO"});
}

} // namespace

namespace {

// One station in local mode and one through the server append to and edit
// one table at the same time while python3-dbf appends to another, which
// both stations then append to at once: every record arrives once, the tags
// hold every record, and python3-dbf reads what the stations wrote.
TEST_F(ServerMixedMode, LocalServerAndPythonStationsWriteTogetherWithoutLoss)
{
    const std::string folder = server.dataFolder().toStdString();
    xb::Table::create(folder + "/MIX.DBF", xb::Table::parseFieldDefinitions("KODE,C,6,0,N,N,6,0,NOTAT,M,10,0"));
    {
        auto c = xb::Cursor::open(folder + "/MIX.DBF", xb::OpenMode::Exclusive);
        c->replaceStructuralIndex({{"KODE", "KODE", "", false, false}, {"NAVN", "UP(KODE)+STR(N,6)", "", false, false}});
    }
    xb::Table::create(folder + "/LOGG.DBF", xb::Table::parseFieldDefinitions("KODE,C,6,0"));

    constexpr int kEach = 60;
    auto edit = [&](xb::TableCursor& mix, char letter) {
        const int kode = mix.schema().find("KODE"), n = mix.schema().find("N"), notat = mix.schema().find("NOTAT");
        for (int i = 0; i < kEach; ++i) {
            char key[8];
            std::snprintf(key, sizeof key, "%c%05d", letter, i);
            xb::Record rec = mix.blank();
            mix.setValue(rec, kode, xb::Value::chars(key));
            mix.setValue(rec, n, xb::Value::number(0));
            mix.setMemo(rec, notat, std::string("notat ") + key);
            const uint32_t r = mix.append(rec);
            // Edited again under its lock.
            ASSERT_TRUE(mix.lockRecord(r));
            xb::Record again = mix.read(r);
            mix.setValue(again, n, xb::Value::number(1));
            mix.write(again);
            mix.unlockRecord(r);
        }
    };
    auto log = [&](xb::TableCursor& logg, char letter) {
        for (int i = 0; i < kEach; ++i) {
            char key[8];
            std::snprintf(key, sizeof key, "%c%05d", letter, i);
            xb::Record line = logg.blank();
            logg.setValue(line, 0, xb::Value::chars(key));
            logg.append(line);
        }
    };
    // python3-dbf takes no locks: its appends run beside the stations' work
    // on the other table, and the stations append to its table after it.
    const std::string script = folder + "/append.py";
    std::ofstream(script) << "import dbf, sys\n"
                             "t = dbf.Table(sys.argv[1], codepage='cp850')\n"
                             "t.open(dbf.READ_WRITE)\n"
                             "for i in range(" << kEach << "):\n"
                             "    t.append({'kode': 'P%05d' % i})\n"
                             "t.close()\n";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QString::fromStdString(script), QString::fromStdString(folder + "/LOGG.DBF")});
    auto connection = server.connect();
    auto localMix = xb::LocalTableCursor::open(folder + "/MIX.DBF", xb::OpenMode::Shared, false);
    auto remoteMix = connection->open("DEMO", "MIX.DBF", xb::OpenMode::Shared, false);
    {
        std::thread local([&] { edit(*localMix, 'L'); });
        edit(*remoteMix, 'S');
        local.join();
    }
    ASSERT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    {
        auto localLog = xb::LocalTableCursor::open(folder + "/LOGG.DBF", xb::OpenMode::Shared, false);
        auto remoteLog = connection->open("DEMO", "LOGG.DBF", xb::OpenMode::Shared, false);
        std::thread local([&] { log(*localLog, 'L'); });
        log(*remoteLog, 'S');
        local.join();
    }

    auto mix = xb::Cursor::open(folder + "/MIX.DBF");
    EXPECT_EQ(mix->table().recordCount(), uint32_t(2 * kEach));
    EXPECT_TRUE(mix->checkIndexes().empty());
    mix->setOrder("KODE");
    for (const char letter : {'L', 'S'})
        for (int i = 0; i < kEach; ++i) {
            char key[8];
            std::snprintf(key, sizeof key, "%c%05d", letter, i);
            ASSERT_TRUE(mix->seek(xb::Value::chars(key))) << key;
            EXPECT_EQ(mix->table().memo(mix->record(), 2), std::string("notat ") + key);
        }
    auto logg = xb::Cursor::open(folder + "/LOGG.DBF");
    std::set<std::string> keys;
    for (uint32_t r = 1; r <= logg->table().recordCount(); ++r)
        keys.insert(logg->table().fieldValue(logg->table().read(r), 0).str);
    EXPECT_EQ(keys.size(), size_t(3 * kEach));
    EXPECT_EQ(logg->table().recordCount(), uint32_t(3 * kEach));
    // The other engine reads what both stations wrote.
    std::ofstream(script) << "import dbf, sys\n"
                             "t = dbf.Table(sys.argv[1], codepage='cp850'); t.open()\n"
                             "print(len([r for r in t if r.notat.startswith('notat ')]))\n";
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QString::fromStdString(script), QString::fromStdString(folder + "/MIX.DBF")});
    ASSERT_TRUE(reader.waitForFinished(60000));
    EXPECT_EQ(reader.readAllStandardOutput().trimmed().toInt(), 2 * kEach) << reader.readAllStandardError().toStdString();
}

} // namespace
