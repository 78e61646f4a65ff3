// zvserver under faults and load: round trips a list, a seek and an edit
// cost; an order over a temporary tag that holds across a server restart;
// the server killed at random moments while a station saves (old or new
// state, every tag verified, the save kept to be made again); and fifty
// stations appending and editing one table at once.
#include "testsupport/ServerFixture.h"

#include "db/DataSource.h"
#include "db/Errors.h"
#include "db/GridModel.h"
#include "db/KeysTogether.h"
#include "db/TableDataSet.h"

#include "remote/RemoteCursor.h"

#include "xbase/Cursor.h"
#include "xbase/TableCursor.h"

#include "textfold/testing/BindUp.h"

#include "DelayedLink.h"

#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <thread>

namespace {

using zv::test::TestServer;

class ServedFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        zv::testing::bindUpThroughRegistration();
        ASSERT_TRUE(server.ok());
    }
    std::string table(const char* name) const
    {
        return (std::filesystem::path(server.dataFolder().toStdString()) / name).string();
    }
    TestServer server;
};
// Round trips counted: each test is one user action, within which the
// station does not ask again what it got, so a busy machine counts what a
// quick one does.
class ServerRoundTrips : public ServedFolder {
protected:
    void SetUp() override
    {
        ServedFolder::SetUp();
        action_.emplace();
    }
    void TearDown() override { action_.reset(); }

private:
    std::optional<zv::remote::UserAction> action_;
};
using ServerTemporaryTags = ServedFolder;
using ServerFaults = ServedFolder;
using ServerLoad = ServedFolder;

