/*
 * Checks the SQL provider end to end, working on DBF tables that the xbase engine writes into a
 * temporary folder, some with tags and deleted records. Each test opens a Connection from a
 * connection string or a folder, prepares statements, binds values and flattens the results into
 * "a|b|c" text through rows() and text() for comparison. The tests cover the opening forms, field
 * types, hidden deleted records, code-page letters, parameters and the refusal of anything but
 * SELECT. They also cover tag use measured by rowsRead(), damaged or renewed tables, tables held
 * between runs, user functions, the tool, length and ROUND limits, time limits, watches and
 * interrupts, confinement to the folder, and statements handed to a StatementServer.
 */
#include "Dictionary.h"
#include "Statements.h"

#include "sql/Connection.h"
#include "sql/Error.h"
#include "sql/Functions.h"
#include "sql/Served.h"
#include "sql/SqlTool.h"
#include "xbase/CodePage.h"
#include "xbase/Cursor.h"
#include "xbase/Expression.h"
#include "xbase/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace zv::sql {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::string>;

// A private data folder with tables written through the engine.
class Folder {
public:
    std::string path() const { return temp_.path().string(); }

    // rows: one text per field (UTF-8; dates YYYY-MM-DD; logicals T/F); a row
    // whose first text is "*" after the last field is deleted.
    void table(const std::string& name, const std::string& defs, const std::vector<std::vector<std::string>>& rows,
               const std::vector<xb::TagDefinition>& tags = {}, const std::vector<uint32_t>& deleted = {})
    {
        // The table file is NAME.DBF in the folder, created empty from the field definitions.
        const std::string file = temp_.file(name + ".DBF");
        xb::Table::create(file, xb::Table::parseFieldDefinitions(defs));
        auto c = xb::Cursor::open(file, xb::OpenMode::Exclusive);
        // All tags are created before the first row is appended, on a cursor opened exclusively.
        for (const auto& t : tags) c->createTag(t);
        xb::Table& table = c->table();
        const xb::Schema& s = table.schema();
        for (const auto& row : rows) {
            xb::Record rec = table.blank();
            // Texts past the last field are ignored; fields with no text keep the values of
            // table.blank().
            for (size_t i = 0; i < row.size() && i < s.fields.size(); ++i) {
                const xb::Field& f = s.fields[i];
                const std::string& v = row[i];
                switch (f.type) {
                // Character text is converted from UTF-8 into the table's code page before it is
                // stored.
                case 'C': table.setValue(rec, int(i), xb::Value::chars(xb::fromUtf8(v, s.codePage))); break;
                case 'N': table.setValue(rec, int(i), xb::Value::number(v.empty() ? 0 : std::stod(v))); break;
                // julianFromIso("") gives the empty date, so "" writes an empty date field.
                case 'D': table.setValue(rec, int(i), xb::Value::date(julianFromIso(v))); break;
                // Only "T" is true; any other text, "" included, stores false.
                case 'L': table.setValue(rec, int(i), xb::Value::boolean(v == "T")); break;
                // An empty text leaves the memo unset.
                case 'M': if (!v.empty()) table.setMemo(rec, int(i), xb::fromUtf8(v, s.codePage)); break;
                default: break;
                }
            }
            c->append(rec);
        }
        // Record numbers count from 1: the {4} of SetUp deletes the fourth row, P2, which only a
        // connection opened with Deleted=False returns.
        for (uint32_t r : deleted) c->setDeleted(r, true);
    }

    // The container file that Connection::open needs when the connection string names zor.dbc; one
    // test removes it to see that form fail.
    void container() { xb::Table::create(temp_.file("ZOR.DBC"), xb::Table::parseFieldDefinitions("OBJECTID,N,10,0")); }

private:
    xb::testing::TempFolder temp_;
};

std::string connectionString(const std::string& folder, bool deleted = true)
{
    // Data Source joins the folder and the lowercase container name with a backslash; the deleted
    // flag sets Deleted=True, so deleted records are hidden, or Deleted=False.
    return "Provider=VFPOLEDB.1;Data Source=" + folder + "\\" + "zor.dbc;Mode=Share Deny None;Extended Properties=\"\";" +
           "User ID=\"\";Password=\"\";Mask Password=False;Cache Authentication=False;" +
           "Encrypt Password=False;Collating Sequence=MACHINE;DSN=\"\";Deleted=" + (deleted ? "True" : "False") + ";" +
           "ENGINEBEHAVIOR=90;TABLEVALIDATE=0;REFRESH=5;REPROCESS=5";
}

std::string text(const Value& v)
{
    switch (v.type) {
    case Value::Type::Null: return "NULL";
    case Value::Type::Char: return v.text;
    case Value::Type::Number: {
        char buf[64];
        // %.15g drops trailing zeros, so 12.5 prints as "12.5" and 12 as "12".
        std::snprintf(buf, sizeof buf, "%.15g", v.number);
        return buf;
    }
    // A zero day number prints as "{}", the form the empty dates take in the expected rows.
    case Value::Type::Date: return v.julian ? isoFromJulian(v.julian) : "{}";
    case Value::Type::Logical: return v.logical ? ".T." : ".F.";
    }
    // Reached only for a type value outside the enumerators.
    return "?";
}

Rows rows(Query& q)
{
    Rows out;
    // Steps the query to its end, so the Query cannot give more rows afterwards.
    while (q.next()) {
        std::string line;
        for (size_t i = 0; i < q.columns().size(); ++i) line += (i ? "|" : "") + text(q.value(int(i)));
        out.push_back(line);
    }
    return out;
}

