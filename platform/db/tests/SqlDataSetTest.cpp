// The SQL dataset over a folder of tables: columns, typed values,
// parameters, read-only use, refresh and errors.
#include "TestTables.h"

#include "db/SqlDataSet.h"
#include "sql/Connection.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zv::db;

namespace {

// Writes an NMK50.DBF table into a temporary folder, opens a Connection over that folder, and sets
// up an SqlDataSet with one positional parameter that picks rows by their T column. The tests open
// the dataset and check column names and types, typed values, refresh after the file is rewritten,
// refusal of edits, and errors. They also cover the process-wide result limits and query watch.
// Both of those are global, so each test that changes one puts it back before it ends.
class Sql : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        write(4);
        conn = std::make_shared<zv::sql::Connection>(zv::sql::Connection::openFolder(dir.path().toStdString()));
        ds.setName("qKoder");
        ds.setConnection(conn);
        ds.setSql("SELECT kode, tekst, antall, dato FROM nmk50 WHERE t = ? ORDER BY tekst");
        ds.setParameter(0, "E");
    }

    void write(uint32_t n)
    {
        testtables::writePlainDbf(dir.filePath("NMK50.DBF").toStdString(),
                                  {{"T", 'C', 1}, {"KODE", 'C', 6}, {"TEKST", 'C', 30}, {"ANTALL", 'N', 5},
                                   {"DATO", 'D', 8}},
                                  n, [](uint32_t r, std::vector<std::string>& v) {
                                      // Odd rows get T = E and even rows T = D, so each parameter
                                      // picks half of them.
                                      v[0] = r % 2 ? "E" : "D";
                                      v[1] = "K" + std::to_string(r);
                                      // Row 1 has its own text; each other row reads Tekst
                                      // followed by 10 minus r, so row 3 reads Tekst 7.
                                      v[2] = r == 1 ? "\x9D" "st" : "Tekst " + std::to_string(10 - r);
                                      v[3] = std::to_string(r * 10);
                                      v[4] = r == 1 ? "20260517" : "";
                                  });
    }

    QTemporaryDir dir;
    std::shared_ptr<zv::sql::Connection> conn;
    SqlDataSet ds;
};

} // namespace

TEST_F(Sql, ColumnsAndTypedRows)
{
    ds.open();
    EXPECT_EQ(ds.fieldNames(), QStringList({"kode", "tekst", "antall", "dato"}));
    // Field names are matched without regard to case.
    EXPECT_EQ(ds.field("KODE").type(), FieldType::String);
    EXPECT_EQ(ds.field("kode").size(), 6);
    EXPECT_EQ(ds.field("antall").type(), FieldType::Integer);
    EXPECT_EQ(ds.field("dato").type(), FieldType::Date);
    EXPECT_EQ(ds.recordCount(), 2);
    // With T = E the rows are 1 and 3, and ordered by tekst row 3 comes first: Tekst 7, ANTALL 3 ×
    // 10 = 30, and no date.
    EXPECT_EQ(ds.field("tekst").asString(), "Tekst 7");
    EXPECT_EQ(ds.field("antall").asInteger(), 30);
    EXPECT_TRUE(ds.field("dato").isNull());
    ds.next();
    EXPECT_EQ(ds.field("tekst").asString(), "Øst");
    EXPECT_EQ(ds.field("dato").asDate(), QDate(2026, 5, 17));
}

TEST_F(Sql, ParametersAndRefresh)
{
    ds.setParameter(0, "D");
    ds.open();
    EXPECT_EQ(ds.recordCount(), 2);
    write(6);
    // write(6) rewrites the file; refresh runs the query again and finds the D rows 2, 4 and 6.
    ds.refresh();
    EXPECT_EQ(ds.recordCount(), 3);
}

TEST_F(Sql, ReadOnly)
{
    ds.open();
    EXPECT_FALSE(ds.canModify());
    EXPECT_THROW(ds.edit(), DataError);
    EXPECT_THROW(ds.append(), DataError);
}

TEST_F(Sql, FaultsAreDataErrors)
{
    ds.setSql("SELECT kode FROM finnesikke");
    EXPECT_THROW(ds.open(), DataError);
    // A failed open leaves the dataset closed.
    EXPECT_FALSE(ds.active());
    // A dataset with no connection fails at open too.
    SqlDataSet none;
    none.setSql("SELECT 1");
    EXPECT_THROW(none.open(), DataError);
}