// A whole number from the environment, or `fallback`.
int fromEnvironment(const char* name, int fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

bool isBrokenConnection(const std::exception& e)
{
    const std::string what = e.what();
    return what.find("Forbindelsen til databaseserveren er brutt") != std::string::npos
        || what.find("Databaseserveren har avsluttet økten") != std::string::npos;
}

// A station whose server restarted logs in again (the first call finds its
// session broken), without opening a table.
void inNewSession(zv::remote::Connection& connection)
{
    try {
        (void)connection.databases();
    } catch (const std::exception& e) {
        EXPECT_TRUE(isBrokenConnection(e)) << e.what();
    }
    connection.reconnect();
    EXPECT_FALSE(connection.databases().empty());
}

// A dataset of the served demo database through `connection`, not open yet.
void pointAtServer(zv::db::TableDataSet& t, const std::shared_ptr<zv::remote::Connection>& connection,
                   const QString& table, const QString& order = {})
{
    t.setServer(connection);
    t.setDatabaseName(TestServer::database());
    t.setTableName(table);
    if (!order.isEmpty()) t.setIndexName(order);
}

// The table's last memo field; -1 when it has none.
int memoFieldOf(const xb::Schema& schema)
{
    int memo = -1;
    for (size_t i = 0; i < schema.fields.size(); ++i)
        if (schema.fields[i].isMemo()) memo = int(i);
    return memo;
}

// The addressee list's first screen costs two round trips (the open, which
// takes the order and stands on the first row, and the list's record
// numbers with its first rows), scrolling inside it none, a seek one, and an
// edit begun and cancelled one each.
TEST_F(ServerRoundTrips, AListsFirstScreenTakesTwoASeekOneAndAnEditOne)
{
    auto connection = server.connect();
    zv::db::TableDataSet t;
    pointAtServer(t, connection, QStringLiteral("NMKADR"), QStringLiteral("NMKADR2"));
    uint64_t before = connection->calls();
    t.open();
    zv::db::DataSource source(&t);
    zv::db::GridModel model(&source);
    // The columns of the addressee list (memo fields are read when opened).
    model.setColumns({QStringLiteral("REKV"), QStringLiteral("NAVN"), QStringLiteral("ADRESSE"), QStringLiteral("POSTNR")});
    auto show = [&](int from, int to) {
        for (int r = from; r < to; ++r)
            for (int c = 0; c < model.columnCount(); ++c) (void)model.data(model.index(r, c));
    };
    show(0, 40);
    ASSERT_EQ(model.rowCount(), 105);
    EXPECT_EQ(connection->calls() - before, 2u) << "first screen";
    before = connection->calls();
    show(0, 40);
    show(10, 50);
    EXPECT_EQ(connection->calls() - before, 0u) << "scrolling inside the rows read";

    t.setIndexName(QStringLiteral("NMKADR"));
    for (const char* key : {"100101", "OF0502", "VV1801"}) {
        SCOPED_TRACE(key);
        before = connection->calls();
        EXPECT_TRUE(t.findKey(QString::fromLatin1(key)));
        EXPECT_EQ(connection->calls() - before, 1u) << "seek";
    }
    before = connection->calls();
    t.edit();
    EXPECT_EQ(connection->calls() - before, 1u) << "edit: the lock brings the record";
    before = connection->calls();
    t.cancel();
    EXPECT_EQ(connection->calls() - before, 1u) << "cancel: the unlock brings the record";
    // The edit read the record under its lock and locked it on the server.
    t.edit();
    {
        auto local = xb::Cursor::open(table("NMKADR.DBF"));
        EXPECT_FALSE(local->table().lockRecord(t.recNo()));
    }
    t.field(QStringLiteral("NAVN")).setValue(QStringLiteral("Lagret med faa rundturer"));
    before = connection->calls();
    t.post();
    EXPECT_LE(connection->calls() - before, 3u) << "post: read afresh, write, unlock";
    auto local = xb::Cursor::open(table("NMKADR.DBF"));
    local->setOrder("NMKADR");
    ASSERT_TRUE(local->seek(xb::Value::chars("VV1801")));
    EXPECT_EQ(local->table().fieldValue(local->record(), local->table().schema().find("NAVN")).str.substr(0, 24),
              "Lagret med faa rundturer");
    EXPECT_TRUE(local->table().lockRecord(local->recno())) << "the post released its lock";
}

// A list whose order or filter changes shows its first screen again in one
// round trip: its first record and its record numbers with their first rows
// come together, in the new order and filter.
TEST_F(ServerRoundTrips, AListsNewOrderOrFilterShowsItsFirstScreenInOneRoundTrip)
{
    auto connection = server.connect();
    zv::db::TableDataSet t;
    pointAtServer(t, connection, QStringLiteral("NMKADR"), QStringLiteral("NMKADR2"));
    t.open();
    zv::db::DataSource source(&t);
    zv::db::GridModel model(&source);
    model.setColumns({QStringLiteral("REKV"), QStringLiteral("NAVN")});
    auto show = [&] {
        for (int r = 0; r < std::min(40, model.rowCount()); ++r)
            for (int c = 0; c < model.columnCount(); ++c) (void)model.data(model.index(r, c));
    };
    show();
    const struct {
        const char* what;
        std::function<void()> change;
        const char* order;    // the order the local check reads in
        const char* filter;   // and its filter
    } cases[] = {
        {"another order", [&] { t.setIndexName(QStringLiteral("NMKADR")); }, "NMKADR", ""},
        {"a filter", [&] { t.setFilterExpression(QStringLiteral("REKV >= 'S'")); }, "NMKADR", "REKV >= 'S'"},
        {"the filter dropped", [&] { t.setFilterExpression(QString()); }, "NMKADR", ""},
        {"the first order back", [&] { t.setIndexName(QStringLiteral("NMKADR2")); }, "NMKADR2", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const uint64_t before = connection->calls();
        c.change();
        show();
        EXPECT_EQ(connection->calls() - before, 1u);
        // The rows as the engine shows them on the files.
        auto local = xb::LocalTableCursor::open(table("NMKADR.DBF"), xb::OpenMode::Shared, true);
        local->setHideDeleted(true);
        local->setOrder(c.order);
        if (*c.filter) local->setQuery(c.filter);
        const xb::Table& files = local->local()->table();
        std::vector<std::string> expected;
        for (bool ok = local->first(); ok && local->recno() != 0; ok = local->next())
            expected.push_back(files.fieldValue(local->record(), files.schema().find("REKV")).str);
        ASSERT_EQ(size_t(model.rowCount()), expected.size());
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(model.data(model.index(0, 0)).toString().trimmed().toStdString(), expected.front().substr(0, 6));
    }
}

// An open whose settings the server refuses (an order the table lacks)
// still opens the table: the station makes its settings again one by one,
// and hears the engine's refusal then.
TEST_F(ServerRoundTrips, AnOpenWhoseOrderTheServerRefusesOpensWithoutItsSettings)
{
    auto connection = server.connect();
    zv::remote::OpenSettings settings;
    settings.order = "FINNESIKKE";
    auto c = connection->open("DEMO", "NMKADR.DBF", xb::OpenMode::Shared, false, settings);
    EXPECT_FALSE(c->currentTag().has_value());
    EXPECT_THROW(c->setOrder("FINNESIKKE"), xb::Error);
    c->setOrder("NMKADR");
    ASSERT_TRUE(c->first());
    EXPECT_EQ(c->record().fieldValue(0).str, "100101");

    zv::db::TableDataSet t;
    pointAtServer(t, connection, QStringLiteral("NMKADR"), QStringLiteral("FINNESIKKE"));
    EXPECT_THROW(t.open(), std::exception);
    EXPECT_FALSE(t.active());
}

// A data module's tables open on the server in one round trip, each open
// then taking its own table, or throwing the failure its own open would
// have met; a table renamed meanwhile opens anew under its new name.
TEST_F(ServerRoundTrips, TablesOpenedTogetherTakeOneRoundTripAndEachKeepsItsOwnOutcome)
{
    auto connection = server.connect();
    std::string alone;
    {
        zv::db::TableDataSet t;
        pointAtServer(t, connection, QStringLiteral("NMKFINNESIKKE"));
        try {
            t.open();
        } catch (const std::exception& e) {
            alone = e.what();
        }
    }
    ASSERT_FALSE(alone.empty());

    zv::db::TableDataSet adr, missing, settings, renamed;
    pointAtServer(adr, connection, QStringLiteral("NMKADR"), QStringLiteral("NMKADR"));
    pointAtServer(missing, connection, QStringLiteral("NMKFINNESIKKE"));
    pointAtServer(settings, connection, QStringLiteral("NMK50"));
    pointAtServer(renamed, connection, QStringLiteral("NMK52"));
    uint64_t before = connection->calls();
    zv::db::TableDataSet::openTogether({&adr, &missing, &settings, &renamed});
    EXPECT_EQ(connection->calls() - before, 1u);

    before = connection->calls();
    adr.open();
    EXPECT_EQ(adr.field(QStringLiteral("REKV")).asString().trimmed(), QStringLiteral("100101"));
    std::string together;
    try {
        missing.open();
    } catch (const std::exception& e) {
        together = e.what();
    }
    EXPECT_EQ(together, alone);
    EXPECT_FALSE(missing.active());
    settings.open();
    EXPECT_TRUE(settings.active());
    EXPECT_EQ(connection->calls() - before, 0u) << "each took the table opened together";

    renamed.setTableName(QStringLiteral("NMKADR"));
    before = connection->calls();
    renamed.open();
    EXPECT_EQ(connection->calls() - before, 1u) << "opened anew, the one opened before closed with it";
    EXPECT_TRUE(renamed.fieldNames().contains(QStringLiteral("REKV")));
}

// A table that opens scoped and with its records (a list's look-up) takes
// its scope, its first record and its records in the open's round trip: its
// first record and its records then cost nothing, they are those a scope
// set after the open shows, and the records are read again after the
// station's own write through another table.
TEST_F(ServerRoundTrips, ATableOpenedScopedWithItsRecordsReadsThemInTheOpensRoundTrip)
{
    auto connection = server.connect();
    zv::db::TableDataSet adr, trades, plain;
    pointAtServer(adr, connection, QStringLiteral("NMKADR"), QStringLiteral("NMKADR"));
    pointAtServer(trades, connection, QStringLiteral("NMK50"), QStringLiteral("NMK50"));
    trades.setScopeOnOpen(QStringLiteral("B"), QStringLiteral("B"));
    trades.setListedOnOpen(true);
    uint64_t before = connection->calls();
    zv::db::TableDataSet::openTogether({&adr, &trades});
    adr.open();
    trades.open();
    ASSERT_TRUE(trades.hasScope());
    ASSERT_FALSE(trades.isEmpty());
    EXPECT_EQ(trades.field(QStringLiteral("T")).asString(), QStringLiteral("B"));
    const std::vector<zv::db::Bookmark> rows = trades.bookmarks();
    QStringList kinds;
    for (const zv::db::Bookmark b : rows) trades.visitRow(b, [&] { kinds << trades.field(QStringLiteral("T")).asString(); });
    EXPECT_EQ(connection->calls() - before, 1u) << "the open brought the scope, the first record and the records";
    EXPECT_EQ(kinds.removeDuplicates(), qsizetype(rows.size()) - 1) << "only kind B";

    pointAtServer(plain, connection, QStringLiteral("NMK50"), QStringLiteral("NMK50"));
    plain.open();
    plain.setScope(QStringLiteral("B"), QStringLiteral("B"));
    EXPECT_EQ(plain.bookmarks(), rows);
    EXPECT_EQ(plain.recNo(), trades.recNo());

    adr.edit();
    adr.field(QStringLiteral("NAVN")).setValue(QStringLiteral("Skrevet av samme stasjon"));
    adr.post();
    before = connection->calls();
    EXPECT_EQ(trades.bookmarks(), rows);
    EXPECT_EQ(connection->calls() - before, 1u) << "read again after the station's own write";
}

// A table whose base filter and query are set before it opens (a list of
// one kind of record) takes them, with its scope, first record and records,
// in the open's round trip: it shows what the same settings made after a
// plain open show. A query the server's engine refuses still fails the open.
TEST_F(ServerRoundTrips, ATableOpenedWithItsFilterAndQueryTakesThemInTheOpensRoundTrip)
{
    const struct {
        const char* filter;
        const char* query;
        const char* scope;  // empty: none
    } cases[] = {
        {"", "T=\"B\"", ""},
        {"T<>\"D\"", "", ""},
        {"T<>\"D\"", "KODE>=\"1\"", "B"},
    };
    auto connection = server.connect();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.filter) + " | " + c.query + " | " + c.scope);
        const QString filter = QString::fromLatin1(c.filter), query = QString::fromLatin1(c.query),
                      scope = QString::fromLatin1(c.scope);
        zv::db::TableDataSet opened, plain;
        pointAtServer(opened, connection, QStringLiteral("NMK50"), QStringLiteral("NMK50"));
        opened.setFilterExpression(filter);
        opened.setQuery(query);
        if (!scope.isEmpty()) opened.setScopeOnOpen(scope, scope);
        opened.setListedOnOpen(true);
        const uint64_t before = connection->calls();
        opened.open();
        ASSERT_FALSE(opened.isEmpty());
        const std::vector<zv::db::Bookmark> rows = opened.bookmarks();
        const uint32_t first = opened.recNo();
        EXPECT_EQ(connection->calls() - before, 1u) << "the open brought the settings, the first record and the rows";

        pointAtServer(plain, connection, QStringLiteral("NMK50"), QStringLiteral("NMK50"));
        plain.open();
        plain.setFilterExpression(filter);
        plain.setQuery(query);
        if (!scope.isEmpty()) plain.setScope(scope, scope);
        EXPECT_EQ(plain.bookmarks(), rows);
        EXPECT_EQ(plain.recNo(), first);
        EXPECT_LT(rows.size(), size_t(plain.lastRecNo())) << "the settings left records out";
    }

    zv::db::TableDataSet refused;
    pointAtServer(refused, connection, QStringLiteral("NMK50"), QStringLiteral("NMK50"));
    refused.setQuery(QStringLiteral("FINNESIKKE=1"));
    EXPECT_THROW(refused.open(), std::exception);
    EXPECT_FALSE(refused.active());
}