Rows rows(Connection& c, const std::string& sql, const std::vector<Value>& params = {})
{
    Query q = c.prepare(sql);
    // Query::bind takes zero-based positions, unlike SQLite's.
    for (size_t i = 0; i < params.size(); ++i) q.bind(int(i), params[i]);
    return rows(q);
}

class Provider : public ::testing::Test {
protected:
    // Runs before every test, so each test starts with the container and two fresh tables: NMK50
    // with a T+KODE tag and record 4 deleted, and NMKADR with tags on REKV and UPPER(NAVN), one of
    // whose names holds both quote characters.
    void SetUp() override
    {
        folder.container();
        folder.table("NMK50", "T,C,1,0,KODE,C,6,0,TEKST,C,30,0,ANTALL,N,5,0,BELOP,N,9,2,DATO,D,8,0,AKTIV,L,1,0,MERKNAD,M,10,0",
                     {
                         {"E", "PH", "pH-verdi", "7", "12.5", "2005-03-01", "T", "Måles i felt"},
                         {"E", "KIM22", "Kimtall 22", "12", "0", "", "F", ""},
                         {"L", "P1", "Prosjekt Ærfugl", "0", "-3.25", "1999-12-31", "T", ""},
                         {"L", "P2", "Slettet prosjekt", "0", "0", "", "F", ""},
                         {"*", "KONTOR", "A00001", "0", "0", "", "F", ""},
                     },
                     {{"NMK50", "T+KODE", "", false, false}}, {4});
        folder.table("NMKADR", "REKV,C,6,0,VIRID,C,7,0,NAVN,C,30,0",
                     {{"A00001", "V000001", "Bodø kommune"}, {"A00002", "V000002", "Ålesund bakeri"},
                      {"A00003", "V000003", "O'Brien \"pub\""}},
                     {{"NMKADR", "REKV", "", false, false}, {"NMKADR2", "UPPER(NAVN)", "", false, false}});
    }

    Folder folder;
};

TEST_F(Provider, OpensFromTheConnectionStringAndRefusesAMissingContainer)
{
    EXPECT_NO_THROW(Connection::open(connectionString(folder.path())));
    // the report library's form: the folder with a trailing backslash and the container in capitals
    Connection reports = Connection::open("Provider=VFPOLEDB.1;Data Source=" + folder.path() + "\\ZOR.DBC;"
                                          "Mode=Share Deny None;Collating Sequence=MACHINE;Extended Properties=\"\"");
    EXPECT_EQ(rows(reports, "SELECT COUNT(*) FROM nmkadr"), Rows{"3"});
    // the reply-letter library's form: the folder itself, free tables
    Connection letters = Connection::open("Provider=VFPOLEDB.1;Data Source=" + folder.path() +
                                          ";Mode=Share Deny None;Collating Sequence=MACHINE");
    EXPECT_EQ(rows(letters, "SELECT COUNT(*) FROM nmkadr"), Rows{"3"});
    // Removing the container leaves the connection opened by folder working, because that form
    // never uses the container.
    fs::remove(fs::path(folder.path()) / "ZOR.DBC");
    EXPECT_EQ(rows(letters, "SELECT COUNT(*) FROM nmkadr"), Rows{"3"});
    try {
        Connection::open(connectionString(folder.path()));
        ADD_FAILURE() << "opened without a container";
    } catch (const Error& e) {
        // The error must name the container as the connection string spells it.
        EXPECT_NE(std::string(e.what()).find("zor.dbc"), std::string::npos) << e.what();
    }
    EXPECT_THROW(Connection::open(connectionString(folder.path() + "/missing")), Error);
    // the free-table form needs no container
    Connection free = Connection::openFolder(folder.path());
    EXPECT_EQ(rows(free, "SELECT COUNT(*) FROM nmkadr"), Rows{"3"});
    EXPECT_THROW(Connection::openFolder(folder.path() + "/missing"), Error);
}

TEST_F(Provider, ReadsEveryKindOfFieldAndHidesDeletedRows)
{
    Connection c = Connection::open(connectionString(folder.path()));
    Query q = c.prepare("SELECT t, kode, tekst, antall, belop, dato, aktiv, merknad FROM nmk50 ORDER BY 1, 2");
    const auto& cols = q.columns();
    ASSERT_EQ(cols.size(), 8u);
    EXPECT_EQ(cols[1].type, ColumnType::Char);
    EXPECT_EQ(cols[1].width, 6);
    EXPECT_EQ(cols[4].type, ColumnType::Number);
    EXPECT_EQ(cols[4].decimals, 2);
    EXPECT_EQ(cols[5].type, ColumnType::Date);
    EXPECT_EQ(cols[6].type, ColumnType::Logical);
    EXPECT_EQ(cols[7].type, ColumnType::Memo);
    // The row starting with "*" comes first because '*' sorts below the letters, and P2 is absent
    // because it is deleted.
    EXPECT_EQ(rows(q), (Rows{
                           "*|KONTOR|A00001|0|0|{}|.F.|",
                           "E|KIM22|Kimtall 22|12|0|{}|.F.|",
                           "E|PH|pH-verdi|7|12.5|2005-03-01|.T.|Måles i felt",
                           "L|P1|Prosjekt Ærfugl|0|-3.25|1999-12-31|.T.|",
                       }));
    Connection all = Connection::open(connectionString(folder.path(), false));
    // With Deleted=False the deleted P2 is read as well.
    EXPECT_EQ(rows(all, "SELECT kode FROM nmk50 WHERE t = 'L' ORDER BY 1"), (Rows{"P1", "P2"}));
}

