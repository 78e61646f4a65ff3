/*
 * Tests that the program's SQL statements can be prepared and give the expected columns and rows
 * against a NativeDb. Each test first creates every table of kTables with its fields. The first
 * two tests check the statements on empty tables: each statement of programStatements must prepare
 * and report columns, and the history select must report four named columns whatever HistoryChoice
 * it is built from. The last two tests fill the tables and compare the rows that the history and
 * deadlines selects return.
 */
#include "Dictionary.h"
#include "NativeDb.h"
#include "Statements.h"

#include <gtest/gtest.h>

namespace zv::sql {
namespace {

using namespace test;

// Every statement the system sends is read and prepared against tables of
// the right columns.
TEST(Statements, EveryStatementOfTheSystemIsReadAndPrepared)
{
    NativeDb db;
    // The tables have fields but no rows, so only the names of tables and columns that a statement
    // uses are checked.
    for (const auto& t : kTables) db.table(t.name, t.fields);
    for (const auto& s : programStatements()) {
        SCOPED_TRACE(s.from);
        // A statement that throws is reported with its SQL, and the loop goes on to the next one,
        // so one run lists every failing statement.
        try {
            Rewritten r;
            // The handle is finalized at once; the test only uses whether preparing throws and the
            // columns written into r.
            sqlite3_finalize(db.prepare(s.sql, &r));
            // A statement that prepares but reports no result columns also counts as a failure.
            EXPECT_FALSE(r.columns.empty());
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what() << "\n" << s.sql;
        }
    }
}

TEST(Statements, HistoryColumnsAreNamedByTheFirstSelectAndWideEnoughForEveryKey)
{
    NativeDb db;
    for (const auto& t : kTables) db.table(t.name, t.fields);
    struct Case {
        HistoryChoice choice;
        int idWidth;   // the widest label + key of the selects present
    };
    // archiveOnly clears mhv and lab, and noRights clears arkiv as well, so the three cases build
    // the union from fewer and fewer selects.
    HistoryChoice archiveOnly;
    archiveOnly.mhv = archiveOnly.lab = false;
    HistoryChoice noRights;
    noRights.mhv = noRights.arkiv = noRights.lab = false;
    const Case cases[] = {
        {HistoryChoice{}, 27},   // "Tilsyn             -" + TSNID, "Kontakt     -" + REKV+NR+STATUS+SAKSBEH
        {archiveOnly, 27},       // "BedrArkiv          -" + AAR + JRNLNR
        {noRights, 27},
    };
    for (const auto& c : cases) {
        Rewritten r = db.rewrite(historySql(c.choice, "A00001", "V000001"));
        // The column count, the names and the id width are the same in every case, whichever
        // selects the choice leaves in the union.
        ASSERT_EQ(r.columns.size(), 4u);
        EXPECT_EQ(r.columns[0].name, "dato");
        EXPECT_EQ(r.columns[0].type, ColumnType::Date);
        EXPECT_EQ(r.columns[1].name, "saksbeh");
        EXPECT_EQ(r.columns[2].name, "id");
        EXPECT_EQ(r.columns[2].width, c.idWidth);
        EXPECT_EQ(r.columns[3].name, "gjelder");
    }
}

// The history of one addressee over a small data folder: its rows by right.
TEST(History, RowsFollowTheRightsAndKeepEveryKeyWhole)
{
    NativeDb db;
    // Unlike the first two tests, each table here is filled with the rows that historyRows gives
    // for it.
    for (const auto& t : kTables) db.table(t.name, t.fields, historyRows(t.name, t.fields));
    for (const auto& c : historyCases()) {
        SCOPED_TRACE(c.what);
        // The outer select orders the rows by columns 1 and 3, so the comparison does not depend
        // on the order in which the union returns them.
        const std::string sql = "SELECT * FROM (" + historySql(c.choice, "A00001", "V000001") + ") h ORDER BY 1, 3";
        EXPECT_EQ(db.rows(sql), c.rows);
    }
}

// Open deadlines: an order's FRIST, else its FRISTFHV, while it has no result
// date; a card's SENEST while it is not finished and not of status B.
TEST(Deadlines, ListsWhatIsOpenNewestFirst)
{
    NativeDb db;
    using V = std::vector<std::pair<std::string, std::string>>;
    for (const auto& t : kTables) {
        const std::string n = t.name;
        std::vector<V> rows;
        // Rows are given as name-value pairs. Any table not named in this chain gets no rows.
        if (n == "NMKMHP")
            rows = {V{{"PLGID", "P1"}, {"TSNID", "T1"}, {"GJELDER", "Frist satt"}, {"FRIST", "2005-05-01"},
                      {"FRISTFHV", "2005-04-01"}},
                    V{{"PLGID", "P2"}, {"TSNID", "T1"}, {"GJELDER", "Bare uttalelse"}, {"FRISTFHV", "2005-04-15"}},
                    V{{"PLGID", "P3"}, {"TSNID", "T1"}, {"GJELDER", "Utbedret"}, {"FRIST", "2005-06-01"},
                      {"RESDATO", "2005-05-20"}},
                    V{{"PLGID", "P4"}, {"TSNID", "T1"}, {"GJELDER", "Ingen frist"}}};
        else if (n == "NMKMHT")
            rows = {V{{"TSNID", "T1"}, {"VIRID", "V1"}, {"TSNDATO", "2005-03-01"}, {"SAKSBEH", "ABC"}}};
        else if (n == "NMKADR")
            rows = {V{{"REKV", "A00001"}, {"VIRID", "V1"}, {"NAVN", "Bodø kommune"}}};
        else if (n == "NMK01")
            rows = {V{{"AAR", "05"}, {"JRNLNR", "00012"}, {"REKV", "A00001"}, {"OVERSKRIFT", "Svar ventes"}, {"STATUS", "U"},
                      {"SAKSBEH", "ABC"}, {"SENEST", "2005-07-01"}, {"REGDATO", "2005-02-01"}},
                    V{{"AAR", "99"}, {"JRNLNR", "00345"}, {"REKV", "A00001"}, {"OVERSKRIFT", "Besvart"}, {"STATUS", "B"},
                      {"SENEST", "1999-07-01"}},
                    V{{"AAR", "05"}, {"JRNLNR", "00013"}, {"REKV", "A00001"}, {"OVERSKRIFT", "Ferdig"}, {"STATUS", "U"},
                      {"SENEST", "2005-07-02"}, {"FERDIG", "2005-06-30"}},
                    V{{"AAR", "05"}, {"JRNLNR", "00014"}, {"REKV", "A00002"}, {"OVERSKRIFT", "Uten adressat"}, {"STATUS", "U"},
                      {"SENEST", "2005-01-01"}}};
        std::vector<std::vector<std::string>> data;
        // namedRow builds each pair list into a row against the table's own fields.
        for (const auto& r : rows) data.push_back(namedRow(t.fields, r));
        db.table(n, t.fields, data);
    }
    // P1 has a FRIST, so its FRISTFHV is ignored, while P2 falls back to its FRISTFHV. P3 has a
    // RESDATO and P4 has no deadline, so both are dropped. Card 00345 is of status B and card
    // 00013 is FERDIG, so both are dropped. Card 00014's REKV A00002 has no NMKADR row, so its
    // name shows NULL. The rows run by deadline, newest first, from 2005-07-01 down to 2005-01-01.
    const std::vector<std::string> expected = {
        "Arkiv|2005-02-01|ABC|A00001|Bodø kommune|Svar ventes|2005-07-01||200500012",
        "Tilsyn|2005-03-01|ABC|A00001|Bodø kommune|Frist satt|2005-05-01||T1",
        "Tilsyn|2005-03-01|ABC|A00001|Bodø kommune|Bare uttalelse|2005-04-15||T1",
        "Arkiv|||A00002|NULL|Uten adressat|2005-01-01||200500014",
    };
    EXPECT_EQ(db.rows(deadlinesSql()), expected);
}

} // namespace
} // namespace zv::sql