// Seeks asked for ahead in two tables together go in one round trip, and
// the seeks that follow in both are answered from it; after the station's
// own write they go to the server again.
TEST_F(ServerRoundTrips, SeeksAskedForAheadInTwoTablesTogetherGoInOneRoundTrip)
{
    auto connection = server.connect();
    zv::db::TableDataSet adr, codes;
    pointAtServer(adr, connection, QStringLiteral("NMKADR"), QStringLiteral("NMKADR"));
    pointAtServer(codes, connection, QStringLiteral("NMK50"), QStringLiteral("NMK50"));
    adr.open();
    codes.open();
    const QString keyExpression = QStringLiteral("T+KODE");
    codes.last();
    const QString code = codes.evaluate(keyExpression).toString();
    codes.first();
    ASSERT_NE(codes.evaluate(keyExpression).toString(), code);

    uint64_t before = connection->calls();
    {
        zv::db::KeysSoughtTogether together;
        adr.prefetchKeys({QStringLiteral("100101"), QStringLiteral("OF0502")}, true);
        codes.prefetchKeys({code}, true);
        EXPECT_EQ(connection->calls() - before, 0u) << "gathered";
    }
    EXPECT_EQ(connection->calls() - before, 1u) << "sent together";
    before = connection->calls();
    ASSERT_TRUE(adr.findKey(QStringLiteral("OF0502"), true));
    EXPECT_EQ(adr.field(QStringLiteral("REKV")).asString().trimmed(), QStringLiteral("OF0502"));
    ASSERT_TRUE(codes.findKey(code, true));
    EXPECT_EQ(codes.evaluate(keyExpression).toString(), code);
    ASSERT_TRUE(adr.findKey(QStringLiteral("100101"), true));
    EXPECT_EQ(adr.field(QStringLiteral("REKV")).asString().trimmed(), QStringLiteral("100101"));
    EXPECT_EQ(connection->calls() - before, 0u) << "answered from the seeks asked for ahead";

    adr.edit();
    adr.field(QStringLiteral("NAVN")).setValue(QStringLiteral("Skrevet av samme stasjon"));
    adr.post();
    codes.first();
    before = connection->calls();
    ASSERT_TRUE(codes.findKey(code, true));
    EXPECT_EQ(connection->calls() - before, 1u) << "sought again after the station's own write";
}

// A memo text read a moment ago for the same record is not asked for
// again; after the station's own write through another table it is.
TEST_F(ServerRoundTrips, AMemoReadAMomentAgoIsReadAgainOnlyAfterTheStationsOwnWrite)
{
    auto connection = server.connect();
    auto list = connection->open("DEMO", "NMKADR.DBF", xb::OpenMode::Shared, false);
    auto window = connection->open("DEMO", "NMKADR.DBF", xb::OpenMode::Shared, false);
    const int memo = memoFieldOf(list->schema());
    ASSERT_GE(memo, 0);
    ASSERT_TRUE(list->first());
    const xb::Record rec = list->record();
    uint64_t before = connection->calls();
    const std::string text = list->memo(rec, memo);
    EXPECT_EQ(list->memo(rec, memo), text);
    EXPECT_EQ(connection->calls() - before, 1u);

    ASSERT_TRUE(window->go(rec.recno()));
    xb::Record changed = window->record();
    window->setMemo(changed, memo, "Skrevet fra et annet vindu");
    window->write(changed);
    before = connection->calls();
    (void)list->memo(rec, memo);
    EXPECT_EQ(connection->calls() - before, 1u) << "read again after the write";
    ASSERT_TRUE(list->go(rec.recno()));
    EXPECT_EQ(list->memo(list->record(), memo), "Skrevet fra et annet vindu");
}