TEST_F(Provider, NorwegianLettersInDataAndLiteralsAndTheirOrder)
{
    Connection c = Connection::open(connectionString(folder.path()));
    EXPECT_EQ(rows(c, "SELECT rekv FROM nmkadr WHERE navn = 'Bodø kommune'"), Rows{"A00001"});
    EXPECT_EQ(rows(c, "SELECT rekv FROM nmkadr WHERE UPPER(navn) = 'BODØ KOMMUNE'"), Rows{"A00001"});
    EXPECT_EQ(rows(c, "SELECT rekv FROM nmkadr WHERE UPPER(navn) LIKE \"%ÅLESUND%\""), Rows{"A00002"});
    // 'B' and 'O' come before 'Å', a code-page letter above ASCII in MACHINE order.
    EXPECT_EQ(rows(c, "SELECT navn FROM nmkadr ORDER BY navn"),
              (Rows{"Bodø kommune", "O'Brien \"pub\"", "Ålesund bakeri"}));
}

TEST_F(Provider, ParametersMatchLiterallyAndOnlySelectRuns)
{
    Connection c = Connection::open(connectionString(folder.path()));
    EXPECT_EQ(rows(c, "SELECT rekv FROM nmkadr WHERE navn = ?", {Value::chars("O'Brien \"pub\"")}), Rows{"A00003"});
    // The bound text is compared as a whole value; its quotes do not change the statement, so
    // nothing matches.
    EXPECT_EQ(rows(c, "SELECT rekv FROM nmkadr WHERE navn = ?", {Value::chars("x' OR '1'='1")}), Rows{});
    EXPECT_EQ(rows(c, "SELECT kode FROM nmk50 WHERE dato = ?", {Value::date(xb::julianFromYmd(2005, 3, 1))}),
              Rows{"PH"});
    // Binding the empty date matches both records with an empty DATO, the starred row included,
    // since it is not deleted.
    EXPECT_EQ(rows(c, "SELECT kode FROM nmk50 WHERE dato = ? ORDER BY 1", {Value::date(xb::kEmptyDate)}),
              (Rows{"KIM22", "KONTOR"}));
    // Named parameters in both forms: ":r", and "?v", which is bound by its full name.
    Query named = c.prepare("SELECT rekv FROM nmkadr WHERE rekv = :r OR virid = ?v");
    named.bind("r", Value::chars("A00001"));
    named.bind("?v", Value::chars("V000002"));
    EXPECT_EQ(rows(named), (Rows{"A00001", "A00002"}));
    // Position 5 lies beyond the statement's two parameters.
    EXPECT_THROW(named.bind(5, Value::null()), Error);
    // Each statement is refused at prepare, including a SELECT followed by a second statement.
    for (const char* bad : {"DELETE FROM nmkadr", "DROP TABLE nmkadr", "INSERT INTO nmkadr VALUES (1)",
                            "SELECT * FROM nmkadr; DELETE FROM nmkadr", "CREATE TABLE x (a int)"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(c.prepare(bad), Error);
    }
    // After the refusals the table still holds its three records.
    EXPECT_EQ(rows(c, "SELECT COUNT(*) FROM nmkadr"), Rows{"3"});
    EXPECT_THROW(c.prepare("SELECT * FROM nmk99"), Error);
}

// Counts the records the engine is stepped onto while a statement runs.
TEST(ProviderIndexes, AKeyLookupReadsOnlyTheMatchingRows)
{
    Folder folder;
    std::vector<std::vector<std::string>> data;
    const uint32_t n = 100000;
    for (uint32_t i = 0; i < n; ++i) {
        char kode[16];
        // i % 50000 gives each code to two records, i and i + 50000.
        std::snprintf(kode, sizeof kode, "K%05u", i % 50000);   // each code twice
        // T cycles through A to E, ANTALL repeats each of 0..999 a hundred times, and DATO is
        // empty when i is a multiple of 7.
        data.push_back({std::string(1, char('A' + i % 5)), kode, std::to_string(i % 1000), i % 7 ? "2005-01-01" : ""});
    }
    folder.table("BIG", "T,C,1,0,KODE,C,6,0,ANTALL,N,5,0,DATO,D,8,0", data,
                 {{"KODE", "KODE", "", false, false}, {"TKODE", "T+KODE", "", false, false},
                  {"ANTALL", "ANTALL", "", false, false}, {"UKODE", "UPPER(KODE)", "", false, false}});
    Connection c = Connection::openFolder(folder.path());
    struct Case {
        const char* sql;
        std::vector<Value> params;
        uint64_t rows;       // rows in the result
        uint64_t maxRead;    // records the engine may step onto
    };
    // maxRead bounds the records the engine steps onto. For K01234 the records are i = 1234 and
    // 51234, both with T = 'A' + 4 = 'E', so T='E' gives 2 rows and T='A' gives none. BETWEEN 10
    // AND 12 gives 3 × 100 = 300 rows. '%1234' matches K01234, K11234, K21234, K31234 and K41234,
    // two records each, which makes 10. In the join, a.antall = 5 picks 100 records, each joined
    // to 2, so 200 rows and 300 reads.
    const Case cases[] = {
        {"SELECT * FROM big WHERE kode = ?", {Value::chars("K01234")}, 2, 2},
        {"SELECT * FROM big WHERE kode = 'K01234'", {}, 2, 2},
        {"SELECT * FROM big WHERE t = ? AND kode = ?", {Value::chars("E"), Value::chars("K01234")}, 2, 2},
        {"SELECT * FROM big WHERE t = ? AND kode = ?", {Value::chars("A"), Value::chars("K01234")}, 0, 0},
        {"SELECT * FROM big WHERE kode = ?", {Value::chars("K0123")}, 0, 0},   // no prefix match
        {"SELECT * FROM big WHERE antall = 999", {}, 100, 100},
        {"SELECT * FROM big WHERE antall BETWEEN 10 AND 12", {}, 300, 300},
        {"SELECT COUNT(*) FROM big WHERE antall >= 995", {}, 1, 500},
        {"SELECT * FROM big WHERE UPPER(kode) = 'K00007'", {}, 2, n},   // an expression: read whole
        // LIKE seeks on the pattern's fixed beginning
        {"SELECT * FROM big WHERE kode LIKE 'K0123%'", {}, 20, 20},
        {"SELECT * FROM big WHERE kode LIKE ?", {Value::chars("K01234")}, 2, 2},
        {"SELECT * FROM big WHERE kode LIKE 'K0123_'", {}, 20, 20},
        {"SELECT * FROM big WHERE kode LIKE 'k0123%'", {}, 0, 0},
        {"SELECT * FROM big WHERE kode LIKE '%1234'", {}, 10, n},
        {"SELECT * FROM big WHERE kode NOT LIKE 'K%'", {}, 0, n},
        {"SELECT a.kode FROM big a JOIN big b ON b.kode = a.kode WHERE a.antall = 5", {}, 200, 300},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.sql);
        // rowsRead() accumulates over the connection, so each case measures the difference.
        const uint64_t before = c.rowsRead();
        Query q = c.prepare(k.sql);
        for (size_t i = 0; i < k.params.size(); ++i) q.bind(int(i), k.params[i]);
        uint64_t count = 0;
        while (q.next()) ++count;
        EXPECT_EQ(count, k.rows);
        EXPECT_LE(c.rowsRead() - before, k.maxRead);
    }
    // without a usable tag the whole table is read
    const uint64_t before = c.rowsRead();
    // There are 14286 multiples of 7 from 0 to 99999, which is n / 7 + 1; DATO has no tag, so all
    // n records are read.
    EXPECT_EQ(rows(c, "SELECT COUNT(*) FROM big WHERE dato = {}"), Rows{std::to_string(n / 7 + 1)});
    EXPECT_EQ(c.rowsRead() - before, n);
}

