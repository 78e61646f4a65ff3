// The SQL provider's statements of a station in server mode run on zvserver
// over the served folder: the same rows as the provider gives over the
// folder itself, the server's limits with their Norwegian words, nothing
// read outside the database. Filters by an expression run on the server
// too, also over memo fields.
#include "testsupport/ServerStation.h"

#include "db/ServerConnection.h"
#include "db/SqlDataSet.h"
#include "db/TableDataSet.h"

#include "remote/Connection.h"
#include "remote/RemoteCursor.h"
#include "sql/Connection.h"
#include "sql/Error.h"
#include "xbase/CodePage.h"
#include "xbase/Expression.h"

#include "textfold/testing/BindUp.h"

#include <QFile>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

using zv::test::TestServer;

const char* const kDemoStatement = "Provider=VFPOLEDB.1;Data Source=DEMO\\zor.dbc;Mode=Share Deny None;"
                                   "Collating Sequence=MACHINE;Deleted=True";

// A station in server mode: the process's connection, its database named
// as the start-up names it.
class ServerSql : public ::testing::Test {
protected:
    explicit ServerSql(const QStringList& serveArguments = {}) : server(serveArguments) {}
    void SetUp() override
    {
        zv::testing::bindUpThroughRegistration();
        ASSERT_TRUE(server.ok());
        zv::db::connectServer(zv::test::stationLogin(server));
        ASSERT_TRUE(zv::db::useServerDatabase(TestServer::database()));
    }
    void TearDown() override { zv::db::disconnectServer(); }

    std::shared_ptr<zv::sql::Connection> served() const
    {
        return zv::db::SqlDataSet::connect(QString::fromLatin1(kDemoStatement));
    }
    zv::sql::Connection local() const
    {
        return zv::sql::Connection::openFolder(server.dataFolder().toStdString());
    }

    TestServer server;
};

struct Rows {
    std::vector<zv::sql::ColumnInfo> columns;
    std::vector<std::vector<zv::sql::Value>> rows;
};

Rows rowsOf(zv::sql::Connection& c, const std::string& sql, const std::vector<zv::sql::Value>& values = {})
{
    zv::sql::Query q = c.prepare(sql);
    for (size_t i = 0; i < values.size(); ++i) q.bind(int(i), values[i]);
    Rows out;
    out.columns = q.columns();
    while (q.next()) {
        std::vector<zv::sql::Value> row;
        for (size_t i = 0; i < out.columns.size(); ++i) row.push_back(q.value(int(i)));
        out.rows.push_back(std::move(row));
    }
    return out;
}

std::string shown(const zv::sql::Value& v)
{
    switch (v.type) {
    case zv::sql::Value::Type::Null: return "NULL";
    case zv::sql::Value::Type::Char: return "'" + v.text + "'";
    case zv::sql::Value::Type::Number: return std::to_string(v.number);
    case zv::sql::Value::Type::Date: return "D" + std::to_string(v.julian);
    case zv::sql::Value::Type::Logical: return v.logical ? ".T." : ".F.";
    }
    return {};
}

void expectSame(const Rows& local, const Rows& served)
{
    ASSERT_EQ(served.columns.size(), local.columns.size());
    for (size_t i = 0; i < local.columns.size(); ++i) {
        EXPECT_EQ(served.columns[i].name, local.columns[i].name);
        EXPECT_EQ(served.columns[i].type, local.columns[i].type) << local.columns[i].name;
        EXPECT_EQ(served.columns[i].width, local.columns[i].width) << local.columns[i].name;
        EXPECT_EQ(served.columns[i].decimals, local.columns[i].decimals) << local.columns[i].name;
    }
    ASSERT_EQ(served.rows.size(), local.rows.size());
    for (size_t r = 0; r < local.rows.size(); ++r)
        for (size_t c = 0; c < local.columns.size(); ++c)
            ASSERT_EQ(shown(served.rows[r][c]), shown(local.rows[r][c])) << "row " << r << ", " << local.columns[c].name;
}

