// zvserver as an office runs it: stations on different tables never wait for
// each other, a lock another program keeps ends in the busy message, a bad
// start is refused with a word on standard error, the installed server finds
// its libraries beside itself, the log tells who came and went, and a flood
// of wrong passwords is checked a few at a time.
#include "testsupport/ServerFixture.h"

#include "RawStation.h"

#include "remote/RemoteCursor.h"
#include "remote/Wire.h"

#include "xbase/Cursor.h"
#include "xbase/TableCursor.h"
#include "xbase/testing/OutsideIndexLock.h"

#include "textfold/testing/BindUp.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>
#include <unistd.h>

namespace {

using zv::test::RawStation;
using zv::test::TestServer;
using xb::testing::OutsideIndexLock;
using namespace std::chrono_literals;

// A table of its own with a structural index, `records` rows K00001...
void makeIndexedTable(const std::string& path, int records)
{
    xb::Table::create(path, xb::Table::parseFieldDefinitions("KODE,C,6,0,NAVN,C,20,0"));
    {
        auto c = xb::Cursor::open(path, xb::OpenMode::Exclusive);
        c->replaceStructuralIndex({{"KODE", "KODE", "", false, false}});
    }
    auto c = xb::LocalTableCursor::open(path, xb::OpenMode::Shared, false);
    for (int i = 1; i <= records; ++i) {
        char key[8];
        std::snprintf(key, sizeof key, "K%05d", i);
        xb::Record rec = c->blank();
        c->setValue(rec, 0, xb::Value::chars(key));
        c->setValue(rec, 1, xb::Value::chars(std::string("navn ") + key));
        c->append(rec);
    }
}

class ServedTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        zv::testing::bindUpThroughRegistration();
        ASSERT_TRUE(server.ok());
        folder = server.dataFolder().toStdString();
        makeIndexedTable(folder + "/ALFA.DBF", 40);
        makeIndexedTable(folder + "/BETA.DBF", 40);
    }
    // Waits (at most 20 s) until a line of the log holds `text` (and `more`).
    bool logShows(const QString& text, const QString& more = {}) const
    {
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            for (const QString& line : server.logged().split(QLatin1Char('\n')))
                if (line.contains(text) && line.contains(more)) return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    // A lock another program keeps is waited for 20 s before a station is
    // told: the tests below end it long before.
    TestServer server{QStringList{QStringLiteral("--lock-seconds"), QStringLiteral("20")}};
    std::string folder;
};

// One station's open of ALFA waits inside the server for the index lock
// another program holds; a second station opens and reads BETA meanwhile
// and is answered while that open still waits.
TEST_F(ServedTables, AnIndexLockHeldOutsideOnOneTableHoldsNoStationWorkingOnAnother)
{
    auto one = server.connect();
    auto two = server.connect();
    OutsideIndexLock lock(folder + "/ALFA.CDX");
    ASSERT_TRUE(lock.held());

    std::atomic<bool> alfaDone{false};
    std::string alfaFailure;
    std::thread alfa([&] {
        try {
            auto c = one->open("DEMO", "ALFA.DBF", xb::OpenMode::Shared, false);
            c->setOrder("KODE");
            if (!c->seek(xb::Value::chars("K00007"), false, false)) alfaFailure = "K00007 not found";
        } catch (const std::exception& e) {
            alfaFailure = e.what();
        }
        alfaDone = true;
    });
    // ALFA's open reaches the server and waits there for the lock.
    std::this_thread::sleep_for(300ms);
    auto beta = std::async(std::launch::async, [&] {
        auto c = two->open("DEMO", "BETA.DBF", xb::OpenMode::Shared, false);
        c->setOrder("KODE");
        int seen = 0;
        for (bool on = c->first(); on; on = c->next()) ++seen;
        const bool found = c->seek(xb::Value::chars("K00031"), false, false);
        return found ? seen : -seen;
    });
    // Bounded so that a server that makes BETA wait fails here, not hangs.
    const bool betaAnswered = beta.wait_for(15s) == std::future_status::ready;
    const bool alfaStillWaited = !alfaDone;
    lock.release();
    alfa.join();

    EXPECT_TRUE(betaAnswered) << "BETA's station waited for ALFA's lock";
    EXPECT_TRUE(alfaStillWaited) << "ALFA's open did not wait for the lock: " << alfaFailure;
    EXPECT_EQ(beta.get(), 40);
    // Once the lock is let go the waiting open goes on as usual.
    EXPECT_EQ(alfaFailure, "");
}