// The reference tables another engine wrote: read and sought through their own tags.
TEST(ProviderFixtures, ReadsTheReferenceTablesAndSeeksOnTheirTags)
{
    // ZV_FIXTURES_DIR is a build definition; without the reference tables the test is skipped.
    const std::string dir = std::string(ZV_FIXTURES_DIR) + "/xbase";
    if (!fs::exists(dir + "/vfp1k.dbf")) GTEST_SKIP() << "no reference tables";
    Connection c = Connection::openFolder(dir);
    struct Case {
        const char* sql;
        const char* result;
        uint64_t maxRead;
    };
    // The first case shows the table holds 1000 records, so a maxRead of 1000 allows a full read,
    // while a smaller bound, such as 184, 27, 1 or 50, requires the count to come without reading
    // other records.
    const Case cases[] = {
        {"SELECT SUM(antall), COUNT(DISTINCT kode), COUNT(*) FROM vfp1k", "43899326|1000|1000", 1000},
        {"SELECT SUM(antall) FROM fox2_1k", "43899326", 1000},
        {"SELECT COUNT(*) FROM vfp1k WHERE t = 'A'", "184", 184},
        {"SELECT COUNT(*) FROM vfp1k WHERE t = 'D' AND kode LIKE 'Å%'", "9", 1000},
        {"SELECT COUNT(*) FROM vfp1k WHERE t = 'E' AND kode LIKE 'Æ%'", "1", 1000},
        {"SELECT COUNT(*) FROM vfp1k WHERE t = 'E' AND UPPER(tekst) LIKE 'ÆRFUGL%'", "12", 1000},
        {"SELECT COUNT(*) FROM vfp1k WHERE dato BETWEEN {^2011-01-01} AND {^2011-12-31}", "27", 27},
        {"SELECT COUNT(*) FROM vfp1k WHERE YEAR(dato) = 1990", "24", 1000},
        {"SELECT COUNT(*) FROM vfp1k WHERE dato = {^2011-06-03} AND kode LIKE 'AN%'", "1", 1},
        {"SELECT COUNT(*) FROM vfp1k WHERE dato = {}", "50", 50},
        {"SELECT COUNT(*) FROM vfp1k WHERE kode LIKE 'AN%'", "4", 1000},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.sql);
        const uint64_t before = c.rowsRead();
        Query q = c.prepare(k.sql);
        const Rows r = rows(q);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0], k.result);
        EXPECT_LE(c.rowsRead() - before, k.maxRead);
    }
}