// A table of the demo folder opened through the server, and the same table
// over the folder itself.
std::unique_ptr<zv::db::TableDataSet> addressees(const std::shared_ptr<zv::remote::Connection>& connection,
                                                  const QString& folder)
{
    auto t = std::make_unique<zv::db::TableDataSet>();
    if (connection) {
        t->setServer(connection);
        t->setDatabaseName(TestServer::database());
    } else {
        t->setDatabaseName(folder);
    }
    t->setTableName(QStringLiteral("NMKADR.DBF"));
    t->setIndexName(QStringLiteral("NMKADR"));
    t->setOemTranslate(true);
    t->open();
    return t;
}

QStringList keys(zv::db::TableDataSet& t)
{
    QStringList out;
    for (t.first(); !t.eof(); t.next()) out << t.field(QStringLiteral("REKV")).asString();
    return out;
}

// A remark on an addressee, written as a station in local mode writes it.
void writeRemark(const QString& folder, const QString& rekv, const QString& text)
{
    auto t = addressees(nullptr, folder);
    ASSERT_TRUE(t->findKey(rekv));
    t->edit();
    t->field(QStringLiteral("MERKNAD")).setValue(text);
    t->post();
}

TEST_F(ServerSql, StatementsGiveTheSameRowsOnTheServerAsOverTheFolder)
{
    struct Case {
        const char* sql;
        std::vector<zv::sql::Value> values;
        size_t atLeast;
    };
    const Case cases[] = {
        {"SELECT rekv, navn, postnr, statusdato, areal FROM nmkadr ORDER BY rekv", {}, 100},
        {"SELECT bransje, COUNT(*) AS antall, MAX(navn) AS siste FROM nmkadr GROUP BY bransje ORDER BY bransje", {}, 2},
        // A correlated lookup: the contacts of each addressee.
        {"SELECT a.rekv, a.navn, (SELECT COUNT(*) FROM nmk10 k WHERE k.rekv = a.rekv) AS kontakter FROM nmkadr a "
         "ORDER BY a.rekv",
         {}, 100},
        {"SELECT t, kode, tekst, antall, dato FROM nmk50 WHERE t = ? AND antall >= ? ORDER BY kode",
         {zv::sql::Value::chars("E"), zv::sql::Value::num(0)}, 5},
        {"SELECT rekv, merknad FROM nmkadr WHERE merknad <> '' ORDER BY rekv", {}, 1},
        // The stored report "Adressater pr. bransje og sted" as NMKSQL holds it.
        {"SELECT NMKADR.REKV, NMKADR.NAVN, NMKADR.ADRESSE, NMKADR.POSTNR, NMK52.POSTSTED, NMK52.KOMMUNE, "
         "NMKADR.BRANSJE, NMKADR.VIRID FROM NMKADR LEFT JOIN NMK52 ON NMK52.POSTNR = NMKADR.POSTNR",
         {}, 100},
        {"SELECT UP(navn) AS stor FROM nmkadr WHERE UP(navn) LIKE 'H%' ORDER BY 1", {}, 1},
    };
    writeRemark(server.dataFolder(), QStringLiteral("100101"), QStringLiteral("Befaring i mars.\r\nSjekk brønnen."));
    zv::sql::Connection folder = local();
    auto remote = served();
    ASSERT_TRUE(remote->served());
    EXPECT_FALSE(folder.served());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const Rows expected = rowsOf(folder, c.sql, c.values);
        EXPECT_GE(expected.rows.size(), c.atLeast) << "the demo rows are missing";
        expectSame(expected, rowsOf(*remote, c.sql, c.values));
    }
    // The server read the tables: this station's provider read no record.
    EXPECT_GT(remote->rowsRead(), 0u);
}