// A request that brings countless settings, and one whose filter nests too
// deep, are refused at once with a word the station shows; a station on
// another table is answered meanwhile, and the refusals are logged.
TEST_F(ServedTables, ARequestOfCountlessOrTooDeeplyNestedFiltersIsRefused)
{
    RawStation raw(server.port(), (server.state() + QStringLiteral("/server.crt")).toStdString());
    ASSERT_TRUE(raw.login(TestServer::user().toStdString(), TestServer::password().toStdString()));
    zvremote::Batch open;
    open.add_operations()->mutable_open()->set_database("DEMO");
    open.mutable_operations(0)->mutable_open()->set_table("ALFA.DBF");
    zvremote::BatchReply opened;
    ASSERT_TRUE(raw.stub().Run(raw.context().get(), open, &opened).ok());
    const uint64_t handle = opened.answers(0).open().handle();
    ASSERT_NE(handle, 0u);

    using O = zvremote::Operation;
    struct Case {
        const char* what;
        std::function<void(zvremote::Batch&)> make;
        const char* says;
    };
    const Case cases[] = {
        {"a million filters set before one move",
         [](zvremote::Batch& b) {
             for (int i = 0; i < 1000000; ++i) {
                 O* op = b.add_operations();
                 if (i % 2) op->mutable_set_query()->set_expression("KODE > 'K'");
                 else op->mutable_set_base_filter()->set_expression("KODE > 'K'");
             }
             b.add_operations()->mutable_first();
         },
         "for mange operasjoner"},
        {"a filter nested ten thousand deep",
         [](zvremote::Batch& b) {
             b.add_operations()->mutable_filter_by_expression()->set_expression(std::string(10000, '(') + ".T."
                                                                                  + std::string(10000, ')'));
         },
         "for dypt nøstet"},
        {"a filter longer than any a station makes",
         [](zvremote::Batch& b) {
             std::string text = "KODE = 'K00001'";
             while (text.size() < 100000) text += " OR KODE = 'K00001'";
             b.add_operations()->mutable_set_query()->set_expression(text);
         },
         "for langt"},
    };
    auto other = server.connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zvremote::Batch batch;
        c.make(batch);
        for (O& op : *batch.mutable_operations()) op.set_handle(handle);
        auto sent = std::async(std::launch::async, [&] {
            zvremote::BatchReply reply;
            const grpc::Status status = raw.stub().Run(raw.context(60).get(), batch, &reply);
            // Refused as a whole, or in the answer of its operation: the one shape either way.
            const std::optional<zvremote::Failure> whole = zv::remote::failureOf(status);
            const zvremote::Failure told = whole ? *whole
                                                 : reply.answers_size() > 0 ? reply.answers(reply.answers_size() - 1).failure()
                                                                            : zvremote::Failure();
            return std::make_pair(status.ok() || whole.has_value(), told.detail());
        });
        // Another station's work on another table goes on meanwhile.
        auto beta = other->open("DEMO", "BETA.DBF", xb::OpenMode::Shared, false);
        EXPECT_TRUE(beta->first());
        const auto [answered, detail] = sent.get();
        EXPECT_TRUE(answered);
        EXPECT_NE(detail.find(c.says), std::string::npos) << detail;
        EXPECT_TRUE(logShows(QStringLiteral("avvist: bruker stasjon fra 127.0.0.1: "), QString::fromStdString(detail)))
            << server.logged().toStdString();
    }
    // The table serves on.
    zvremote::Batch first;
    first.add_operations()->set_handle(handle);
    first.mutable_operations(0)->mutable_first();
    zvremote::BatchReply reply;
    ASSERT_TRUE(raw.stub().Run(raw.context().get(), first, &reply).ok());
    ASSERT_EQ(reply.answers_size(), 1);
    EXPECT_FALSE(reply.answers(0).has_failure());
    EXPECT_EQ(reply.answers(0).first().position().recno(), 1u);
}

