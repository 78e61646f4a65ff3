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
    for (const auto& t : kTables) db.table(t.name, t.fields);
    for (const auto& s : programStatements()) {
        SCOPED_TRACE(s.from);
        try {
            Rewritten r;
            sqlite3_finalize(db.prepare(s.sql, &r));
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
    for (const auto& t : kTables) db.table(t.name, t.fields, historyRows(t.name, t.fields));
    for (const auto& c : historyCases()) {
        SCOPED_TRACE(c.what);
        const std::string sql = "SELECT * FROM (" + historySql(c.choice, "A00001", "V000001") + ") h ORDER BY 1, 3";
        EXPECT_EQ(db.rows(sql), c.rows);
    }
}

} // namespace
} // namespace zv::sql