TEST_F(ServerSql, AStatementIsOneRoundTripAndTheDataSetOfAListReadsItsRows)
{
    auto connection = zv::remote::Connection::connect(server.options());
    zv::sql::setServedFolders([&](const std::string& folder) -> std::shared_ptr<zv::sql::StatementServer> {
        return folder == "DEMO" ? connection->statements("DEMO") : nullptr;
    });
    zv::db::SqlDataSet list;
    list.setConnection(zv::db::SqlDataSet::connect(QString::fromLatin1(kDemoStatement)));
    zv::sql::Connection folder = local();
    zv::sql::Query trade = folder.prepare("SELECT MAX(bransje) FROM nmkadr");
    ASSERT_TRUE(trade.next());
    const std::string bransje = trade.value(0).text;
    list.setSql(QStringLiteral("SELECT navn, bransje FROM nmkadr WHERE bransje = ?b ORDER BY navn"));
    list.setParameter(QStringLiteral("b"), QString::fromStdString(bransje));
    const uint64_t before = connection->calls();
    list.open();
    // One call reads the statement's columns, one runs it.
    EXPECT_LE(connection->calls() - before, 2u);
    zv::sql::Query q = folder.prepare("SELECT navn FROM nmkadr WHERE bransje = ? ORDER BY navn");
    q.bind(0, zv::sql::Value::chars(bransje));
    int n = 0;
    for (list.first(); q.next(); list.next(), ++n) {
        ASSERT_FALSE(list.eof());
        EXPECT_EQ(list.field(QStringLiteral("navn")).asString().trimmed(), QString::fromStdString(q.value(0).text));
    }
    EXPECT_TRUE(list.eof());
    EXPECT_GT(n, 0) << "the demo rows are missing";
    // Run again: the statement is read once a connection.
    const uint64_t again = connection->calls();
    list.refresh();
    EXPECT_EQ(connection->calls() - again, 1u);
    list.close();
    zv::sql::setServedFolders({});
}

// With ZV_REMOTE_TRACE set, each statement's round trip is written with the
// statement's text on one line and how many values went with it: never the
// values (anything a user typed), nor the login's password.
TEST_F(ServerSql, TheTraceListsEachStatementsTextButNeitherItsValuesNorThePassword)
{
    const char* const secretName = "Ukjent-Navn-Som-Skal-Holdes-Unna";
    const char* const secretCode = "990077";
    // The trace on, and what it writes caught, while this lives.
    struct Traced {
        Traced()
        {
            qputenv("ZV_REMOTE_TRACE", "1");
            ::testing::internal::CaptureStderr();
        }
        ~Traced()
        {
            if (!taken) ::testing::internal::GetCapturedStderr();
            qunsetenv("ZV_REMOTE_TRACE");
        }
        std::string take()
        {
            taken = true;
            return ::testing::internal::GetCapturedStderr();
        }
        bool taken = false;
    } traced;
    zv::db::connectServer(zv::test::stationLogin(server));
    ASSERT_TRUE(zv::db::useServerDatabase(TestServer::database()));
    const Rows rows = rowsOf(*served(), "SELECT rekv, navn\r\n  FROM nmkadr\r\n WHERE navn = ? OR rekv = ?",
                             {zv::sql::Value::chars(secretName), zv::sql::Value::chars(secretCode)});
    const std::string trace = traced.take();
    EXPECT_TRUE(rows.rows.empty());
    EXPECT_NE(trace.find("SQL DEMO: SELECT rekv, navn FROM nmkadr WHERE navn = ? OR rekv = ? (2 verdier)"),
              std::string::npos)
        << trace;
    EXPECT_EQ(trace.find(secretName), std::string::npos) << trace;
    EXPECT_EQ(trace.find(secretCode), std::string::npos) << trace;
    EXPECT_EQ(trace.find(TestServer::password().toStdString()), std::string::npos) << trace;
}