// Every operation has a reply of its own, named after it and numbered in the
// operation's order; the server answers each operation of a batch with the
// reply of its kind, one answer in its place.
TEST_F(ServedTables, EveryOperationIsAnsweredWithTheReplyOfItsOwnKind)
{
    using O = zvremote::Operation;
    const google::protobuf::OneofDescriptor* ops = O::descriptor()->FindOneofByName("kind");
    const google::protobuf::OneofDescriptor* replies = zvremote::Answer::descriptor()->FindOneofByName("kind");
    ASSERT_EQ(ops->field_count(), replies->field_count());
    for (int i = 0; i < ops->field_count(); ++i) {
        const google::protobuf::FieldDescriptor* reply = replies->field(i);
        SCOPED_TRACE(ops->field(i)->name());
        EXPECT_EQ(reply->name(), ops->field(i)->name());
        EXPECT_EQ(reply->message_type()->name(), ops->field(i)->message_type()->name() + "Reply");
        if (i > 0) {
            EXPECT_EQ(reply->number(), replies->field(i - 1)->number() + 1);
        }
    }

    RawStation raw(server.port(), (server.state() + QStringLiteral("/server.crt")).toStdString());
    ASSERT_TRUE(raw.login(TestServer::user().toStdString(), TestServer::password().toStdString()));
    const auto run = [&](const zvremote::Batch& batch) {
        zvremote::BatchReply reply;
        EXPECT_TRUE(raw.stub().Run(raw.context().get(), batch, &reply).ok());
        return reply;
    };
    zvremote::Batch first;
    O* open = first.add_operations();
    open->mutable_open()->set_database("DEMO");
    open->mutable_open()->set_table("ALFA.DBF");
    first.add_operations()->mutable_read()->add_recnos(1);
    const zvremote::BatchReply opened = run(first);
    ASSERT_EQ(opened.answers_size(), 2);
    const uint64_t handle = opened.answers(0).open().handle();
    ASSERT_NE(handle, 0u);
    ASSERT_EQ(opened.answers(1).read().rows_size(), 1);
    const std::string record = opened.answers(1).read().rows(0).bytes();

    // Each operation as a station sends it (a memo text and a zap aside: the
    // table has no memo, and is kept).
    zvremote::Batch batch;
    const auto add = [&](const std::function<void(O&)>& make) {
        O* op = batch.add_operations();
        op->set_handle(handle);
        make(*op);
    };
    zvremote::Value key;
    key.set_type(zvremote::Value::CHAR);
    key.set_text("K00007");
    add([](O& o) { o.mutable_set_environment()->set_century_start(1950); });
    add([](O& o) { o.mutable_set_hide_deleted()->set_on(true); });
    add([](O& o) { o.mutable_set_order()->set_tag("KODE"); });
    add([](O& o) { o.mutable_set_descending()->set_on(false); });
    add([&](O& o) { *o.mutable_set_scope()->mutable_top() = key; });
    add([](O& o) { o.mutable_clear_scope(); });
    add([](O& o) { o.mutable_open_index()->set_file("ALFA.CDX"); });
    add([](O& o) { o.mutable_list_tags(); });
    add([](O& o) {
        o.mutable_create_temporary_tag()->mutable_tag()->set_name("NAVNTMP");
        o.mutable_create_temporary_tag()->mutable_tag()->set_key_expression("NAVN");
    });
    add([](O& o) { o.mutable_set_base_filter()->set_expression("KODE >= 'K'"); });
    add([](O& o) { o.mutable_set_query()->set_expression("NAVN <> 'x'"); });
    add([](O& o) { o.mutable_set_bitmap()->set_on(false); });
    add([](O& o) { o.mutable_filter_by_expression()->set_expression("KODE <> 'K00003'"); });
    add([](O& o) { o.mutable_first(); });
    add([](O& o) { o.mutable_last(); });
    add([](O& o) { o.mutable_go()->set_recno(2); });
    add([](O& o) { o.mutable_next()->set_ahead(4); });
    add([](O& o) { o.mutable_prior(); });
    add([&](O& o) { *o.mutable_seek()->mutable_key() = key; });
    add([&](O& o) { *o.mutable_seek_many()->add_keys() = key; });
    add([](O& o) { o.mutable_refresh_record()->set_recno(2); });
    add([](O& o) { o.mutable_refresh(); });
    add([](O& o) { o.mutable_count(); });
    add([](O& o) { o.mutable_list_records(); });
    add([](O& o) { o.mutable_shows()->set_recno(2); });
    add([](O& o) { o.mutable_passes()->set_recno(2); });
    add([](O& o) { o.mutable_read()->add_recnos(2); });
    add([](O& o) { o.mutable_lock_record()->set_recno(1); });
    add([&](O& o) {
        o.mutable_write()->set_recno(1);
        o.mutable_write()->set_record(record);
    });
    add([](O& o) { o.mutable_unlock_record()->set_recno(1); });
    add([](O& o) { o.mutable_is_record_locked()->set_recno(1); });
    add([&](O& o) { o.mutable_append()->set_record(record); });
    add([](O& o) { o.mutable_set_deleted()->set_recno(41); });
    add([](O& o) { o.mutable_lock_file(); });
    add([](O& o) { o.mutable_unlock_file(); });
    add([](O& o) { o.mutable_close(); });
    const zvremote::BatchReply reply = run(batch);
    ASSERT_EQ(reply.answers_size(), batch.operations_size());
    for (int i = 0; i < batch.operations_size(); ++i) {
        const std::string name = zv::remote::operationName(batch.operations(i));
        SCOPED_TRACE(name);
        const zvremote::Answer& a = reply.answers(i);
        EXPECT_FALSE(a.has_failure()) << zv::remote::errorOf(a.failure()).what();
        const google::protobuf::FieldDescriptor* kind =
            zvremote::Answer::descriptor()->FindFieldByNumber(int(a.kind_case()));
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(kind->name(), name);
    }
    // What the replies say, where they carry something.
    const auto at = [&](O::KindCase k) {
        for (int i = 0; i < batch.operations_size(); ++i)
            if (batch.operations(i).kind_case() == k) return reply.answers(i);
        return zvremote::Answer();
    };
    EXPECT_EQ(at(O::kSeek).seek().position().recno(), 7u);
    EXPECT_EQ(at(O::kSeekMany).seek_many().found(0).recno(), 7u);
    EXPECT_EQ(at(O::kNext).next().ahead_size(), 4);
    EXPECT_TRUE(at(O::kLockRecord).lock_record().locked());
    EXPECT_EQ(at(O::kAppend).append().appended().recno(), 41u);
    EXPECT_EQ(at(O::kCount).count().count(), 39u) << "the filter leaves out K00003";
}