TEST(ProviderStatements, EveryStatementPreparesOverTheTablesAndTheHistoryReadsThem)
{
    Folder folder;
    folder.container();
    // Each table of test::kTables is written with its history rows, and the container comes first
    // so Connection::open can find it.
    for (const auto& t : test::kTables) folder.table(t.name, t.fields, test::historyRows(t.name, t.fields));
    Connection c = Connection::open(connectionString(folder.path()));
    for (const auto& s : test::programStatements()) {
        SCOPED_TRACE(s.from);
        try {
            // A failing statement is recorded without ending the loop, so every failure is
            // reported.
            Query q = c.prepare(s.sql);
            EXPECT_FALSE(q.columns().empty());
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
    for (const auto& h : test::historyCases()) {
        SCOPED_TRACE(h.what);
        // The history statement is wrapped and sorted by its columns 1 and 3, so the comparison
        // does not depend on the order it produces.
        const std::string sql = "SELECT * FROM (" + test::historySql(h.choice, "A00001", "V000001") + ") h ORDER BY 1, 3";
        EXPECT_EQ(rows(c, sql), h.rows);
    }
}

TEST_F(Provider, ADamagedTableGivesAClearErrorAndNothingElseFails)
{
    // A header that claims more records than the file holds, and one that is no table at all.
    folder.table("BROKEN", "KODE,C,6,0", {{"A"}, {"B"}});
    const std::string broken = (fs::path(folder.path()) / "BROKEN.DBF").string();
    // Cutting 5 bytes leaves a header that still counts two records whose bytes are not all there.
    fs::resize_file(broken, fs::file_size(broken) - 5);
    {
        // The stream is closed at the end of the block, so the file is complete before the
        // connection opens.
        std::ofstream junk((fs::path(folder.path()) / "JUNK.DBF").string(), std::ios::binary);
        junk << "this is no table";
    }
    Connection c = Connection::open(connectionString(folder.path()));
    for (const char* sql : {"SELECT kode FROM broken", "SELECT * FROM junk"}) {
        SCOPED_TRACE(sql);
        try {
            // The error may come at prepare or while stepping; both are inside the try.
            Query q = c.prepare(sql);
            while (q.next()) {}
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_FALSE(std::string(e.what()).empty());
        }
    }
    // The damaged tables do not affect statements on the other tables.
    EXPECT_EQ(rows(c, "SELECT COUNT(*) FROM nmkadr"), Rows{"3"});
}

TEST_F(Provider, ATableRenewedWhileConnectedIsReadAgainNeverWithItsOldLayout)
{
    Connection c = Connection::open(connectionString(folder.path()));
    EXPECT_EQ(rows(c, "SELECT navn FROM nmkadr WHERE rekv = 'A00001'"), Rows{"Bodø kommune"});
    // the table is made again with another layout (a field added in front)
    for (const char* ext : {"NMKADR.DBF", "NMKADR.CDX"}) fs::remove(fs::path(folder.path()) / ext);
    folder.table("NMKADR", "NR,N,3,0,REKV,C,6,0,NAVN,C,40,0", {{"1", "A00001", "Bodø rådhus"}});
    Query old = c.prepare("SELECT navn FROM nmkadr");
    // This statement must fail with an Error, while the next one, naming the new NR field, reads
    // the new layout.
    EXPECT_THROW(rows(old), Error);
    EXPECT_EQ(rows(c, "SELECT navn, nr FROM nmkadr WHERE rekv = 'A00001'"), Rows{"Bodø rådhus|1"});
}

// A prepared lookup run again and again (as a report's correlated lookups
// and a lookup field do) keeps its table open between runs instead of
// opening it for each: each run still answers what the table holds now
// (another station's new record, changed key, deletion), and the table is
// let go once the last statement of the connection goes.
TEST_F(Provider, ALookupRunAgainSeesEveryChangeAndTheTableIsLetGoWithItsLastStatement)
{
    Connection c = Connection::open(connectionString(folder.path()));
    const std::string dbf = (fs::path(folder.path()) / "NMKADR.DBF").string();
    {
        Query q = c.prepare("SELECT navn FROM nmkadr WHERE rekv = ?");
        const auto lookup = [&](const char* rekv) {
            q.bind(0, Value::chars(rekv));
            return rows(q);
        };
        EXPECT_EQ(lookup("A00002"), Rows{"Ålesund bakeri"});
        // While q lives, the table stays open, so an exclusive open elsewhere fails.
        EXPECT_THROW(xb::Table::open(dbf, xb::OpenMode::Exclusive), xb::Error) << "held between runs";
        {
            // The station's cursor lives only in this block and is closed before the lookups run
            // again.
            auto station = xb::Cursor::open(dbf);
            xb::Record rec = station->table().blank();
            // Field 0 is REKV and field 2 is NAVN; the new record becomes record 4.
            station->table().setValue(rec, 0, xb::Value::chars("A00004"));
            station->table().setValue(rec, 2, xb::Value::chars("Ny virksomhet"));
            station->append(rec);
            // Seeks through the REKV tag, then renames A00001 to A00009 and deletes record 3,
            // A00003.
            station->setOrder("NMKADR");
            ASSERT_TRUE(station->seek(xb::Value::chars("A00001")));
            xb::Record first = station->record();
            station->table().setValue(first, 0, xb::Value::chars("A00009"));
            station->write(first);
            station->setDeleted(3, true);
        }
        const struct {
            const char* rekv;
            Rows expected;
        } cases[] = {{"A00004", {"Ny virksomhet"}}, {"A00001", {}}, {"A00009", {"Bodø kommune"}}, {"A00003", {}},
                     {"A00002", {"Ålesund bakeri"}}};
        for (const auto& k : cases) EXPECT_EQ(lookup(k.rekv), k.expected) << k.rekv;
        Query other = c.prepare("SELECT COUNT(*) FROM nmkadr");
        // The four records less the deleted one.
        EXPECT_EQ(rows(other), Rows{"3"});
    }
    // Both queries are gone at the end of the block, so the table can be opened exclusively again.
    EXPECT_NO_THROW(xb::Table::open(dbf, xb::OpenMode::Exclusive)) << "let go with the last statement";
}

TEST_F(Provider, UpIsTheEnginesUserFunction)
{
    Connection c = Connection::open(connectionString(folder.path()));
    // UserFunctions::instance() is shared process-wide, so any UP left by another test is removed
    // first and the call must fail.
    xb::UserFunctions::instance().remove("UP");
    EXPECT_THROW(rows(c, "SELECT UP(navn) FROM nmkadr"), Error);
    // a stand-in for the office's folding: code-page bytes in, bytes out
    xb::UserFunctions::instance().add("UP", [](const std::vector<xb::Value>& args, xb::CodePage) {
        std::string s = args.at(0).str;
        for (auto& ch : s) {
            if (ch >= 'a' && ch <= 'z') ch = char(ch - 32);
            if (uint8_t(ch) == 0x9B) ch = char(0x9D);   // ø -> Ø
        }
        // The angle brackets show that the blanks reach the function: NAVN is 30 wide and "Bodø
        // kommune" is 12 characters, leaving 18 blanks.
        return xb::Value::chars("<" + s + ">");
    });
    // the field's blanks go in with it, as in an index key
    EXPECT_EQ(rows(c, "SELECT UP(navn) FROM nmkadr WHERE rekv = 'A00001'"),
              Rows{"<BODØ KOMMUNE" + std::string(18, ' ') + ">"});
    EXPECT_EQ(rows(c, "SELECT rekv FROM nmkadr WHERE UP(navn) LIKE '<BODØ%'"), Rows{"A00001"});
    // Removed again so no later test sees it.
    xb::UserFunctions::instance().remove("UP");
}

TEST_F(Provider, TheToolPrintsTabSeparatedRows)
{
    std::ostringstream out, err;
    EXPECT_EQ(runSqlTool(folder.path(), "SELECT kode, antall, belop, dato, aktiv, merknad FROM nmk50 WHERE t = 'E' ORDER BY 1",
                         out, err),
              0);
    // The header has the lowercase names and the fields are separated by tabs. BELOP prints with
    // its 2 decimals (0.00), an empty date prints as nothing, and logicals print as T or F.
    EXPECT_EQ(out.str(), "kode\tantall\tbelop\tdato\taktiv\tmerknad\n"
                         "KIM22\t12\t0.00\t\tF\t\n"
                         "PH\t7\t12.50\t2005-03-01\tT\tMåles i felt\n");
    std::ostringstream out2, err2;
    // A failing statement gives exit code 1, and its message, naming the unknown field, goes to
    // err.
    EXPECT_EQ(runSqlTool(folder.path(), "SELECT nope FROM nmk50", out2, err2), 1);
    EXPECT_NE(err2.str().find("ukjent felt nope"), std::string::npos);
}

// The error a statement ends in, or "" when it ran to its end.
std::string failureOf(Connection& c, const std::string& sql)
{
    // Only Error is caught; any other exception propagates to the test.
    try {
        Query q = c.prepare(sql);
        while (q.next()) {}
        return {};
    } catch (const Error& e) {
        return e.what();
    }
}

TEST_F(Provider, FunctionsRefuseValuesLongerThanATextCanBe)
{
    Connection c = Connection::open(connectionString(folder.path()));
    const struct {
        const char* sql;
        const char* words;
    } cases[] = {
        {"SELECT REPLICATE('ab', 2000000000) FROM nmkadr", "REPLICATE(): 4000000000 tegn"},
        {"SELECT SPACE(2000000000) FROM nmkadr", "SPACE(): 2000000000 tegn"},
        {"SELECT PADL(navn, 2000000000) FROM nmkadr", "PADL(): 2000000000 tegn"},
        {"SELECT PADR(navn, 70000, '*') FROM nmkadr", "PADR(): 70000 tegn"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.sql);
        EXPECT_NE(failureOf(c, k.sql).find(k.words), std::string::npos) << failureOf(c, k.sql);
    }
    // up to the limit they work
    EXPECT_EQ(rows(c, "SELECT LEN(SPACE(65535)), LEN(REPLICATE('ab', 32767)) FROM nmkadr WHERE rekv = 'A00001'"),
              Rows{"65535|65534"});
}

TEST_F(Provider, RoundGivesTheDigitsOfTheNumberAndRefusesMorePlacesThanADoubleHolds)
{
    Connection c = Connection::open(connectionString(folder.path()));
    // 2.675 is stored as a double slightly below 2.675, yet it must round to 2.68, and -2.5 rounds
    // away from zero to -3.
    EXPECT_EQ(rows(c, "SELECT ROUND(belop, 15), ROUND(99999, 15), ROUND(2.675, 2), ROUND(-2.5, 0) FROM nmk50 "
                      "WHERE kode = 'P1'"),
              Rows{"-3.25|99999|2.68|-3"});
    for (const char* sql : {"SELECT ROUND(99999, 16) FROM nmk50", "SELECT ROUND(belop, 2000000000) FROM nmk50",
                            "SELECT ROUND(belop, antall + 20) FROM nmk50 WHERE kode = 'P1'"}) {
        SCOPED_TRACE(sql);
        EXPECT_NE(failureOf(c, sql).find("ROUND() tar høyst 15 desimaler"), std::string::npos) << failureOf(c, sql);
    }
}

// A statement that would run for hours: 3^16 rows of a join.
std::string endlessJoin()
{
    // Sixteen copies of the three-record table, counted without returning a row until the count is
    // done.
    std::string sql = "SELECT COUNT(*) FROM nmkadr t0";
    for (int i = 1; i < 16; ++i) sql += ", nmkadr t" + std::to_string(i);
    return sql;
}

TEST_F(Provider, ALongStatementStopsAtItsTimeLimitOrWhenCancelledAndTheConnectionGoesOn)
{
    ConnectionOptions options;
    options.timeLimit = std::chrono::milliseconds(200);
    {
        Connection c = Connection::open(connectionString(folder.path()), options);
        // The 200 ms limit appears in the message as 0,2 seconds.
        EXPECT_EQ(failureOf(c, endlessJoin()), "Spørringen tok mer enn 0,2 sekunder og ble stoppet.");
        // The connection keeps working after the stop.
        EXPECT_EQ(rows(c, "SELECT COUNT(*) FROM nmkadr"), Rows{"3"});
    }
    options.timeLimit = std::chrono::milliseconds(0);
    {
        // the watch sees the time go by and stops the statement
        Connection c = Connection::open(connectionString(folder.path()), options);
        std::vector<std::chrono::milliseconds> seen;
        c.setWatch([&](std::chrono::milliseconds elapsed) {
            seen.push_back(elapsed);
            // Returns false on the third call, which stops the statement.
            return seen.size() < 3;
        });
        EXPECT_EQ(failureOf(c, endlessJoin()), "Spørringen ble avbrutt.");
        ASSERT_EQ(seen.size(), 3u);
        // The first call comes only after at least 100 ms of the run.
        EXPECT_GE(seen[0].count(), 100);
        EXPECT_GT(seen[2], seen[1]);
        c.setWatch({});
        EXPECT_EQ(rows(c, "SELECT COUNT(*) FROM nmkadr"), Rows{"3"});
    }
    {
        // another thread stops it; a cancel before a run does not stop the next one
        Connection c = Connection::open(connectionString(folder.path()), options);
        // An interrupt before a run does not stop the statement that follows.
        c.interrupt();
        EXPECT_EQ(rows(c, "SELECT COUNT(*) FROM nmkadr"), Rows{"3"});
        std::thread canceller([&] {
            // The interrupt arrives while the join is running.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            c.interrupt();
        });
        EXPECT_EQ(failureOf(c, endlessJoin()), "Spørringen ble avbrutt.");
        canceller.join();
        EXPECT_EQ(rows(c, "SELECT COUNT(*) FROM nmkadr"), Rows{"3"});
    }
}

// The same join with its rows returned: each step is short, the run is not.
std::string endlessRows()
{
    // Returns each combination as a row, so every step of the Query is short.
    std::string sql = "SELECT t0.rekv, t1.navn FROM nmkadr t0";
    for (int i = 1; i < 16; ++i) sql += ", nmkadr t" + std::to_string(i);
    return sql;
}

// The limit, the watch and a cancel hold while rows are returned too, and
// the time the caller takes over each row counts.
TEST_F(Provider, AStatementThatReturnsRowsStopsAtItsTimeLimitOrWhenCancelled)
{
    ConnectionOptions options;
    options.timeLimit = std::chrono::milliseconds(200);
    {
        Connection c = Connection::open(connectionString(folder.path()), options);
        EXPECT_EQ(failureOf(c, endlessRows()), "Spørringen tok mer enn 0,2 sekunder og ble stoppet.");
        // a slow reader: two rows, and the limit is reached between them
        Query q = c.prepare("SELECT rekv FROM nmkadr ORDER BY rekv");
        ASSERT_TRUE(q.next());
        // The caller's 250 ms between two rows passes the 200 ms limit, so the next step throws.
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        EXPECT_THROW(q.next(), Error);
        EXPECT_EQ(rows(c, "SELECT COUNT(*) FROM nmkadr"), Rows{"3"});
    }
    options.timeLimit = std::chrono::milliseconds(0);
    {
        Connection c = Connection::open(connectionString(folder.path()), options);
        int asked = 0;
        // Counts the calls, and the third one returns false.
        c.setWatch([&](std::chrono::milliseconds) { return ++asked < 3; });
        EXPECT_EQ(failureOf(c, endlessRows()), "Spørringen ble avbrutt.");
        EXPECT_EQ(asked, 3);
        c.setWatch({});
        std::thread canceller([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            c.interrupt();
        });
        EXPECT_EQ(failureOf(c, endlessRows()), "Spørringen ble avbrutt.");
        canceller.join();
        EXPECT_EQ(rows(c, "SELECT COUNT(*) FROM nmkadr"), Rows{"3"});
    }
}

TEST_F(Provider, AConfinedConnectionReadsNoTableMemoOrIndexThatLinksOutOfItsFolder)
{
    Folder elsewhere;
    // UTE lives in another folder and is reached from the home folder only through a symbolic
    // link.
    elsewhere.table("UTE", "KODE,C,6,0", {{"HEMMEL"}}, {}, {});
    const fs::path home(folder.path());
    fs::create_symlink(fs::path(elsewhere.path()) / "UTE.DBF", home / "UTE.DBF");
    // A table of the folder whose index lies elsewhere.
    fs::copy_file(home / "NMKADR.DBF", home / "KOPI.DBF");
    fs::copy_file(home / "NMKADR.CDX", fs::path(elsewhere.path()) / "KOPI.CDX");
    fs::create_symlink(fs::path(elsewhere.path()) / "KOPI.CDX", home / "KOPI.CDX");
    ConnectionOptions confined;
    confined.confined = true;
    Connection c = Connection::openFolder(folder.path(), confined);
    EXPECT_EQ(rows(c, "SELECT COUNT(*) FROM nmkadr"), Rows{"3"});
    // The third statement reaches the linked table only through a subquery, and it must be refused
    // too.
    for (const char* sql : {"SELECT * FROM ute", "SELECT * FROM kopi", "SELECT kode FROM nmk50 WHERE kode IN (SELECT kode FROM ute)"}) {
        SCOPED_TRACE(sql);
        try {
            rows(c, sql);
            ADD_FAILURE() << "read";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("ligger utenfor databasen og kan ikke leses"), std::string::npos)
                << e.what();
        }
    }
    // Not confined, the links are followed as the station's own folder allows.
    Connection open = Connection::openFolder(folder.path());
    EXPECT_EQ(rows(open, "SELECT * FROM ute"), Rows{"HEMMEL"});
}

// A server that runs the statements of the folder "SERVED" as a local
// connection over `folder` would, and counts them.
class FakeServer : public StatementServer {
public:
    explicit FakeServer(std::string folder) : folder_(std::move(folder)) {}
    // Counts each run and keeps a copy of it in last for the test to inspect. It asks keepGoing
    // once before starting, then opens a fresh local connection, binding by position before
    // binding by name. A describe-only run returns just the columns and parameters; otherwise the
    // values of each row follow one another in column order.
    ServedResult run(const ServedRun& run, const std::function<bool()>& keepGoing) override
    {
        ++runs;
        last = run;
        if (!keepGoing()) throw Error("Spørringen ble avbrutt.");
        Connection c = Connection::openFolder(folder_);
        Query q = c.prepare(run.statement);
        for (const auto& [i, v] : run.byIndex) q.bind(i, v);
        for (const auto& [n, v] : run.byName) q.bind(n, v);
        ServedResult out;
        out.columns = q.columns();
        out.parameters = q.parameters();
        if (run.describeOnly) return out;
        while (q.next())
            for (size_t i = 0; i < out.columns.size(); ++i) out.values.push_back(q.value(int(i)));
        out.rowsRead = c.rowsRead();
        return out;
    }
    // Public so the test can read them after each call.
    int runs = 0;
    ServedRun last;

private:
    std::string folder_;
};

TEST_F(Provider, AServedFolderRunsItsStatementsOnItsServerWithTheValuesAndSettingsOfTheCaller)
{
    auto server = std::make_shared<FakeServer>(folder.path());
    // Only the folder "SERVED" is given to the fake server; any other name gives nullptr.
    setServedFolders([&](const std::string& f) -> std::shared_ptr<StatementServer> {
        return f == "SERVED" ? server : nullptr;
    });
    ConnectionOptions options;
    options.today = 2460000;
    options.timeLimit = std::chrono::milliseconds(5000);
    Connection c = Connection::open("Provider=VFPOLEDB.1;Data Source=SERVED\\zor.dbc;Deleted=False", options);
    EXPECT_TRUE(c.served());
    Query q = c.prepare("SELECT kode, tekst, dato FROM nmk50 WHERE t = ?t AND antall >= ? ORDER BY kode");
    // Preparing alone makes one describe-only run.
    EXPECT_EQ(server->runs, 1);
    EXPECT_TRUE(server->last.describeOnly);
    ASSERT_EQ(q.columns().size(), 3u);
    EXPECT_EQ(q.columns()[1].width, 30);
    // Position 5 and an unknown name are both refused, as the statement has only "?t" and one
    // positional parameter.
    EXPECT_THROW(q.bind(5, Value::num(1)), Error);
    EXPECT_THROW(q.bind("finnesikke", Value::num(1)), Error);
    q.bind("t", Value::chars("E"));
    // Position 1 is the second parameter; among the T = 'E' records only KIM22 has ANTALL of at
    // least 10, since PH has 7.
    q.bind(1, Value::num(10));
    EXPECT_EQ(rows(q), Rows{"KIM22|Kimtall 22|{}"});
    EXPECT_EQ(server->runs, 2);
    EXPECT_FALSE(server->last.describeOnly);
    // Deleted=False in the connection string reaches the server as hideDeleted being false.
    EXPECT_FALSE(server->last.hideDeleted);
    EXPECT_EQ(server->last.today, 2460000);
    EXPECT_EQ(server->last.timeLimit, std::chrono::milliseconds(5000));
    // The same statement is read once a connection; a run again runs again.
    Query again = c.prepare("SELECT kode, tekst, dato FROM nmk50 WHERE t = ?t AND antall >= ? ORDER BY kode");
    // The same text prepared again causes no further describe run.
    EXPECT_EQ(server->runs, 2);
    // A cancel stops the run.
    c.setWatch([](std::chrono::milliseconds) { return false; });
    again.bind(0, Value::chars("L"));
    again.bind(1, Value::num(0));
    EXPECT_THROW(again.next(), Error);
    // Another folder is this machine's own.
    EXPECT_FALSE(Connection::openFolder(folder.path()).served());
    // The served-folder mapping is set process-wide, so it is cleared for the tests that follow.
    setServedFolders({});
}

} // namespace
} // namespace zv::sql
