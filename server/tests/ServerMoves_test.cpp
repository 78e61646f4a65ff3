// A table the server holds moves to the first record of a new scope when it
// is read, not when the scope is set: the moves of several tables waiting so
// go in one round trip, also with the seeks a window asks for together, and
// what is then read, written or deleted is the record the move reached, as
// the same table on the folder shows it.
#include "testsupport/ServerFixture.h"

#include "db/KeysTogether.h"
#include "db/TableDataSet.h"

#include "remote/Connection.h"
#include "remote/Freshness.h"

#include "xbase/Cursor.h"

#include "textfold/testing/BindUp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using zv::db::DataSet;
using zv::db::DataSetEvent;
using zv::db::TableDataSet;
using zv::test::TestServer;

class ServerMoves : public ::testing::Test {
protected:
    void SetUp() override
    {
        zv::testing::bindUpThroughRegistration();
        ASSERT_TRUE(server.ok());
        connection = server.connect();
    }
    // The demo folder's addressees in their code order: through the server,
    // or on the folder as a station in local mode opens them.
    void openAddressees(TableDataSet& t, bool served = true)
    {
        if (served) {
            t.setServer(connection);
            t.setDatabaseName(TestServer::database());
        } else {
            t.setDatabaseName(server.dataFolder());
        }
        t.setTableName(QStringLiteral("NMKADR"));
        t.setIndexName(QStringLiteral("NMKADR"));
        t.setOemTranslate(true);
        t.open();
    }
    uint64_t trips() const { return connection->calls(); }
    std::string file() const
    {
        return (std::filesystem::path(server.dataFolder().toStdString()) / "NMKADR.DBF").string();
    }

    TestServer server;
    std::shared_ptr<zv::remote::Connection> connection;
};

QString rekv(const DataSet& t) { return t.field(QStringLiteral("REKV")).asString(); }

struct Scope {
    const char* top;
    const char* bottom;
};

// Three scopes set one after the other cost nothing until one of the tables
// is read; that read brings all three moves in one round trip, and each
// table then shows what the folder's table shows under the same scope (an
// empty scope too). A move read after its answer grew old is asked again.
// BeforeScroll and the controls' notice come when the scope is set; a table
// with an AfterScroll handler moves at once, and the handler sees the record.
TEST_F(ServerMoves, ScopedTablesMoveWhenReadAllInOneRoundTrip)
{
    const Scope scopes[] = {{"OF", "OFZ"}, {"VV", "VVZ"}, {"ZZZZ", "ZZZZ"}};
    TableDataSet served[3], local[3];
    for (int i = 0; i < 3; ++i) {
        openAddressees(served[i]);
        openAddressees(local[i], false);
    }
    int beforeScroll = 0, layouts = 0;
    served[0].setHandler(DataSetEvent::BeforeScroll, [&](DataSet&) { ++beforeScroll; });
    QObject::connect(&served[0], &DataSet::layoutChanged, [&] { ++layouts; });

    const uint64_t before = trips();
    for (int i = 0; i < 3; ++i) {
        served[i].setScope(QString::fromLatin1(scopes[i].top), QString::fromLatin1(scopes[i].bottom));
        local[i].setScope(QString::fromLatin1(scopes[i].top), QString::fromLatin1(scopes[i].bottom));
        EXPECT_TRUE(served[i].moveWaits()) << i;
        EXPECT_FALSE(local[i].moveWaits()) << i;
    }
    EXPECT_EQ(trips() - before, 0u) << "a scope cost a round trip before its table was read";
    EXPECT_EQ(beforeScroll, 1);
    EXPECT_EQ(layouts, 1);
    ASSERT_FALSE(local[1].isEmpty());
    ASSERT_TRUE(local[2].isEmpty());
    const QString firstOfVV = rekv(local[1]);

    EXPECT_EQ(rekv(served[1]), rekv(local[1]));
    EXPECT_EQ(trips() - before, 1u);
    EXPECT_TRUE(served[2].isEmpty());
    EXPECT_TRUE(served[2].eof());
    EXPECT_EQ(served[2].recNo(), 0u);
    EXPECT_EQ(trips() - before, 1u) << "the moves waiting did not go together";

    // The first table's answer is old when it is read: it is asked again.
    zv::remote::advanceAnswerClock(std::chrono::milliseconds(2000));
    EXPECT_EQ(served[0].recNo(), local[0].recNo());
    EXPECT_EQ(trips() - before, 2u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(served[i].moveWaits());
        EXPECT_EQ(served[i].recNo(), local[i].recNo());
        EXPECT_EQ(served[i].bof(), local[i].bof());
        EXPECT_EQ(served[i].eof(), local[i].eof());
        EXPECT_EQ(served[i].recordCount(), local[i].recordCount());
        served[i].next();
        local[i].next();
        EXPECT_EQ(served[i].recNo(), local[i].recNo());
        EXPECT_EQ(served[i].eof(), local[i].eof());
    }

    TableDataSet followed;
    openAddressees(followed);
    QString seen;
    followed.setHandler(DataSetEvent::AfterScroll, [&](DataSet& t) { seen = rekv(t); });
    followed.setScope(QStringLiteral("VV"), QStringLiteral("VVZ"));
    EXPECT_FALSE(followed.moveWaits());
    EXPECT_EQ(seen, firstOfVV);
}