// A look-up table read whole in the order of its list (a dataset's look-up
// fields build their map so) costs a few round trips, not one for each few
// hundred rows: the rows that follow in the list come in large batches.
TEST_F(ServedTables, ALookUpTableReadWholeInItsListsOrderCostsAFewRoundTrips)
{
    makeIndexedTable(folder + "/GAMMA.DBF", 9000);
    // One user action: what it got is not asked again within it, however
    // slow the machine.
    zv::remote::UserAction reading;
    auto connection = server.connect();
    zv::remote::OpenSettings settings;
    settings.order = "KODE";
    settings.list = true;
    const uint64_t before = connection->calls();
    auto gamma = connection->open("DEMO", "GAMMA.DBF", xb::OpenMode::Shared, false, settings);
    const std::vector<uint32_t> rows = gamma->visibleRecnos();
    ASSERT_EQ(rows.size(), 9000u);
    for (const uint32_t r : rows) {
        char key[8];
        std::snprintf(key, sizeof key, "K%05u", r);
        ASSERT_EQ(gamma->read(r).fieldValue(0).str, key);
    }
    const uint64_t trips = connection->calls() - before;
    // The open with the list and its first rows, then 4096 rows a trip.
    EXPECT_LE(trips, 4u);
}

// Stations on tables of their own at the same time, each appending with a
// memo, setting a temporary order and a filter and seeking what it wrote:
// the engine serves the tables side by side, and every table ends whole,
// its index in step with its records and its memos where they belong.
TEST_F(ServedTables, StationsOnTablesOfTheirOwnWorkSideBySideAndEveryTableEndsWhole)
{
    constexpr int kStations = 6, kEach = 40;
    for (int s = 0; s < kStations; ++s) {
        const std::string path = folder + "/EGEN" + std::to_string(s) + ".DBF";
        xb::Table::create(path, xb::Table::parseFieldDefinitions("KODE,C,6,0,NAVN,C,20,0,NOTAT,M,10,0"));
        auto c = xb::Cursor::open(path, xb::OpenMode::Exclusive);
        c->replaceStructuralIndex({{"KODE", "KODE", "", false, false}, {"NAVN", "UP(NAVN)", "", false, false}});
    }
    std::vector<std::future<std::string>> stations;
    for (int s = 0; s < kStations; ++s)
        stations.push_back(std::async(std::launch::async, [&, s]() -> std::string {
            auto connection = server.connect();
            auto t = connection->open("DEMO", "EGEN" + std::to_string(s) + ".DBF", xb::OpenMode::Shared, false);
            const std::string backwards = t->createTemporaryTag({"BAKLENGS", "NAVN", "", false, true});
            for (int i = 0; i < kEach; ++i) {
                char key[8];
                std::snprintf(key, sizeof key, "S%dN%03d", s, i);
                xb::Record rec = t->blank();
                t->setValue(rec, 0, xb::Value::chars(key));
                t->setValue(rec, 1, xb::Value::chars(std::string("navn ") + key));
                t->setMemo(rec, 2, std::string("notat ") + key);
                t->append(rec);
                if (i % 10 == 9) {
                    t->setOrder(backwards);
                    t->setQuery("KODE = 'S'");
                    if (!t->first()) return std::string("no first in the temporary order");
                    t->setQuery("");
                    t->setOrder("KODE");
                    if (!t->seek(xb::Value::chars(key), false, false)) return std::string("not found: ") + key;
                }
            }
            return {};
        }));
    for (auto& s : stations) EXPECT_EQ(s.get(), "");
    for (int s = 0; s < kStations; ++s) {
        SCOPED_TRACE(s);
        auto c = xb::Cursor::open(folder + "/EGEN" + std::to_string(s) + ".DBF");
        EXPECT_EQ(c->table().recordCount(), uint32_t(kEach));
        EXPECT_TRUE(c->checkIndexes().empty());
        c->setOrder("KODE");
        for (int i = 0; i < kEach; ++i) {
            char key[8];
            std::snprintf(key, sizeof key, "S%dN%03d", s, i);
            ASSERT_TRUE(c->seek(xb::Value::chars(key))) << key;
            EXPECT_EQ(c->table().memo(c->record(), 2), std::string("notat ") + key);
        }
    }
}