// A table opened with its memos (a record window that shows them) has the
// first record's memo texts from its open, and its moves bring the texts of
// the records they reach: reading them costs no round trip. Without, the
// first text read is a round trip of its own.
TEST_F(ServerRoundTrips, ATableOpenedWithItsMemosReadsThemWithoutARoundTripOfTheirOwn)
{
    auto connection = server.connect();
    // A record with a memo text, and another after it.
    {
        auto writer = connection->open("DEMO", "NMKADR.DBF", xb::OpenMode::Shared, false);
        const int memo = memoFieldOf(writer->schema());
        ASSERT_GE(memo, 0);
        ASSERT_TRUE(writer->first());
        for (const char* text : {"Den første merknaden", "Den andre merknaden"}) {
            xb::Record rec = writer->record();
            writer->setMemo(rec, memo, text);
            writer->write(rec);
            ASSERT_TRUE(writer->next());
        }
    }
    for (const bool memos : {true, false}) {
        SCOPED_TRACE(memos ? "opened with its memos" : "opened without");
        zv::remote::OpenSettings settings;
        settings.memos = memos;
        uint64_t before = connection->calls();
        auto window = connection->open("DEMO", "NMKADR.DBF", xb::OpenMode::Shared, false, settings);
        const int memo = memoFieldOf(window->schema());
        ASSERT_TRUE(window->first());
        EXPECT_EQ(window->memo(window->record(), memo), "Den første merknaden");
        EXPECT_EQ(connection->calls() - before, memos ? 1u : 2u) << "the open, and the memo when not with it";
        ASSERT_TRUE(window->next());
        before = connection->calls();
        EXPECT_EQ(window->memo(window->record(), memo), "Den andre merknaden");
        EXPECT_EQ(connection->calls() - before, 0u) << "the move brought it";
    }
}

// A row a list read ahead is read again once another table of the same
// station wrote, also within the second a row read ahead is otherwise used;
// so is the list itself.
TEST_F(ServerRoundTrips, RowsReadAheadAreReadAgainAfterTheStationsOwnWriteThroughAnotherTable)
{
    auto connection = server.connect();
    auto list = connection->open("DEMO", "NMKADR.DBF", xb::OpenMode::Shared, false);
    auto window = connection->open("DEMO", "NMKADR.DBF", xb::OpenMode::Shared, false);
    list->setOrder("NMKADR");
    const std::vector<uint32_t> rows = list->visibleRecnos();
    const int navn = list->schema().find("NAVN");
    const uint64_t before = connection->calls();
    EXPECT_NE(list->read(rows[3]).fieldValue(navn).str.substr(0, 11), "Endret her ");
    EXPECT_EQ(list->visibleRecnos().size(), 105u);
    EXPECT_EQ(connection->calls(), before) << "read ahead";

    ASSERT_TRUE(window->go(rows[3]));
    xb::Record rec = window->record();
    window->setValue(rec, navn, xb::Value::chars("Endret her"));
    window->write(rec);
    xb::Record added = window->blank();
    window->setValue(added, 0, xb::Value::chars("ZZ0001"));
    window->setValue(added, window->schema().find("VIRID"), xb::Value::chars("9999001"));
    window->append(added);
    EXPECT_EQ(list->read(rows[3]).fieldValue(navn).str.substr(0, 11), "Endret her ");
    EXPECT_EQ(list->visibleRecnos().size(), 106u);
}

// A list ordered by a temporary tag (the server's memory only) stays in
// that order after the server restarted: the station makes the tag again
// in its new session.
TEST_F(ServerTemporaryTags, AnOrderOverATemporaryTagHoldsAcrossAServerRestart)
{
    auto connection = server.connect();
    zv::db::TableDataSet t;
    pointAtServer(t, connection, QStringLiteral("NMKADR"));
    t.open();
    // Descending by postal code, then by key: an order no stored tag has.
    const QString expression = QStringLiteral("STR(9999-VAL(POSTNR),4)+REKV");
    const QString tag = t.createTemporaryOrder(expression);
    t.setIndexName(tag);
    std::vector<QString> expected;
    for (t.first(); !t.eof(); t.next()) expected.push_back(t.evaluate(expression).toString());
    ASSERT_EQ(expected.size(), 105u);
    ASSERT_TRUE(std::is_sorted(expected.begin(), expected.end()));

    t.first();
    t.next();
    std::vector<QString> seen = {expected[0], t.evaluate(expression).toString()};
    server.stop();
    server.restart();
    ASSERT_TRUE(server.ok());
    // The move that finds the connection broken says so; the next connects
    // again and goes on in the same order.
    bool moved = false;
    for (int attempt = 0; attempt < 2 && !moved; ++attempt) {
        try {
            t.next();
            moved = true;
        } catch (const std::exception& e) {
            EXPECT_TRUE(isBrokenConnection(e)) << e.what();
        }
    }
    ASSERT_TRUE(moved);
    EXPECT_EQ(t.indexName(), tag);
    for (; !t.eof(); t.next()) seen.push_back(t.evaluate(expression).toString());
    EXPECT_EQ(seen, expected);
    // A seek in the temporary order works on the new session too.
    EXPECT_TRUE(t.findKey(expected[50]));
    EXPECT_EQ(t.evaluate(expression).toString(), expected[50]);
}

// A table that opens scoped, whose scope was cleared since, stays without
// it when it opens again in a new session after the server restarted.
TEST_F(ServerTemporaryTags, ATableOpenedScopedKeepsItsClearedScopeAcrossAServerRestart)
{
    auto connection = server.connect();
    zv::db::TableDataSet trades;
    pointAtServer(trades, connection, QStringLiteral("NMK50"), QStringLiteral("NMK50"));
    trades.setScopeOnOpen(QStringLiteral("B"), QStringLiteral("B"));
    trades.open();
    const size_t scoped = trades.bookmarks().size();
    trades.clearScope();
    const size_t all = trades.bookmarks().size();
    ASSERT_GT(all, scoped);
    server.stop();
    server.restart();
    ASSERT_TRUE(server.ok());
    size_t after = 0;
    for (int attempt = 0; attempt < 2 && after == 0; ++attempt) {
        try {
            trades.first();
            after = trades.bookmarks().size();
        } catch (const std::exception& e) {
            EXPECT_TRUE(isBrokenConnection(e)) << e.what();
        }
    }
    EXPECT_EQ(after, all);
    EXPECT_FALSE(trades.hasScope());
}

// A table of keyed records whose memo repeats the record's value: a record
// is whole when its memo says its key and its N.
void createCounted(const std::string& path, int records)
{
    xb::Table::create(path, xb::Table::parseFieldDefinitions("KODE,C,8,0,N,N,8,0,NOTAT,M,10,0"));
    auto c = xb::Cursor::open(path, xb::OpenMode::Exclusive);
    c->replaceStructuralIndex(
        {{"KODE", "KODE", "", false, false}, {"N", "STR(N,8)+KODE", "", false, false}});
    for (int i = 0; i < records; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "B%05d", i);
        xb::Record rec = c->table().blank();
        c->table().setValue(rec, 0, xb::Value::chars(key));
        c->table().setValue(rec, 1, xb::Value::number(0));
        c->table().setMemo(rec, 2, std::string("notat ") + key + " 0");
        c->append(rec);
    }
}