// The moves waiting go with the seeks a window asks for together: one round
// trip for both, and neither the tables nor the seeks ask again after it.
TEST_F(ServerMoves, MovesWaitingGoWithTheSeeksAskedTogether)
{
    TableDataSet a, b, lookups, local;
    openAddressees(a);
    openAddressees(b);
    openAddressees(lookups);
    openAddressees(local, false);
    const QVariantList codes{QStringLiteral("100101"), QStringLiteral("VV1801"), QStringLiteral("999998")};

    uint64_t before = trips();
    {
        zv::db::KeysSoughtTogether together;
        a.setScope(QStringLiteral("OF"), QStringLiteral("OFZ"));
        b.setScope(QStringLiteral("VV"), QStringLiteral("VVZ"));
        lookups.prefetchKeys(codes, true);
        EXPECT_EQ(trips() - before, 0u);
    }
    EXPECT_EQ(trips() - before, 1u);

    before = trips();
    local.setScope(QStringLiteral("OF"), QStringLiteral("OFZ"));
    EXPECT_EQ(rekv(a), rekv(local));
    local.setScope(QStringLiteral("VV"), QStringLiteral("VVZ"));
    EXPECT_EQ(rekv(b), rekv(local));
    local.clearScope();
    for (const QVariant& code : codes) {
        EXPECT_EQ(lookups.findKey(code, true), local.findKey(code, true)) << code.toString().toStdString();
        EXPECT_EQ(lookups.recNo(), local.recNo());
    }
    EXPECT_EQ(trips() - before, 0u);
}

// An edit, a new record and a deletion made right after a scope, before
// anything was read, act on the record the move reaches: the first of the
// scope, as the folder's table has it, and on no other.
TEST_F(ServerMoves, AWriteAfterAMoveWaitingActsOnTheRecordItReaches)
{
    enum class Act { Edit, Append, Delete };
    struct Case {
        const char* what;
        Act act;
        Scope scope;
    };
    const Case cases[] = {
        {"edit", Act::Edit, {"OF", "OFZ"}},
        {"append", Act::Append, {"VV", "VVZ"}},
        // The one the append made: the demo's own are named elsewhere, and
        // the server's rules keep them.
        {"delete", Act::Delete, {"VV9999", "VV9999"}},
    };
    const QString name = QStringLiteral("Skrevet etter et nytt utvalg");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString top = QString::fromLatin1(c.scope.top), bottom = QString::fromLatin1(c.scope.bottom);
        uint32_t first = 0;
        {
            TableDataSet local;
            openAddressees(local, false);
            local.setScope(top, bottom);
            ASSERT_FALSE(local.isEmpty());
            first = local.recNo();
        }
        std::vector<std::string> was;
        {
            auto disk = xb::Cursor::open(file());
            for (uint32_t r = 1; r <= disk->table().recordCount(); ++r) was.push_back(disk->table().read(r).bytes());
        }
        const uint32_t count = uint32_t(was.size());
        TableDataSet t;
        openAddressees(t);
        t.setScope(top, bottom);
        ASSERT_TRUE(t.moveWaits());
        switch (c.act) {
        case Act::Edit:
            t.edit();
            t.field(QStringLiteral("NAVN")).setValue(name);
            t.post();
            break;
        case Act::Append:
            t.append();
            t.field(QStringLiteral("REKV")).setValue(QStringLiteral("VV9999"));
            t.field(QStringLiteral("VIRID")).setValue(QStringLiteral("9999003"));
            t.field(QStringLiteral("NAVN")).setValue(name);
            t.post();
            break;
        case Act::Delete:
            t.deleteRecord();
            break;
        }
        t.close();

        auto disk = xb::Cursor::open(file());
        const xb::Table& table = disk->table();
        const int navn = table.schema().find("NAVN");
        const xb::Record atFirst = table.read(first);
        switch (c.act) {
        case Act::Edit:
            EXPECT_EQ(QString::fromLatin1(table.fieldValue(atFirst, navn).str.c_str()).trimmed(), name);
            EXPECT_EQ(table.recordCount(), count);
            break;
        case Act::Append:
            EXPECT_EQ(atFirst.bytes(), was[first - 1]);
            ASSERT_EQ(table.recordCount(), count + 1);
            EXPECT_EQ(QString::fromLatin1(table.fieldValue(table.read(count + 1), navn).str.c_str()).trimmed(), name);
            break;
        case Act::Delete:
            EXPECT_TRUE(atFirst.deleted());
            EXPECT_EQ(table.recordCount(), count);
            break;
        }
        // No other record changed.
        for (uint32_t r = 1; r <= count; ++r) {
            if (r == first) continue;
            EXPECT_EQ(table.read(r).bytes(), was[r - 1]) << r;
        }
        EXPECT_TRUE(disk->checkIndexes().empty());
    }
}

} // namespace