// A lock another program keeps longer than the server waits ends the open
// and the seek in the engine's busy error, which the station shows as a
// table that is busy; once the lock goes the table serves again.
TEST(ServerLockWait, ALockKeptOutsideLongerThanTheServerWaitsEndsInTheBusyMessage)
{
    zv::testing::bindUpThroughRegistration();
    TestServer server(QStringList{QStringLiteral("--lock-seconds"), QStringLiteral("1")});
    ASSERT_TRUE(server.ok());
    const std::string folder = server.dataFolder().toStdString();
    makeIndexedTable(folder + "/ALFA.DBF", 10);
    auto station = server.connect();
    auto opened = station->open("DEMO", "ALFA.DBF", xb::OpenMode::Shared, false);
    opened->setOrder("KODE");

    OutsideIndexLock lock(folder + "/ALFA.CDX");
    ASSERT_TRUE(lock.held());
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"open", [&] { station->open("DEMO", "ALFA.DBF", xb::OpenMode::Shared, false); }},
        {"seek", [&] { opened->seek(xb::Value::chars("K00004"), false, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.act();
            ADD_FAILURE() << "answered although the index stayed locked";
        } catch (const xb::Error& e) {
            EXPECT_EQ(e.kind(), xb::Error::Kind::Locked) << e.what();
            EXPECT_NE(std::string(e.what()).find("indeksen er låst av en annen bruker"), std::string::npos) << e.what();
        }
    }
    lock.release();
    EXPECT_TRUE(opened->seek(xb::Value::chars("K00004"), false, false));
    EXPECT_NE(station->open("DEMO", "ALFA.DBF", xb::OpenMode::Shared, false), nullptr);
    EXPECT_TRUE(server.logged().contains(QStringLiteral("opptatt: bruker stasjon fra 127.0.0.1: ")))
        << server.logged().toStdString();
}

// ------------------------------------------------------------ starting

struct Ran {
    int exitCode = -1;
    bool finished = false;
    QString out, err;
};