std::string trimmed(std::string s)
{
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The records of a counted table: key to (N, memo), and how many records
// each key has.
struct Stored {
    std::map<std::string, std::pair<int, std::string>> byKey;
    std::map<std::string, int> copies;
    uint32_t count = 0;
    size_t staleKeys = 0;
};

Stored readCounted(const std::string& path)
{
    Stored out;
    auto c = xb::Cursor::open(path);
    const xb::Table& t = c->table();
    out.count = t.recordCount();
    for (uint32_t r = 1; r <= t.recordCount(); ++r) {
        const xb::Record rec = t.read(r);
        const std::string key = trimmed(t.fieldValue(rec, 0).str);
        out.byKey[key] = {int(t.fieldValue(rec, 1).num), t.memo(rec, 2)};
        ++out.copies[key];
    }
    out.staleKeys = c->checkIndexes().size();
    return out;
}

// python3-dbf reads every record and memo of the table: how many.
int readByPython(const std::string& path)
{
    const std::string script = std::filesystem::path(path).parent_path() / "read.py";
    std::ofstream(script) << "import dbf, sys\n"
                             "t = dbf.Table(sys.argv[1], codepage='cp850'); t.open()\n"
                             "print(len([r for r in t if r.notat.startswith('notat ')]))\n";
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"), {QString::fromStdString(script), QString::fromStdString(path)});
    if (!reader.waitForFinished(900000)) return -1;
    const QByteArray err = reader.readAllStandardError();
    if (!err.isEmpty()) ADD_FAILURE() << err.toStdString();
    return reader.readAllStandardOutput().trimmed().toInt();
}

// The server is killed (SIGKILL) at a random moment while a station appends
// and edits through it, then started again. Each record is in its state
// before or after the save that was under way, whole (its memo agrees), and
// every tag agrees with the records after the server's next open mended
// what the kill cut off; python3-dbf reads them all. A save that did not get
// through says the connection broke, keeps its values in the dataset, and
// is stored when made again after the restart, also when its first attempt
// had reached the file, and a new record then once only. ZV_SERVER_KILLS
// sets how many kills (5 by default).
TEST_F(ServerFaults, AServerKilledAtRandomLeavesOldOrNewStateAndTheSaveIsMadeAgain)
{
    const std::string path = table("DREPT.DBF");
    constexpr int kRecords = 20;
    createCounted(path, kRecords);
    const int kills = std::max(1, fromEnvironment("ZV_SERVER_KILLS", 5));
    std::mt19937 random(61 + unsigned(kills));

    // What each key holds when its last save got through.
    std::map<std::string, int> expected;
    for (int i = 0; i < kRecords; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "B%05d", i);
        expected[key] = 0;
    }
    std::set<std::string> retriedAppends;
    int brokenSaves = 0, madeAgain = 0, alreadyStored = 0, appendsStored = 0, appended = 0;

    auto connection = server.connect();
    zv::db::TableDataSet t;
    pointAtServer(t, connection, QStringLiteral("DREPT"), QStringLiteral("KODE"));
    t.open();
    auto set = [&](const std::string& key, int n) {
        t.field(QStringLiteral("KODE")).setValue(QString::fromStdString(key));
        t.field(QStringLiteral("N")).setValue(n);
        t.field(QStringLiteral("NOTAT")).setValue(QString::fromStdString("notat " + key + " " + std::to_string(n)));
    };

    for (int kill = 0; kill < kills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        const int afterMs = 5 + int(random() % 150);
        const qint64 pid = server.processId();
        std::thread killer([pid, afterMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
            ::kill(pid_t(pid), SIGKILL);
        });
        // Saves until one breaks (or the server is gone before the next).
        std::string inFlight;
        int inFlightN = 0;
        bool appending = false, saveBroke = false;
        for (int step = 0; step < 99999 && !saveBroke; ++step) {
            try {
                if (random() % 3 == 0) {
                    char key[32];
                    std::snprintf(key, sizeof key, "A%02d%05d", kill % 100, step);
                    t.append();
                    appending = true;
                    inFlight = key;
                    inFlightN = 1;
                    set(inFlight, inFlightN);
                } else {
                    char key[16];
                    std::snprintf(key, sizeof key, "B%05d", int(random() % kRecords));
                    appending = false;
                    if (!t.findKey(QString::fromLatin1(key), true)) {
                        ADD_FAILURE() << key << " not found";
                        continue;
                    }
                    t.edit();
                    inFlight = key;
                    inFlightN = t.field(QStringLiteral("N")).asInteger() + 1;
                    set(inFlight, inFlightN);
                }
                t.post();
                expected[inFlight] = inFlightN;
                if (appending) ++appended;
            } catch (const std::exception& e) {
                ASSERT_TRUE(isBrokenConnection(e)) << e.what();
                saveBroke = t.editing();
                if (!saveBroke) break;   // broke before the save began
            }
        }
        killer.join();
        server.kill();
        server.restart();
        ASSERT_TRUE(server.ok());
        if (!saveBroke) continue;
        ++brokenSaves;
        // The save that broke kept its values to be made again.
        EXPECT_EQ(t.field(QStringLiteral("KODE")).asString().trimmed().toStdString(), inFlight);
        EXPECT_EQ(t.field(QStringLiteral("N")).asInteger(), inFlightN);
        // The record is in its state before or after that save.
        {
            const Stored now = readCounted(path);
            const auto it = now.byKey.find(inFlight);
            if (appending) {
                EXPECT_TRUE(it == now.byKey.end() || it->second.first == inFlightN) << inFlight;
            } else {
                ASSERT_NE(it, now.byKey.end()) << inFlight;
                EXPECT_TRUE(it->second.first == expected[inFlight] || it->second.first == inFlightN)
                    << inFlight << " " << it->second.first;
            }
            if (it != now.byKey.end() && it->second.first == inFlightN) {
                ++alreadyStored;
                if (appending) ++appendsStored;
            }
        }
        // Made again, the save is stored; one that had reached the file
        // before the server died is not taken for another station's change.
        ASSERT_NO_THROW(t.post());
        ++madeAgain;
        expected[inFlight] = inFlightN;
        if (appending) {
            ++appended;
            retriedAppends.insert(inFlight);
        }
    }
    t.close();

    const Stored stored = readCounted(path);
    EXPECT_EQ(stored.staleKeys, 0u);
    int copies = 0, twice = 0;
    for (const auto& [key, n] : expected) {
        SCOPED_TRACE(key);
        const auto it = stored.byKey.find(key);
        ASSERT_NE(it, stored.byKey.end());
        EXPECT_EQ(it->second.first, n);
        EXPECT_EQ(it->second.second, "notat " + key + " " + std::to_string(n));
        copies += stored.copies.at(key);
        // Also an append made again after its first attempt had reached the
        // file is stored once: the server knew it by its request id.
        EXPECT_EQ(stored.copies.at(key), 1) << (retriedAppends.count(key) ? "made again" : "saved once");
        twice += stored.copies.at(key) - 1;
    }
    EXPECT_EQ(twice, 0);
    EXPECT_EQ(stored.byKey.size(), expected.size());
    EXPECT_EQ(stored.count, uint32_t(copies));
    EXPECT_EQ(readByPython(path), int(stored.count));
    std::printf("%d kills: %d saves broke, %d made again (%d had reached the file, %d of them new records), %d "
                "appended, %d appends stored twice, %u records\n",
                kills, brokenSaves, madeAgain, alreadyStored, appendsStored, appended, twice, stored.count);
}

