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
class History : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const auto& t : kTables) {
            const std::string n = t.name;
            if (n == "NMKMHT") {
                db.table(n, t.fields, {{"T000001", "V000001", "2005-04-01", "A", "Kjøkken", "", "ABC"},
                                       {"T000002", "V000002", "2005-04-02", "A", "Annet", "", "XYZ"}});
            } else if (n == "NMKMHP") {
                db.table(n, t.fields, {{"P000001", "T000001", "Rengjøring av benk", "", "2005-04-03"}});
            } else if (n == "NMKSAK") {
                db.table(n, t.fields, {{"2005", "00007", "2005-01-15", "Skjenkebevilling Bodø", "", "", "", "", "", "ABC"}});
                sqlite3_exec(db.db(), "UPDATE nmksak SET virid = 'V000001'", nullptr, nullptr, nullptr);
            } else if (n == "NMK01") {
                db.table(n, t.fields, {{"05", "00012", "I", "A00001", "2005-02-01", "Søknad", "", "", "", "", "ABC"},
                                       {"06", "00002", "U", "A00002", "2006-03-01", "Svar til bedrift", "", "", "A00001", "",
                                        "XYZ"}});
            } else if (n == "NMK10") {
                db.table(n, t.fields, {{"A00001", "0001", "2005-05-05", "", "T", "Telefon om lukt", "U", "", "ABC"}});
            } else if (n == "NMK24") {
                db.table(n, t.fields, {{"L000001", "V000001", "", "", "", "", "", "", "05", "0012", "", "2005-06-06"}});
            } else if (n == "NMKJR") {
                db.table(n, t.fields, {{"05", "0012", "A00001", "", "", "2005-07-07", "", "ABC", "", "", "", "", "P1"},
                                       {"99", "0345", "A00001", "", "", "1999-01-02", "", "XYZ", "", "", "", "", ""}});
            } else if (n == "NMK50") {
                db.table(n, t.fields, {{"L", "P1", "", "Drikkevannsprosjekt"}, {"E", "P1", "", "Feil kode"}});
            } else {
                db.table(n, t.fields);
            }
        }
    }
    NativeDb db;
};

TEST_F(History, RowsFollowTheRightsAndKeepEveryKeyWhole)
{
    struct Case {
        const char* what;
        HistoryChoice choice;
        std::vector<std::string> rows;   // ordered by date, then id
    };
    HistoryChoice archiveOnly;
    archiveOnly.mhv = archiveOnly.lab = false;
    HistoryChoice noRights;
    noRights.mhv = noRights.arkiv = noRights.lab = false;
    const Case cases[] = {
        {"every right", HistoryChoice{},
         {"1999-01-02|XYZ|Labserie      -19990345|NULL",
          "2005-01-15|ABC|Sak           -200500007|Skjenkebevilling Bodø",
          "2005-02-01|ABC|Arkiv          -0500012|Søknad",
          "2005-04-01|ABC|Tilsyn             -T000001|A Kjøkken",
          "2005-04-03|ABC|V/Pålegg       -T000001|Rengjøring av benk",
          "2005-05-05|ABC|Kontakt     -A000010001UABC|Telefon om lukt",
          "2005-06-06||Lab           -L000001|",
          "2005-07-07|ABC|Labserie      -20050012|Drikkevannsprosjekt",
          "2006-03-01|XYZ|BedrArkiv          -0600002|Svar til bedrift"}},
        {"archive only", archiveOnly,
         {"2005-01-15|ABC|Sak           -200500007|Skjenkebevilling Bodø",
          "2005-02-01|ABC|Arkiv          -0500012|Søknad",
          "2005-05-05|ABC|Kontakt     -A000010001UABC|Telefon om lukt",
          "2006-03-01|XYZ|BedrArkiv          -0600002|Svar til bedrift"}},
        {"no area rights", noRights, {"2005-05-05|ABC|Kontakt     -A000010001UABC|Telefon om lukt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string sql = "SELECT * FROM (" + historySql(c.choice, "A00001", "V000001") + ") h ORDER BY 1, 3";
        EXPECT_EQ(db.rows(sql), c.rows);
    }
}

} // namespace
} // namespace zv::sql