TEST_F(ServerSql, AStatementNamingAFileOutsideTheDatabaseIsRefused)
{
    // A table in the database that is a link to a table elsewhere.
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(QStringLiteral("HEMMELIG.DBF"));
    ASSERT_TRUE(QFile::copy(QDir(server.dataFolder()).filePath(QStringLiteral("NMK52.DBF")), outside));
    std::filesystem::create_symlink(outside.toStdString(),
                                    QDir(server.dataFolder()).filePath(QStringLiteral("UTE.DBF")).toStdString());
    auto remote = served();
    struct Case {
        const char* sql;
        const char* said;
    };
    const Case cases[] = {
        {"SELECT * FROM ute", "Tabellen ute ligger utenfor databasen og kan ikke leses."},
        {"SELECT * FROM ..\\nmk52", "Feil i SQL"},
        {"SELECT * FROM \"/etc/passwd\"", "Feil i SQL"},
        {"SELECT * FROM nmk52 WHERE postnr IN (SELECT postnr FROM ute)",
         "Tabellen ute ligger utenfor databasen og kan ikke leses."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            rowsOf(*remote, c.sql);
            ADD_FAILURE() << "not refused";
        } catch (const zv::sql::Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos) << e.what();
        }
    }
    // A database outside the root is no database at all.
    auto connection = zv::remote::Connection::connect(server.options());
    zv::sql::ServedRun run;
    run.statement = "SELECT * FROM nmk52";
    for (const char* database : {"../..", "/etc", "DEMO/../.."}) {
        SCOPED_TRACE(database);
        try {
            connection->runStatement(database, run, [] { return true; });
            ADD_FAILURE() << "not refused";
        } catch (const zv::sql::Error& e) {
            EXPECT_NE(std::string(e.what()).find("finnes ikke på serveren"), std::string::npos) << e.what();
        }
    }
    // A statement that writes is refused on the server as on the station.
    EXPECT_THROW(rowsOf(*remote, "DELETE FROM nmk52"), zv::sql::Error);
}

std::string failureOf(zv::sql::Connection& c, const std::string& sql)
{
    try {
        rowsOf(c, sql);
    } catch (const zv::sql::Error& e) {
        return e.what();
    }
    return "no failure";
}

TEST_F(ServerSql, AStatementCancelledOrCutOffSaysSoAndTheNextOneRunsWhenTheServerIsBack)
{
    auto remote = served();
    const std::string endless = "SELECT COUNT(*) FROM nmk50 a, nmk50 b, nmk50 c, nmk50 d";
    // The busy window's cancel: its watch answers false.
    remote->setWatch([](std::chrono::milliseconds elapsed) { return elapsed < std::chrono::milliseconds(300); });
    EXPECT_EQ(failureOf(*remote, endless), "Spørringen ble avbrutt.");
    remote->setWatch({});
    EXPECT_EQ(rowsOf(*remote, "SELECT COUNT(*) FROM nmk52").rows.size(), 1u);
    // The server goes away: the station says the connection broke.
    server.stop();
    EXPECT_NE(failureOf(*remote, "SELECT COUNT(*) FROM nmk50").find("Forbindelsen til databaseserveren er brutt"),
              std::string::npos);
    // Back again: the next statement connects again.
    server.restart();
    ASSERT_TRUE(server.ok());
    EXPECT_EQ(rowsOf(*remote, "SELECT COUNT(*) FROM nmk50").rows.size(), 1u);
}

// The server's limits lowered, the station's left as they are: what stops
// the statements is the server.
class ServerSqlLimits : public ServerSql {
protected:
    ServerSqlLimits()
        : ServerSql({QStringLiteral("--sql-seconds"), QStringLiteral("1"), QStringLiteral("--sql-megabytes"),
                     QStringLiteral("1")})
    {
    }
};