// The server is killed right after each of the writes in turn (the
// killafter library in front of it) while a station saves a new record, one
// kill a new table, then started again; the station saves the record again
// when the save broke (every other time with a value changed first). Each
// time the table holds the record once, with the values saved last, whole
// and in every tag: also when the kill came after the record was written
// and before the answer went back. The sweep ends with the first save the
// kill did not reach.
TEST_F(ServerFaults, ANewRecordWhoseSaveAKillCutOffIsStoredOnceWhenSavedAgain)
{
    const std::string folder = std::filesystem::absolute(server.dataFolder().toStdString()).lexically_normal().string();
    auto connection = server.connect();
    int broke = 0, reachedFile = 0;
    bool passed = false;
    for (int step = 1; step <= 80 && !passed; ++step) {
        SCOPED_TRACE("killed after write " + std::to_string(step));
        char name[16];
        std::snprintf(name, sizeof name, "KILL%03d", step);
        const std::string path = table((std::string(name) + ".DBF").c_str());
        createCounted(path, 3);
        server.stop();
        server.setEnvironment({QStringLiteral("LD_PRELOAD=" ZV_BIN_DIR "/libzvkillafter.so"),
                               QStringLiteral("ZV_KILL_FOLDER=") + QString::fromStdString(folder),
                               QStringLiteral("ZV_KILL_AFTER=%1").arg(step)});
        server.restart();
        server.setEnvironment({});
        ASSERT_TRUE(server.ok());
        inNewSession(*connection);
        bool killed = false;
        // An action; when the kill broke it, the server is started again
        // (without the library) and the action made again.
        auto surviving = [&](const std::function<void()>& action) {
            try {
                action();
                return;
            } catch (const std::exception& e) {
                ASSERT_TRUE(isBrokenConnection(e)) << e.what();
            }
            killed = true;
            server.kill();
            server.restart();
            ASSERT_TRUE(server.ok());
        };
        zv::db::TableDataSet t;
        pointAtServer(t, connection, QString::fromLatin1(name), QStringLiteral("KODE"));
        surviving([&] { t.open(); });
        if (!t.active()) {
            ASSERT_NO_THROW(t.open());
        }
        const std::string key = "NY" + std::to_string(step);
        int n = 1;
        auto set = [&] {
            t.field(QStringLiteral("KODE")).setValue(QString::fromStdString(key));
            t.field(QStringLiteral("N")).setValue(n);
            t.field(QStringLiteral("NOTAT")).setValue(QString::fromStdString("notat " + key + " " + std::to_string(n)));
        };
        t.append();
        set();
        bool broken = false;
        surviving([&] {
            try {
                t.post();
            } catch (...) {
                broken = t.editing();
                throw;
            }
        });
        if (broken) {
            ++broke;
            // The record kept its values to be saved again.
            EXPECT_EQ(t.field(QStringLiteral("KODE")).asString().trimmed().toStdString(), key);
            const Stored before = readCounted(path);
            if (before.byKey.count(key)) ++reachedFile;
            if (step % 2 == 0) {
                n = 2;
                set();
            }
            ASSERT_NO_THROW(t.post());
        } else if (!killed) {
            passed = true;
        }
        t.close();
        const Stored stored = readCounted(path);
        EXPECT_EQ(stored.staleKeys, 0u);
        EXPECT_EQ(stored.count, 4u);
        ASSERT_EQ(stored.copies.count(key), 1u);
        EXPECT_EQ(stored.copies.at(key), 1);
        EXPECT_EQ(stored.byKey.at(key).first, n);
        EXPECT_EQ(stored.byKey.at(key).second, "notat " + key + " " + std::to_string(n));
        auto local = xb::Cursor::open(path);
        local->setOrder("KODE");
        EXPECT_TRUE(local->seek(xb::Value::chars(key))) << key;
    }
    EXPECT_TRUE(passed) << "the sweep did not get past the append";
    EXPECT_GE(broke, 2);
    // Some kills came after the record was written and before the answer.
    EXPECT_GE(reachedFile, 1);
    std::printf("%d saves broke, %d of them after the record had reached the file\n", broke, reachedFile);
}

// The connection is cut while a station saves a new record: after the
// server appended it and while its answer is still on its way (a relay holds
// every byte 100 ms). The station says the connection broke and keeps the
// record; saved again (a new connection, the same server), the record is
// stored once, with the values saved last when one was changed first.
TEST_F(ServerFaults, ANewRecordWhoseAnswerACutConnectionLostIsStoredOnceWhenSavedAgain)
{
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "a value changed first" : "saved again as it was");
        const std::string path = table(changed ? "KUTT2.DBF" : "KUTT1.DBF");
        createCounted(path, 3);
        bench::DelayedLink link(server.port(), std::chrono::milliseconds(100));
        zv::remote::ConnectOptions options = server.options();
        options.port = link.port();
        auto connection = zv::remote::Connection::connect(options);
        zv::db::TableDataSet t;
        pointAtServer(t, connection, QString::fromStdString(std::filesystem::path(path).stem().string()),
                      QStringLiteral("KODE"));
        t.open();
        int n = 1;
        auto set = [&] {
            t.field(QStringLiteral("KODE")).setValue(QStringLiteral("KUTT"));
            t.field(QStringLiteral("N")).setValue(n);
            t.field(QStringLiteral("NOTAT")).setValue(QStringLiteral("notat KUTT %1").arg(n));
        };
        t.append();
        set();
        // Cuts the link once the record is in the file.
        std::atomic<bool> cut{false};
        std::thread cutter([&] {
            auto watched = xb::Table::open(path, xb::OpenMode::Shared, true);
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (std::chrono::steady_clock::now() < until && watched->countInFile() < 4)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (watched->countInFile() < 4) return;
            link.cut();
            cut = true;
        });
        std::string broke;
        try {
            t.post();
        } catch (const std::exception& e) {
            broke = e.what();
        }
        cutter.join();
        ASSERT_TRUE(cut) << "the record did not reach the file";
        EXPECT_NE(broke.find("Forbindelsen til databaseserveren er brutt"), std::string::npos) << broke;
        ASSERT_TRUE(t.editing());
        EXPECT_EQ(t.field(QStringLiteral("KODE")).asString().trimmed(), QStringLiteral("KUTT"));
        if (changed) {
            n = 2;
            set();
        }
        ASSERT_NO_THROW(t.post());
        t.close();
        const Stored stored = readCounted(path);
        EXPECT_EQ(stored.count, 4u);
        EXPECT_EQ(stored.copies.at("KUTT"), 1);
        EXPECT_EQ(stored.byKey.at("KUTT").first, n);
        EXPECT_EQ(stored.byKey.at("KUTT").second, "notat KUTT " + std::to_string(n));
        EXPECT_EQ(stored.staleKeys, 0u);
    }
}