// Runs `program` with `args` and `input`, without LD_LIBRARY_PATH, in `dir`;
// stopped after `seconds`.
Ran runProgram(const QString& program, const QStringList& args, const QString& dir = {}, const QByteArray& input = {},
        int seconds = 30)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("LD_LIBRARY_PATH"));
    p.setProcessEnvironment(env);
    if (!dir.isEmpty()) p.setWorkingDirectory(dir);
    p.start(program, args);
    Ran r;
    if (!p.waitForStarted(10000)) return r;
    p.write(input);
    p.closeWriteChannel();
    r.finished = p.waitForFinished(seconds * 1000);
    if (!r.finished) {
        p.kill();
        p.waitForFinished(5000);
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// The server installed as its unit file says (`cmake --install` of the
// zvserver component into PREFIX), in a folder of the test's.
class InstalledServer {
public:
    InstalledServer()
    {
        const Ran r = runProgram(QStringLiteral(ZV_CMAKE_COMMAND),
                          {QStringLiteral("--install"), QStringLiteral(ZV_BUILD_DIR), QStringLiteral("--component"),
                           QStringLiteral("zvserver"), QStringLiteral("--prefix"), prefix()});
        EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    }
    QString prefix() const { return dir_.filePath(QStringLiteral("usr/local")); }
    QString folder() const { return prefix() + QStringLiteral("/lib/zorvo"); }
    QString program() const { return folder() + QStringLiteral("/zvserver"); }
    QString path(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

// The command line of the unit file's ExecStart.
QStringList unitCommand()
{
    std::ifstream unit(ZV_SOURCE_DIR "/server/systemd/zvserver.service");
    std::string line;
    while (std::getline(unit, line))
        if (line.rfind("ExecStart=", 0) == 0)
            return QString::fromStdString(line.substr(10)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return {};
}

// The unit's steps on a machine of its own: installed under a prefix, the
// user made with the installed server, and the server started as the unit
// starts it (its root, state and port those of the test) with no library
// path, from a folder that is not the build's. It finds its libraries beside
// itself and serves a table whose index needs UP.
TEST(ServerInstall, TheInstalledServerStartsAsItsUnitFileRunsIt)
{
    zv::testing::bindUpThroughRegistration();
    InstalledServer installed;
    const QStringList unit = unitCommand();
    ASSERT_GE(unit.size(), 2);
    EXPECT_EQ(unit[0], QStringLiteral("/usr/local/lib/zorvo/zvserver"));
    EXPECT_EQ(unit[1], QStringLiteral("serve"));
    ASSERT_TRUE(QFile::exists(installed.program()));

    // Its own libraries are found beside it, nothing in the build folder.
    const Ran ldd = runProgram(QStringLiteral("ldd"), {installed.program()});
    EXPECT_FALSE(ldd.out.contains(QStringLiteral("not found"))) << ldd.out.toStdString();
    EXPECT_FALSE(ldd.out.contains(QStringLiteral(ZV_BUILD_DIR))) << ldd.out.toStdString();
    EXPECT_TRUE(ldd.out.contains(installed.folder() + QStringLiteral("/libzv_remote_protocol.so")))
        << ldd.out.toStdString();

    const QString state = installed.path(QStringLiteral("state"));
    const Ran user = runProgram(installed.program(), {QStringLiteral("user"), QStringLiteral("add"), TestServer::user(),
                                               QStringLiteral("--state"), state},
                         installed.path(QString()), TestServer::password().toUtf8() + "\n");
    ASSERT_EQ(user.exitCode, 0) << user.err.toStdString();

    zv::test::DemoFolder demo(installed.path(QStringLiteral("srv/DEMO")));
    ASSERT_TRUE(demo.ok());
    QStringList args = unit.mid(1);
    const auto set = [&](const QString& option, const QString& value) {
        const qsizetype at = args.indexOf(option);
        if (at >= 0 && at + 1 < args.size()) args[at + 1] = value;
        else args << option << value;
    };
    set(QStringLiteral("--root"), installed.path(QStringLiteral("srv")));
    set(QStringLiteral("--state"), state);
    set(QStringLiteral("--port"), QStringLiteral("0"));
    set(QStringLiteral("--listen"), QStringLiteral("127.0.0.1"));
    set(QStringLiteral("--host"), QStringLiteral("localhost"));

    QProcess serverProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("LD_LIBRARY_PATH"));
    serverProcess.setProcessEnvironment(env);
    serverProcess.setWorkingDirectory(installed.path(QString()));
    serverProcess.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    serverProcess.start(installed.program(), args);
    int port = 0;
    QString said;
    QDeadlineTimer deadline(30000);
    const QRegularExpression listening(QStringLiteral("lytter på 127\\.0\\.0\\.1:(\\d+)"));
    while (!deadline.hasExpired() && port == 0 && serverProcess.state() != QProcess::NotRunning) {
        serverProcess.waitForReadyRead(200);
        said += QString::fromUtf8(serverProcess.readAllStandardOutput());
        if (const auto m = listening.match(said); m.hasMatch()) port = m.captured(1).toInt();
    }
    ASSERT_NE(port, 0) << said.toStdString() << serverProcess.readAllStandardError().toStdString();

    zv::remote::ConnectOptions o;
    o.host = "127.0.0.1";
    o.port = port;
    o.user = TestServer::user().toStdString();
    o.password = TestServer::password().toStdString();
    o.pinFile = installed.path(QStringLiteral("pins")).toStdString();
    o.acceptFirst = [](const std::string&) { return true; };
    auto connection = zv::remote::Connection::connect(o);
    auto addressees = connection->open("DEMO", "NMKADR.DBF", xb::OpenMode::Shared, false);
    EXPECT_TRUE(addressees->first());
    serverProcess.terminate();
    EXPECT_TRUE(serverProcess.waitForFinished(10000));
}

// A start that cannot serve as asked ends at once, not zero, with a word
// on standard error, and never takes the port of a server that runs.
TEST(ServerStart, RefusesAMissingOrFileRootATakenPortAndAMissingUpLibrary)
{
    zv::testing::bindUpThroughRegistration();
    TestServer running;
    ASSERT_TRUE(running.ok());
    InstalledServer withoutUp;
    for (const QString& name : QDir(withoutUp.folder()).entryList({QStringLiteral("libtextfold*")}, QDir::Files))
        ASSERT_TRUE(QFile::remove(withoutUp.folder() + QLatin1Char('/') + name));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("en-fil"));
    std::ofstream(file.toStdString()) << "ikke en mappe\n";

    struct Case {
        const char* what;
        QString program;
        QString root;
        int port;
        const char* says;
    };
    const Case cases[] = {
        {"missing root", TestServer::program(), dir.filePath(QStringLiteral("finnes-ikke")), 0, "finnes ikke"},
        {"root that is a file", TestServer::program(), file, 0, "er ikke en mappe"},
        {"port taken", TestServer::program(), running.root(), running.port(), "kunne ikke lytte"},
        {"UP missing", withoutUp.program(), running.root(), 0, "UP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Ran r = runProgram(c.program,
                          {QStringLiteral("serve"), QStringLiteral("--root"), c.root, QStringLiteral("--state"),
                           dir.filePath(QStringLiteral("state")), QStringLiteral("--listen"), QStringLiteral("127.0.0.1"),
                           QStringLiteral("--port"), QString::number(c.port), QStringLiteral("--host"),
                           QStringLiteral("localhost")});
        EXPECT_TRUE(r.finished) << "still running";
        EXPECT_NE(r.exitCode, 0);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
        EXPECT_FALSE(r.out.contains(QStringLiteral("lytter på"))) << r.out.toStdString();
    }
    // The running server kept its port: every login meets it.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(running.connect()->databases(), std::vector<std::string>{"DEMO"});
}

// ------------------------------------------------------------ the log

// What an administrator reads in the journal: log-ins and refused log-ins
// with user and address, a session ended by its station and one whose
// station fell silent, with the locks each freed, a refused request and an engine error,
// never a password or a record's content.
TEST_F(ServedTables, TheLogSaysWhoCameWhoWasRefusedAndWhichLocksWentWithASession)
{
    const QString station = QStringLiteral("bruker stasjon fra 127.0.0.1");
    {
        auto connection = server.connect();
        auto alfa = connection->open("DEMO", "ALFA.DBF", xb::OpenMode::Shared, false);
        ASSERT_TRUE(alfa->lockRecord(3));
        xb::Record rec = alfa->read(3);
        alfa->setValue(rec, 1, xb::Value::chars("Innholdsverdi-XY"));
        alfa->write(rec);
        EXPECT_THROW(connection->open("../..", "ALFA.DBF", xb::OpenMode::Shared, false), std::exception);
        std::ofstream(folder + "/SKADET.DBF") << std::string(40, '\x01') << "ingen tabell";
        EXPECT_THROW(connection->open("DEMO", "SKADET.DBF", xb::OpenMode::Shared, false), std::exception);
        connection->close();
    }
    auto options = server.options();
    options.password = "Feil-Passord-9";
    EXPECT_THROW(zv::remote::Connection::connect(options), std::exception);

    EXPECT_TRUE(logShows(QStringLiteral("pålogget: ") + station));
    EXPECT_TRUE(logShows(QStringLiteral("pålogging avvist: ") + station));
    EXPECT_TRUE(logShows(QStringLiteral("avvist: ") + station + QStringLiteral(": Databasen ../..")));
    EXPECT_TRUE(logShows(QStringLiteral("feil: ") + station + QStringLiteral(": ")));
    EXPECT_TRUE(logShows(QStringLiteral("økt slutt (forbindelsen lukket): ") + station
                         + QStringLiteral(", 1 tabell lukket, låser frigitt: DEMO/ALFA.DBF post 3")));

    // A station that falls silent holding a lock.
    QProcess holder;
    holder.start(QStringLiteral(ZV_BIN_DIR "/zvlockholder"),
                 {QString::number(server.port()), server.pinFile(), TestServer::user(), TestServer::password(),
                  TestServer::database(), QStringLiteral("BETA.DBF"), QStringLiteral("5")});
    QString said;
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && !said.contains(QStringLiteral("låst")) && holder.state() != QProcess::NotRunning) {
        holder.waitForReadyRead(200);
        said += QString::fromUtf8(holder.readAllStandardOutput());
    }
    ASSERT_TRUE(said.contains(QStringLiteral("låst"))) << said.toStdString();
    ::kill(pid_t(holder.processId()), SIGSTOP);
    // Its connection's keep-alive or its beats, whichever notices first.
    EXPECT_TRUE(logShows(QStringLiteral("økt slutt ("), QStringLiteral(" lukket, låser frigitt: DEMO/BETA.DBF post 5")))
        << server.logged().toStdString();
    ::kill(pid_t(holder.processId()), SIGCONT);
    holder.kill();
    holder.waitForFinished(5000);

    const QString log = server.logged();
    EXPECT_FALSE(log.contains(TestServer::password())) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Feil-Passord-9"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Innholdsverdi"))) << log.toStdString();
    // One line an event.
    for (const QString& line : log.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        EXPECT_TRUE(line.contains(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\S"))))
            << line.toStdString();
}

// Two dozen wrong log-ins at once: the password checks (64 MB each) run a
// few at a time, every one is refused and logged, and the server's memory
// never holds more than those few.
TEST(ServerLogins, AFloodOfWrongPasswordsIsCheckedAFewAtATime)
{
    TestServer server;
    ASSERT_TRUE(server.ok());
    const auto highWater = [&] {
        std::ifstream status("/proc/" + std::to_string(server.processId()) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));   // kB
        return 0L;
    };
    const long before = highWater();
    constexpr int kFlood = 24;
    std::vector<std::future<bool>> logins;
    for (int i = 0; i < kFlood; ++i)
        logins.push_back(std::async(std::launch::async, [&] {
            RawStation raw(server.port(), (server.state() + QStringLiteral("/server.crt")).toStdString());
            return raw.login(TestServer::user().toStdString(), "Feil-" + std::to_string(i));
        }));
    int refused = 0;
    for (auto& l : logins) refused += l.get() ? 0 : 1;
    EXPECT_EQ(refused, kFlood);
    const long grown = highWater() - before;
    server.stop();
    const QString log = server.logged();
    EXPECT_EQ(log.count(QStringLiteral("pålogging avvist: bruker stasjon fra 127.0.0.1")), kFlood);
    const QRegularExpressionMatch most =
        QRegularExpression(QStringLiteral("høyst (\\d+) passordkontroller samtidig")).match(log);
    ASSERT_TRUE(most.hasMatch()) << log.toStdString();
    EXPECT_GE(most.captured(1).toInt(), 1);
    EXPECT_LE(most.captured(1).toInt(), 3);
    // 64 MB a check: the few at once, and room for the rest of the server.
    EXPECT_LT(grown, 5L * 64 * 1024) << "kB";
}

} // namespace