TEST_F(ServerSqlLimits, TheServerStopsAStatementAtItsLimitsWithTheProvidersWords)
{
    ASSERT_EQ(zv::sql::resultLimits().bytes, uint64_t(128) << 20);
    auto remote = served();
    struct Case {
        const char* sql;
        const char* said;
    };
    const Case cases[] = {
        {"SELECT COUNT(*) FROM nmk50 a, nmk50 b, nmk50 c, nmk50 d", "Spørringen tok mer enn 1 sekund og ble stoppet."},
        {"SELECT a.tekst, b.tekst FROM nmk50 a, nmk50 b",
         "Spørringen gir mer data enn det er plass til (over 1 MB), og ble stoppet. Avgrens utvalget og prøv igjen."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        zv::db::SqlDataSet list;
        list.setConnection(remote);
        list.setSql(QString::fromUtf8(c.sql));
        try {
            list.open();
            ADD_FAILURE() << "not stopped";
        } catch (const std::exception& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(c.said))) << e.what();
        }
        EXPECT_FALSE(list.active());
    }
    // The connection is still good for the next statement.
    EXPECT_EQ(rowsOf(*remote, "SELECT COUNT(*) FROM nmk50").rows.size(), 1u);
}

TEST_F(ServerSql, AFilterByAnExpressionRunsOnTheServerAlsoOverMemoFields)
{
    writeRemark(server.dataFolder(), QStringLiteral("100101"), QStringLiteral("Befaring i mars. Sjekk brønnen."));
    auto connection = server.connect();
    auto served = addressees(connection, {});
    auto local = addressees(nullptr, server.dataFolder());
    ASSERT_TRUE(served->heldByServer());
    EXPECT_FALSE(local->heldByServer());
    struct Case {
        const char* expression;
        int atLeast;
    };
    const Case cases[] = {
        {"'brønnen' $ MERKNAD", 1},
        {"LEN(ALLTRIM(MERKNAD)) > 0 .AND. NAVN <> ' '", 1},
        {"UP(NAVN) = 'H'", 1},
        {"VAL(REKV) > 100200 .OR. AREAL > 0", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        const QString expr = QString::fromUtf8(c.expression);
        local->filterByExpression(expr);
        const QStringList expected = keys(*local);
        EXPECT_GE(expected.size(), c.atLeast) << "the demo rows are missing";
        const uint64_t before = connection->calls();
        int failures = 0;
        zv::db::ExpressionFilter how;
        how.failed = [&](const std::exception&) { ++failures; };
        served->filterByExpression(expr, how);
        // The server tested the 105 records: a few round trips, not one a record.
        EXPECT_LE(connection->calls() - before, 5u);
        EXPECT_EQ(failures, 0);
        EXPECT_EQ(keys(*served), expected);
        served->setRecordFilter(nullptr);
        local->setRecordFilter(nullptr);
    }
    // An expression over a memo reads the memo also on the station.
    ASSERT_TRUE(served->findKey(QStringLiteral("100101")));
    EXPECT_EQ(served->evaluate(QStringLiteral("LEFT(MERKNAD, 8)")).toString(), QStringLiteral("Befaring"));
    EXPECT_TRUE(served->test(QStringLiteral("'mars' $ MERKNAD")));
}

TEST_F(ServerSql, AnExpressionTheServerCannotReadIsTestedOnTheStation)
{
    // A user function this station has and the server does not.
    xb::UserFunctions::instance().add("BARESTASJON", [](const std::vector<xb::Value>& args, xb::CodePage) {
        return xb::Value::boolean(!args.empty() && args[0].isChar() && args[0].str.rfind("1001", 0) == 0);
    });
    auto connection = server.connect();
    auto served = addressees(connection, {});
    const uint64_t before = connection->calls();
    served->filterByExpression(QStringLiteral("BARESTASJON(REKV)"));
    // The station walked the 105 records itself (read ahead in batches
    // along its moves), more round trips than the server's filter's one.
    EXPECT_GT(connection->calls() - before, 3u);
    const QStringList rows = keys(*served);
    EXPECT_FALSE(rows.isEmpty()) << "the demo rows are missing";
    for (const QString& r : rows) EXPECT_TRUE(r.startsWith(QStringLiteral("1001"))) << r.toStdString();
    EXPECT_LT(rows.size(), 105);
    xb::UserFunctions::instance().remove("BARESTASJON");
}

} // namespace