// A record appended and read back by its request id. The cases in turn on
// one table (and a second): the same id sent again is answered with the
// record it made, also with values changed before (written over it); a new
// id appends; an id whose record another station changed since, or sent for
// another table, appends as usual; an id that is no id is refused.
TEST_F(ServerFaults, AnAppendSentAgainWithItsRequestIdIsAnsweredWithTheRecordItMade)
{
    createCounted(table("IDENT.DBF"), 0);
    createCounted(table("IDENT2.DBF"), 0);
    auto connection = server.connect();
    auto openedC = connection->open("DEMO", "IDENT.DBF", xb::OpenMode::Shared, false);
    auto openedOther = connection->open("DEMO", "IDENT2.DBF", xb::OpenMode::Shared, false);
    auto* c = dynamic_cast<zv::remote::RemoteCursor*>(openedC.get());
    auto* other = dynamic_cast<zv::remote::RemoteCursor*>(openedOther.get());
    ASSERT_TRUE(c && other);
    auto make = [&](zv::remote::RemoteCursor& cursor, const std::string& key, int n) {
        xb::Record rec = cursor.blank();
        cursor.setValue(rec, 0, xb::Value::chars(key));
        cursor.setValue(rec, 1, xb::Value::number(n));
        cursor.setMemo(rec, 2, "notat " + key + " " + std::to_string(n));
        return rec;
    };
    const std::string first = zv::remote::RemoteCursor::newRequestId();
    const std::string second = zv::remote::RemoteCursor::newRequestId();
    ASSERT_EQ(first.size(), 16u);
    ASSERT_NE(first, second);

    struct Case {
        const char* what;
        std::string id;
        int n;
        uint32_t recno;   // the record the answer names
        uint32_t count;   // records in the table then
    };
    const std::vector<Case> cases = {
        {"appended", first, 1, 1, 1},
        {"sent again", first, 1, 1, 1},
        {"sent again with a value changed", first, 2, 1, 1},
        {"the changed values sent again", first, 2, 1, 1},
        {"another id, equal values", second, 2, 2, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        xb::Record rec = make(*c, "K1", k.n);
        EXPECT_EQ(c->append(rec, k.id), k.recno);
        EXPECT_EQ(rec.recno(), k.recno);
        const Stored stored = readCounted(table("IDENT.DBF"));
        EXPECT_EQ(stored.count, k.count);
        EXPECT_EQ(stored.byKey.at("K1").first, k.n);
        EXPECT_EQ(stored.byKey.at("K1").second, "notat K1 " + std::to_string(k.n));
        EXPECT_EQ(stored.staleKeys, 0u);
    }

    // Record 1 changed by a station in local mode: no longer the append the
    // note knows, so the same id appends anew.
    {
        auto local = xb::Cursor::open(table("IDENT.DBF"));
        xb::Record rec = local->table().read(1);
        local->table().setValue(rec, 1, xb::Value::number(7));
        local->write(rec);
    }
    xb::Record again = make(*c, "K1", 2);
    EXPECT_EQ(c->append(again, first), 3u);
    EXPECT_EQ(readCounted(table("IDENT.DBF")).copies.at("K1"), 3);
    // The same id sent for another table appends there.
    xb::Record elsewhere = make(*other, "K1", 2);
    EXPECT_EQ(other->append(elsewhere, second), 1u);
    EXPECT_EQ(readCounted(table("IDENT2.DBF")).count, 1u);

    xb::Record refused = make(*c, "K2", 1);
    EXPECT_THROW(c->append(refused, "kort"), xb::Error);
    EXPECT_EQ(readCounted(table("IDENT.DBF")).count, 3u);
}

// Two new records with equal values, from two stations and from one station
// one after the other, are all stored: each save has an id of its own.
TEST_F(ServerFaults, NewRecordsWithEqualValuesAreAllStored)
{
    const std::string path = table("LIKE.DBF");
    createCounted(path, 0);
    auto one = server.connect();
    auto two = server.connect();
    zv::db::TableDataSet a, b;
    pointAtServer(a, one, QStringLiteral("LIKE"), QStringLiteral("KODE"));
    pointAtServer(b, two, QStringLiteral("LIKE"), QStringLiteral("KODE"));
    a.open();
    b.open();
    auto save = [](zv::db::TableDataSet& t) {
        t.append();
        t.field(QStringLiteral("KODE")).setValue(QStringLiteral("LIK"));
        t.field(QStringLiteral("N")).setValue(1);
        t.field(QStringLiteral("NOTAT")).setValue(QStringLiteral("notat LIK 1"));
        t.post();
    };
    save(a);
    save(b);
    EXPECT_EQ(readCounted(path).copies.at("LIK"), 2);
    save(a);
    // One begun and cancelled, then one saved.
    a.append();
    a.field(QStringLiteral("KODE")).setValue(QStringLiteral("LIK"));
    a.cancel();
    save(a);
    const Stored stored = readCounted(path);
    EXPECT_EQ(stored.count, 4u);
    EXPECT_EQ(stored.copies.at("LIK"), 4);
    EXPECT_EQ(stored.staleKeys, 0u);
}

// The server's notes of appends damaged or gone: the server starts and
// appends all the same. A torn or foreign line costs only itself (a note
// written before it still answers); where no note can be written (a folder
// in the file's place) the server knows its appends until it restarts, and
// a record saved again after that is appended again, as without notes.
TEST_F(ServerFaults, ADamagedOrMissingNoteFileStillLetsTheServerStartAndAppend)
{
    createCounted(table("NOTER.DBF"), 0);
    const std::filesystem::path notes = std::filesystem::path(server.state().toStdString()) / "appends";
    auto connection = server.connect();
    int made = 0;
    auto appendWith = [&](const std::string& id, const std::string& key) {
        auto opened = connection->open("DEMO", "NOTER.DBF", xb::OpenMode::Shared, false);
        auto* c = dynamic_cast<zv::remote::RemoteCursor*>(opened.get());
        if (!c) throw std::runtime_error("not through the server");
        xb::Record rec = c->blank();
        c->setValue(rec, 0, xb::Value::chars(key));
        c->setValue(rec, 1, xb::Value::number(1));
        c->setMemo(rec, 2, "notat " + key + " 1");
        return c->append(rec, id);
    };
    auto reconnect = [&] { inNewSession(*connection); };
    const std::string kept = zv::remote::RemoteCursor::newRequestId();
    const uint32_t keptAt = appendWith(kept, "KEPT");
    ++made;
    ASSERT_TRUE(std::filesystem::is_regular_file(notes));

    struct Case {
        const char* what;
        std::function<void()> damage;
        bool notesWork;
        bool keptKnown;
    };
    const std::vector<Case> cases = {
        {"a torn line at the end",
         [&] { std::ofstream(notes, std::ios::app | std::ios::binary) << "A 00ff12 9a"; }, true, true},
        {"foreign bytes",
         [&] {
             std::ofstream out(notes, std::ios::app | std::ios::binary);
             for (int i = 0; i < 4096; ++i) out.put(char((i * 131 + 7) % 256));
             out << "\nA zz zz 1 zz zz 1 - -\nA " << std::string(300, 'a') << "\n";
         },
         true, true},
        {"missing", [&] { std::filesystem::remove(notes); }, true, false},
        {"a folder in its place",
         [&] {
             std::filesystem::remove(notes);
             std::filesystem::create_directory(notes);
         },
         false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        server.stop();
        k.damage();
        server.restart();
        ASSERT_TRUE(server.ok());
        reconnect();
        const uint32_t count = readCounted(table("NOTER.DBF")).count;
        EXPECT_EQ(appendWith(kept, "KEPT"), k.keptKnown ? keptAt : count + 1);
        if (!k.keptKnown) ++made;
        const std::string id = zv::remote::RemoteCursor::newRequestId();
        const uint32_t at = appendWith(id, "NEW");
        ++made;
        EXPECT_EQ(at, readCounted(table("NOTER.DBF")).count);
        EXPECT_EQ(appendWith(id, "NEW"), at) << "known again";
        // After a restart only a note written to the file is known.
        server.stop();
        server.restart();
        ASSERT_TRUE(server.ok());
        reconnect();
        if (k.notesWork) {
            EXPECT_EQ(appendWith(id, "NEW"), at) << "known after a restart";
        } else {
            EXPECT_EQ(appendWith(id, "NEW"), uint32_t(made + 1)) << "appended again, as without notes";
            ++made;
        }
        const Stored stored = readCounted(table("NOTER.DBF"));
        EXPECT_EQ(stored.count, uint32_t(made));
        EXPECT_EQ(stored.staleKeys, 0u);
    }
}

// Fifty stations, each on its own connection, append records of their own
// and add one to shared counters under the counters' record locks, all at
// once (ZV_LOAD_SECONDS, 3 by default; 60 for the full run). Afterwards
// every append is there once, the counters hold every addition (no update
// lost under the locks), and every tag agrees with the records.
TEST_F(ServerLoad, FiftyStationsAppendAndEditAtOnceWithoutLossOrStaleKeys)
{
    const std::string path = table("LAST.DBF");
    constexpr int kStations = 50, kCounters = 10;
    createCounted(path, kCounters);
    const int seconds = std::max(1, fromEnvironment("ZV_LOAD_SECONDS", 3));

    std::vector<std::shared_ptr<zv::remote::Connection>> connections;
    for (int i = 0; i < kStations; ++i) connections.push_back(server.connect());
    std::vector<int> appends(kStations, 0), additions(kStations, 0), busy(kStations, 0);
    std::vector<std::string> failures(kStations);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::vector<std::thread> stations;
    for (int s = 0; s < kStations; ++s)
        stations.emplace_back([&, s] {
            try {
                auto c = connections[size_t(s)]->open("DEMO", "LAST.DBF", xb::OpenMode::Shared, false);
                auto* served = dynamic_cast<zv::remote::RemoteCursor*>(c.get());
                if (!served) throw std::runtime_error("not through the server");
                c->setOrder("KODE");
                std::mt19937 random{unsigned(s)};
                while (std::chrono::steady_clock::now() < until) {
                    if (random() % 2 == 0) {
                        char key[16];
                        std::snprintf(key, sizeof key, "S%02d%05d", s, appends[size_t(s)]);
                        xb::Record rec = c->blank();
                        c->setValue(rec, 0, xb::Value::chars(key));
                        c->setValue(rec, 1, xb::Value::number(1));
                        c->setMemo(rec, 2, std::string("notat ") + key + " 1");
                        // Every other station names its appends, as a window's save does.
                        if (s % 2 == 1)
                            served->append(rec, zv::remote::RemoteCursor::newRequestId());
                        else
                            c->append(rec);
                        ++appends[size_t(s)];
                        continue;
                    }
                    char key[16];
                    std::snprintf(key, sizeof key, "B%05d", int(random() % kCounters));
                    if (!c->seek(xb::Value::chars(key), false, false)) throw std::runtime_error(key);
                    const uint32_t r = c->recno();
                    if (!c->lockRecord(r)) {
                        ++busy[size_t(s)];
                        continue;
                    }
                    c->refresh();
                    xb::Record rec = c->read(r);
                    const int n = int(rec.fieldValue(1).num) + 1;
                    c->setValue(rec, 1, xb::Value::number(n));
                    c->setMemo(rec, 2, std::string("notat ") + key + " " + std::to_string(n));
                    c->write(rec);
                    c->unlockRecord(r);
                    ++additions[size_t(s)];
                }
            } catch (const std::exception& e) {
                failures[size_t(s)] = e.what();
            }
        });
    for (std::thread& t : stations) t.join();
    connections.clear();
    for (int s = 0; s < kStations; ++s) EXPECT_EQ(failures[size_t(s)], "") << "station " << s;

    int totalAppends = 0, totalAdditions = 0, totalBusy = 0;
    for (int s = 0; s < kStations; ++s) {
        totalAppends += appends[size_t(s)];
        totalAdditions += additions[size_t(s)];
        totalBusy += busy[size_t(s)];
    }
    const Stored stored = readCounted(path);
    EXPECT_EQ(stored.staleKeys, 0u);
    EXPECT_EQ(stored.count, uint32_t(kCounters + totalAppends));
    EXPECT_EQ(stored.byKey.size(), size_t(kCounters + totalAppends));
    int counted = 0;
    for (const auto& [key, state] : stored.byKey) {
        SCOPED_TRACE(key);
        EXPECT_EQ(stored.copies.at(key), 1);
        EXPECT_EQ(state.second, "notat " + key + " " + std::to_string(state.first));
        if (key[0] == 'B') counted += state.first;
    }
    EXPECT_EQ(counted, totalAdditions) << "updates lost under the locks";
    for (int s = 0; s < kStations; ++s) {
        for (int i = 0; i < appends[size_t(s)]; ++i) {
            char key[16];
            std::snprintf(key, sizeof key, "S%02d%05d", s, i);
            EXPECT_EQ(stored.copies.count(key), 1u) << key;
        }
    }
    // Every key is found through the tags.
    auto local = xb::Cursor::open(path);
    local->setOrder("KODE");
    for (const auto& [key, state] : stored.byKey) EXPECT_TRUE(local->seek(xb::Value::chars(key))) << key;
    EXPECT_EQ(readByPython(path), int(stored.count));
    std::printf("%d stations, %d s: %d appends, %d additions under locks, %d locks found taken, %u records\n",
                kStations, seconds, totalAppends, totalAdditions, totalBusy, stored.count);
}

} // namespace
