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

#include "DelayedLink.h"
#include "RandomOperations.h"

#include <grpcpp/grpcpp.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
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

// A server whose key and certificate were made anew while a station ran:
// each action of the station says so in the words a start says it with,
// with the new fingerprint, and none reaches that server.
TEST_F(Server, AChangedCertificateMetWhileRunningIsToldInTheWordsOfTheStart)
{
    auto connection = server.connect();
    auto cursor = connection->open("DEMO", "NMKADR.DBF", xb::OpenMode::Shared, false);
    const QString before = server.fingerprint();
    server.stop();
    ASSERT_TRUE(QFile::remove(server.state() + QStringLiteral("/server.crt")));
    ASSERT_TRUE(QFile::remove(server.state() + QStringLiteral("/server.key")));
    server.restart();
    ASSERT_TRUE(server.ok());
    ASSERT_NE(server.fingerprint(), before);
    std::string atStart;
    try {
        server.connect();
    } catch (const zv::remote::ConnectionError& e) {
        atStart = e.what();
    }
    ASSERT_NE(atStart.find(server.fingerprint().toStdString()), std::string::npos) << atStart;
    EXPECT_TRUE(zv::remote::isConnectionFailure(atStart));
    const std::pair<const char*, std::function<void()>> actions[] = {
        {"a move", [&] { cursor->go(7); }},
        {"an open", [&] { connection->open("DEMO", "NMKADR.DBF", xb::OpenMode::Shared, false); }},
        {"another open", [&] { connection->open("DEMO", "NMK50.DBF", xb::OpenMode::Shared, false); }},
    };
    for (const auto& [what, action] : actions) {
        SCOPED_TRACE(what);
        try {
            action();
            ADD_FAILURE() << "answered";
        } catch (const std::exception& e) {
            if (std::string(what) == "a move") EXPECT_TRUE(zv::remote::isConnectionFailure(e.what())) << e.what();
            else EXPECT_EQ(std::string(e.what()), atStart);
        }
    }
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
        t.field(QStringLiteral("VIRID")).setValue(QStringLiteral("9999002"));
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

    // A row of the list is shown without asking; one outside it is asked for.
    before = cursor.calls();
    EXPECT_TRUE(cursor.shows(rows[50]));
    EXPECT_EQ(cursor.calls() - before, 0u);
    EXPECT_FALSE(cursor.shows(uint32_t(cursor.recordCount() + 1)));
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

// True when the local engine can open the table exclusively now (nobody,
// the server included, has it open).
bool freeForExclusiveUse(const std::string& table)
{
    try {
        xb::Cursor::open(table, xb::OpenMode::Exclusive);
        return true;
    } catch (const xb::Error&) {
        return false;
    }
}

// A table closed by the station costs no round trip of its own: the server
// closes it with the station's next request, or by itself within about a
// second when none comes, so that others can open the file exclusively.
// A table closed while it holds a lock is closed at once, its lock freed.
TEST_F(ServerDataSet, AClosedTableIsClosedWithTheNextRequestOrWithinASecondAndALockAtOnce)
{
    const std::string adr = demoTable(server, "NMKADR.DBF");
    auto connection = server.connect();
    auto other = connection->open("DEMO", "NMK50.DBF", xb::OpenMode::Shared, false);
    ASSERT_TRUE(other->first());

    // With the next request.
    auto opened = connection->open("DEMO", "NMKADR.DBF", xb::OpenMode::Shared, false);
    EXPECT_FALSE(freeForExclusiveUse(adr)) << "the server has the table open";
    uint64_t before = connection->calls();
    opened.reset();
    EXPECT_EQ(connection->calls(), before) << "the close waited for a round trip";
    other->last();
    EXPECT_EQ(connection->calls(), before + 1);
    EXPECT_TRUE(freeForExclusiveUse(adr)) << "the close did not go with the next request";

    // With a statement of the SQL provider.
    opened = connection->open("DEMO", "NMKADR.DBF", xb::OpenMode::Shared, false);
    opened.reset();
    zv::sql::ServedRun run;
    run.statement = "SELECT COUNT(*) FROM NMK50";
    connection->runStatement("DEMO", run, [] { return true; });
    EXPECT_TRUE(freeForExclusiveUse(adr)) << "the close did not go with the statement";

    // On its own, when no request comes.
    opened = connection->open("DEMO", "NMKADR.DBF", xb::OpenMode::Shared, false);
    EXPECT_FALSE(freeForExclusiveUse(adr));
    before = connection->calls();
    opened.reset();
    QElapsedTimer timer;
    timer.start();
    while (!freeForExclusiveUse(adr) && timer.elapsed() < 3000) QThread::msleep(20);
    EXPECT_LE(timer.elapsed(), 1200) << "the closed table was held open";
    EXPECT_EQ(connection->calls(), before);

    // A lock is freed at once; so is a table of its own.
    opened = connection->open("DEMO", "NMKADR.DBF", xb::OpenMode::Shared, false);
    ASSERT_TRUE(opened->lockRecord(7));
    {
        auto local = xb::Cursor::open(adr);
        EXPECT_FALSE(local->table().lockRecord(7));
    }
    opened.reset();
    {
        auto local = xb::Cursor::open(adr);
        EXPECT_TRUE(local->table().lockRecord(7)) << "the closed table's lock was not freed at once";
        local->table().unlockRecord(7);
    }
    opened = connection->open("DEMO", "NMKADR.DBF", xb::OpenMode::Exclusive, false);
    opened.reset();
    EXPECT_TRUE(freeForExclusiveUse(adr)) << "the table opened exclusively was not closed at once";

    // Closes waiting when the connection ends are made before it ends.
    opened = connection->open("DEMO", "NMKADR.DBF", xb::OpenMode::Shared, false);
    opened.reset();
    other.reset();
    connection->close();
    EXPECT_TRUE(freeForExclusiveUse(adr));
}

// Another station, in local mode, writes `text` into a record's NAVN.
void nameWrittenLocally(const std::string& table, uint32_t recno, const char* text)
{
    auto local = xb::Cursor::open(table);
    xb::Record rec = local->table().read(recno);
    local->table().setValue(rec, local->table().schema().find("NAVN"), xb::Value::chars(text));
    local->write(rec);
}

// This station writes it through another table of its connection.
void nameWrittenThrough(zv::remote::Connection& connection, uint32_t recno, const char* text)
{
    auto writer = connection.open("DEMO", "NMKADR.DBF", xb::OpenMode::Shared, false);
    ASSERT_TRUE(writer->go(recno));
    ASSERT_TRUE(writer->lockRecord(recno));
    xb::Record rec = writer->record();
    writer->setValue(rec, writer->schema().find("NAVN"), xb::Value::chars(text));
    writer->write(rec);
    writer->unlockRecord(recno);
}

// The same seek made again a moment after is answered without a round trip
// and moves the cursor as the server's answer did; after about a second, or
// after a write of this station through any of its tables, it goes to the
// server again and sees what another station changed. Moves after a seek
// answered so go on as the engine's own cursor goes on.
TEST_F(ServerDataSet, ASeekMadeAgainAtOnceCostsNoRoundTripAndNeverGrowsOld)
{
    const std::string adr = demoTable(server, "NMKADR.DBF");
    auto connection = server.connect();
    auto opened = connection->open("DEMO", "NMKADR.DBF", xb::OpenMode::Shared, false);
    auto& cursor = dynamic_cast<zv::remote::RemoteCursor&>(*opened);
    cursor.setOrder("NMKADR");
    const int navn = cursor.schema().find("NAVN");
    const auto name = [&] { return cursor.record().fieldValue(navn).str; };
    const xb::Value key = xb::Value::chars("100101");

    ASSERT_TRUE(cursor.seek(key, false, false));
    const uint32_t found = cursor.recno();
    const std::string was = name();
    uint64_t before = cursor.calls();
    ASSERT_TRUE(cursor.first());
    ASSERT_TRUE(cursor.seek(key, false, false));
    EXPECT_EQ(cursor.recno(), found);
    EXPECT_EQ(name(), was);
    EXPECT_EQ(cursor.calls() - before, 1u) << "only the first() went to the server";

    // Another station's change shows once a second has gone.
    nameWrittenLocally(adr, found, "Endret av en annen");
    QThread::msleep(1100);
    before = cursor.calls();
    ASSERT_TRUE(cursor.seek(key, false, false));
    EXPECT_EQ(cursor.calls() - before, 1u);
    EXPECT_EQ(name().substr(0, 18), "Endret av en annen");

    // This station's write through another of its tables shows at once.
    ASSERT_TRUE(cursor.seek(key, false, false));
    nameWrittenThrough(*connection, found, "Endret her");
    before = cursor.calls();
    ASSERT_TRUE(cursor.seek(key, false, false));
    EXPECT_EQ(cursor.calls() - before, 1u);
    EXPECT_EQ(name().substr(0, 10), "Endret her");

    // Moves after a seek answered again, found or not, as the engine's.
    auto local = xb::Cursor::open(adr);
    local->setOrder("NMKADR");
    struct Case {
        const char* what;
        xb::Value sought;
        bool soft;
    };
    const Case cases[] = {{"found", key, false},
                          {"not found", xb::Value::chars("ZZZZZZ"), false},
                          {"nearest", xb::Value::chars("1001"), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool expected = local->seek(c.sought, c.soft, false);
        const bool nextExpected = local->next();
        const uint32_t nextAt = local->recno();
        EXPECT_EQ(cursor.seek(c.sought, c.soft, false), expected);
        ASSERT_TRUE(cursor.last());
        before = cursor.calls();
        EXPECT_EQ(cursor.seek(c.sought, c.soft, false), expected);
        EXPECT_EQ(cursor.calls(), before) << "the seek made again went to the server";
        EXPECT_EQ(cursor.next(), nextExpected);
        EXPECT_EQ(cursor.recno(), nextAt);
    }
}

// A look-up that goes back to the record it started from costs the seek's
// round trip only, after a refresh too: the seek brings that record read
// afresh. A scope set again as the server's cursor has it is not sent, and
// the first record of it known a moment ago is not asked for again; after
// the order is set (which drops the scope) it is sent again. Each answer is
// the engine's own.
TEST_F(ServerDataSet, ALookUpAndTheSameScopeSetAgainCostNoMoreRoundTripsThanNeeded)
{
    const std::string adr = demoTable(server, "NMKADR.DBF");
    auto connection = server.connect();
    auto opened = connection->open("DEMO", "NMKADR.DBF", xb::OpenMode::Shared, false);
    auto& cursor = dynamic_cast<zv::remote::RemoteCursor&>(*opened);
    xb::LocalTableCursor engine(xb::Cursor::open(adr));
    xb::TableCursor* local = &engine;
    cursor.setOrder("NMKADR");
    local->setOrder("NMKADR");

    ASSERT_TRUE(cursor.first());
    const uint32_t at = cursor.recno();
    cursor.refresh();
    uint64_t before = cursor.calls();
    ASSERT_TRUE(cursor.seek(xb::Value::chars("VV1801"), false, false));
    ASSERT_TRUE(cursor.go(at));
    EXPECT_EQ(cursor.calls() - before, 1u) << "going back after the seek went to the server";
    EXPECT_EQ(cursor.record().bytes(), local->read(at).bytes());
    ASSERT_TRUE(local->go(at));
    EXPECT_EQ(cursor.next(), local->next());
    EXPECT_EQ(cursor.recno(), local->recno());

    struct Step {
        const char* what;
        std::function<void(xb::TableCursor&)> set;
        uint64_t trips;   // of the set and the first() after it
    };
    const auto scope = [](const char* top, const char* bottom) {
        return [=](xb::TableCursor& c) { c.setScope(xb::Value::chars(top), xb::Value::chars(bottom)); };
    };
    const Step steps[] = {
        {"a scope", scope("OF", "OFZ"), 1},
        {"the same scope again", scope("OF", "OFZ"), 0},
        {"another scope", scope("VV", "VVZ"), 1},
        {"no scope", [](xb::TableCursor& c) { c.clearScope(); }, 1},
        {"no scope again", [](xb::TableCursor& c) { c.clearScope(); }, 0},
        {"the scope before", scope("VV", "VVZ"), 1},
        {"the order set anew, the scope again",
         [&](xb::TableCursor& c) {
             c.setOrder("NMKADR");
             scope("VV", "VVZ")(c);
         },
         1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        before = cursor.calls();
        step.set(cursor);
        step.set(*local);
        EXPECT_EQ(cursor.first(), local->first());
        EXPECT_EQ(cursor.calls() - before, step.trips);
        EXPECT_EQ(cursor.recno(), local->recno());
        EXPECT_EQ(cursor.next(), local->next());
        EXPECT_EQ(cursor.recno(), local->recno());
        EXPECT_EQ(cursor.count(), local->count());
    }
}

// A walk through the records with next() reads the records that follow
// along with a NEXT, and steps inside them without a round trip, forwards
// and back, exactly as the engine's own cursor walks (with a scope, in
// descending order, with deleted records hidden). A record another station
// changed shows once a second has gone; this station's own write at once.
TEST_F(ServerDataSet, AWalkWithNextReadsAheadAndGoesAsTheEngineGoes)
{
    const std::string adr = demoTable(server, "NMKADR.DBF");
    {
        // A deleted record for the walks that hide them.
        auto local = xb::Cursor::open(adr);
        ASSERT_TRUE(local->table().lockRecord(5));
        local->setDeleted(5, true);
        local->table().unlockRecord(5);
    }
    auto connection = server.connect();
    auto opened = connection->open("DEMO", "NMKADR.DBF", xb::OpenMode::Shared, false);
    auto& cursor = dynamic_cast<zv::remote::RemoteCursor&>(*opened);
    xb::LocalTableCursor engine(xb::Cursor::open(adr));
    struct Case {
        const char* what;
        bool scoped, descending, hideDeleted;
    };
    const Case cases[] = {{"all", false, false, false},
                          {"a scope", true, false, false},
                          {"descending, deleted hidden", false, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (xb::TableCursor* t : {static_cast<xb::TableCursor*>(&cursor), static_cast<xb::TableCursor*>(&engine)}) {
            t->setOrder("NMKADR");
            t->setDescending(c.descending);
            t->setHideDeleted(c.hideDeleted);
            if (c.scoped) t->setScope(xb::Value::chars("O"), xb::Value::chars("VZ"));
        }
        ASSERT_TRUE(cursor.first());
        ASSERT_TRUE(engine.first());
        const uint64_t before = cursor.calls();
        std::vector<uint32_t> walked{cursor.recno()}, expected{engine.recno()};
        while (cursor.next()) {
            walked.push_back(cursor.recno());
            EXPECT_EQ(cursor.record().bytes(), engine.read(cursor.recno()).bytes());
        }
        while (engine.next()) expected.push_back(engine.recno());
        EXPECT_EQ(walked, expected);
        ASSERT_GT(expected.size(), 10u);
        EXPECT_LE(cursor.calls() - before, 2 + expected.size() / 8) << "a round trip a record";
        // Back from the last, inside the records read.
        ASSERT_TRUE(cursor.last());
        ASSERT_TRUE(engine.last());
        ASSERT_TRUE(cursor.go(expected[expected.size() - 8]));
        ASSERT_TRUE(engine.go(expected[expected.size() - 8]));
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(cursor.prior(), engine.prior());
            EXPECT_EQ(cursor.recno(), engine.recno());
            EXPECT_EQ(cursor.next(), engine.next());
            EXPECT_EQ(cursor.next(), engine.next());
            EXPECT_EQ(cursor.recno(), engine.recno());
        }
        cursor.clearScope();
        engine.clearScope();
    }

    // Another station's change shows after a second; this station's own at once.
    for (xb::TableCursor* t : {static_cast<xb::TableCursor*>(&cursor), static_cast<xb::TableCursor*>(&engine)}) {
        t->setOrder("NMKADR");
        t->setDescending(false);
        t->setHideDeleted(false);
    }
    const int navn = cursor.schema().find("NAVN");
    ASSERT_TRUE(cursor.first());
    ASSERT_TRUE(cursor.next());
    const uint32_t second = cursor.recno();
    ASSERT_TRUE(cursor.next());
    const uint32_t third = cursor.recno();
    nameWrittenLocally(adr, third, "Endret av en annen");
    QThread::msleep(1100);
    ASSERT_TRUE(cursor.go(second));
    ASSERT_TRUE(cursor.next());
    EXPECT_EQ(cursor.recno(), third);
    EXPECT_EQ(cursor.record().fieldValue(navn).str.substr(0, 18), "Endret av en annen");
    ASSERT_TRUE(cursor.go(second));
    nameWrittenThrough(*connection, third, "Endret her");
    ASSERT_TRUE(cursor.next());
    EXPECT_EQ(cursor.record().fieldValue(navn).str.substr(0, 10), "Endret her");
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
    // `environment`: variables ("NAME=value") the station runs with.
    LockHolder(const TestServer& server, uint32_t recno, const QStringList& environment = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& v : environment) env.insert(v.section(QLatin1Char('='), 0, 0), v.section(QLatin1Char('='), 1));
        process_.setProcessEnvironment(env);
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

// A link that goes silent under a station that holds a lock (a cable
// pulled: nothing passes, not even a close): the server hears no more beats
// and frees the lock within ten seconds.
TEST_F(ServerLocks, AStationWhoseLinkWentSilentLosesItsLocksWithinTenSeconds)
{
    const std::string table = demoTable(server, "NMKADR.DBF");
    bench::DelayedLink link(server.port(), std::chrono::milliseconds(0));
    auto options = server.options();
    options.port = link.port();
    auto connection = zv::remote::Connection::connect(options);
    auto cursor = connection->open("DEMO", "NMKADR.DBF", xb::OpenMode::Shared, false);
    ASSERT_TRUE(cursor->lockRecord(7));
    EXPECT_LT(untilFree(table, 7, 500), 0) << "the station's lock is not the file's";
    link.silence();
    const qint64 freed = untilFree(table, 7, 12000);
    EXPECT_GE(freed, 0) << "the lock was never freed";
    EXPECT_LE(freed, 10000);
}

// The session's rhythm eight times as quick (a beat every 250 ms) for the
// server and this station alike, so that what takes minutes at the office
// takes seconds here. A rhythm already set (ZV_REMOTE_BEAT_MS=2000: the
// office's own) is kept.
class QuickBeats : public ::testing::Test {
protected:
    void SetUp() override
    {
        zv::testing::bindUpThroughRegistration();
        ASSERT_TRUE(server->ok());
    }
    struct Rhythm {
        Rhythm() : set(qEnvironmentVariableIsSet("ZV_REMOTE_BEAT_MS"))
        {
            if (!set) qputenv("ZV_REMOTE_BEAT_MS", "250");
            beatMs = qEnvironmentVariableIntValue("ZV_REMOTE_BEAT_MS");
        }
        ~Rhythm()
        {
            if (!set) qunsetenv("ZV_REMOTE_BEAT_MS");
        }
        bool set;
        int beatMs = 0;
    } rhythm;
    std::unique_ptr<TestServer> server = std::make_unique<TestServer>();
};

// A station that does nothing for three minutes of the office's rhythm (90
// beats, 18 pings each way) keeps its session and the record lock it holds:
// no other station gets the record, and its next action is answered in the
// same session, without logging in again.
TEST_F(QuickBeats, AnIdleStationKeepsItsSessionAndItsLock)
{
    const std::string table = demoTable(*server, "NMKADR.DBF");
    auto connection = server->connect();
    auto cursor = connection->open("DEMO", "NMKADR.DBF", xb::OpenMode::Shared, false);
    ASSERT_TRUE(cursor->lockRecord(7));
    ASSERT_GT(rhythm.beatMs, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(90 * rhythm.beatMs));
    EXPECT_FALSE(connection->broken());
    EXPECT_LT(untilFree(table, 7, 4 * rhythm.beatMs), 0) << "the idle station lost its lock";
    const uint64_t before = connection->calls();
    bool went = false;
    EXPECT_NO_THROW(went = cursor->go(7));
    EXPECT_TRUE(went);
    EXPECT_FALSE(cursor->stale());
    EXPECT_EQ(connection->calls(), before + 1);
    EXPECT_TRUE(cursor->isRecordLocked(7));
    cursor->unlockRecord(7);
    EXPECT_GE(untilFree(table, 7, 5000), 0);
}

// A station decodes the records of the tables it opens in memory, from the
// header the open brings: it writes no file for them, and a killed station
// leaves nothing behind in the temporary folder.
TEST_F(ServerLocks, AStationWritesNoFileForItsTablesAndAKilledOneLeavesNone)
{
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const auto left = [&] {
        return QDir(temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    };
    LockHolder holder(server, 7, {QStringLiteral("TMPDIR=") + temporary.path()});
    ASSERT_TRUE(holder.locked()) << holder.said().toStdString();
    EXPECT_TRUE(left().isEmpty()) << left().join(QLatin1Char(' ')).toStdString();
    ::kill(pid_t(holder.process().processId()), SIGKILL);
    holder.process().waitForFinished(5000);
    EXPECT_TRUE(left().isEmpty()) << left().join(QLatin1Char(' ')).toStdString();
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
    zv::test::RandomOperations operations(random, [&](const std::string& field) {
        if (field == "record") return bytes(random() % 2 == 0 ? 498 : random() % 1000);
        return random() % 3 == 0 ? bytes(random() % 40) : texts[random() % texts.size()];
    });
    int answered = 0;
    for (int i = 0; i < 1500; ++i) {
        zvremote::Batch batch;
        for (int k = 0, n = 1 + int(random() % 3); k < n; ++k) {
            zvremote::Operation* op = batch.add_operations();
            operations.fill(*op, {cursor.handle()}, true);
            // They would only wait for the table to be free.
            if (op->has_zap() || op->has_lock_file()) op->mutable_count();
        }
        if (cursor.sendAsIs(batch)) ++answered;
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
            // Through the server each append has its request id, as a
            // window's save gives it.
            auto* served = dynamic_cast<zv::remote::RemoteCursor*>(&mix);
            const uint32_t r = served ? served->append(rec, zv::remote::RemoteCursor::newRequestId()) : mix.append(rec);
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