TEST_F(Sql, CopiedIntoAMemoryDataSetWithItsOwnOrder)
{
    MemDataSet cds;
    // The memory dataset takes its rows from the SQL dataset when it opens and orders them itself
    // by kode.
    cds.setSource(&ds);
    cds.addIndex("nmk50", "kode");
    cds.setIndexName("nmk50");
    cds.open();
    EXPECT_EQ(cds.recordCount(), 2);
    EXPECT_EQ(cds.field("kode").asString(), "K1");
    // There is no K2 among K1 and K3, so the nearest key after it, K3, becomes current.
    cds.findNearest({"K2"});
    EXPECT_EQ(cds.field("kode").asString(), "K3");
}

// A result larger than a list or a report may hold stops the open with a
// clear message (the process's limits, lowered here), and nothing is kept.
TEST_F(Sql, AResultLargerThanTheCeilingStopsTheOpenWithAClearMessage)
{
    write(300);
    ds.setSql(QStringLiteral("SELECT kode, tekst FROM nmk50"));
    // The new SQL has no placeholder, so the parameter set in SetUp is dropped.
    ds.clearParameters();
    // resultLimits returns the process-wide limits by reference; they are saved and put back so
    // that later opens are not cut off.
    const zv::sql::ResultLimits saved = zv::sql::resultLimits();
    const struct {
        uint64_t rows, bytes;
        const char* message;
    } cases[] = {
        {250, saved.bytes, "Spørringen gir mer enn 250 rader, og ble stoppet. Avgrens utvalget og prøv igjen."},
        {saved.rows, 20 << 10, "Spørringen gir mer data enn det er plass til (over 20 kB), og ble stoppet."},
    };
    // Each case lowers one limit and keeps the other; 20 << 10 is 20,480 bytes, which the message
    // shows as 20 kB.
    for (const auto& c : cases) {
        zv::sql::resultLimits() = {c.rows, c.bytes};
        try {
            ds.open();
            ADD_FAILURE() << "opened";
        } catch (const DataError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(c.message))) << e.what();
        }
        EXPECT_FALSE(ds.active());
    }
    zv::sql::resultLimits() = saved;
    ds.open();
    EXPECT_EQ(ds.recordCount(), 300);
}

// The busy window's side of a long query: it hears how long the query has
// run, may stop it, and hears when it has ended; the dataset then fails
// with the reason and opens again afterwards.
TEST_F(Sql, ALongQueryIsWatchedAndCanBeStopped)
{
    struct Watch : SqlQueryWatch {
        int calls = 0;
        int endings = 0;
        bool stop = false;
        bool running(const SqlDataSet& dataSet, std::chrono::milliseconds elapsed) override
        {
            EXPECT_EQ(dataSet.name(), "qTelling");
            EXPECT_GE(elapsed.count(), 100);
            ++calls;
            return !stop;
        }
        void ended(const SqlDataSet&) override { ++endings; }
    } watch;
    // The watch is shared by every SqlDataSet; it is removed at the end so other tests are not
    // watched.
    SqlDataSet::setQueryWatch(&watch);
    SqlDataSet count;
    count.setName("qTelling");
    count.setConnection(conn);
    // a quick query is never watched
    count.setSql(QStringLiteral("SELECT COUNT(*) FROM nmk50"));
    count.open();
    // fieldAt reads by position; the count is the file's four rows.
    EXPECT_EQ(count.fieldAt(0)->asInteger(), 4);
    count.close();
    EXPECT_EQ(watch.calls, 0);
    EXPECT_EQ(watch.endings, 0);
    // one that would run for hours: 4^14 rows of a join
    QString join = count.sql();
    // Thirteen more copies of nmk50 make 14 tables of 4 rows each, so the count runs over 4^14,
    // about 268 million rows.
    for (int i = 1; i < 14; ++i) join += QStringLiteral(", nmk50 t%1").arg(i);
    count.setSql(join);
    // The first call to running comes after at least 100 ms and returns false, so the query stops
    // with running heard once and ended heard once.
    watch.stop = true;
    try {
        count.open();
        ADD_FAILURE() << "no error";
    } catch (const DataError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Spørringen ble avbrutt."))) << e.what();
    }
    EXPECT_EQ(watch.calls, 1);
    EXPECT_EQ(watch.endings, 1);
    EXPECT_FALSE(count.active());
    SqlDataSet::setQueryWatch(nullptr);
    count.setSql(QStringLiteral("SELECT COUNT(*) FROM nmk50"));
    count.open();
    EXPECT_EQ(count.fieldAt(0)->asInteger(), 4);
}
