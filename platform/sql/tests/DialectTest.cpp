/*
 * Runs statements in the office's SQL dialect against tables built through NativeDb and compares
 * what comes back. SetUp fills three tables. Most tests pass lists of statements through check,
 * which compares each result row as one string of its columns joined by '|'. Other tests ask
 * db.prepare or db.rewrite for result columns, parameter names or errors. The cases pin down
 * comparisons that ignore trailing blanks, text operations that keep field widths, the empty date,
 * code-page order, parameter binding, column typing and the limits on depth and length.
 */
#include "NativeDb.h"

#include "sql/Error.h"
#include "sql/Functions.h"

#include <gtest/gtest.h>

namespace zv::sql {
namespace {

using test::NativeDb;
using Rows = std::vector<std::string>;

// A small data folder's worth of tables, laid out as the module shows them.
class Dialect : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each field is given as NAME,TYPE,WIDTH,DECIMALS, and row values follow field order.
        // Dates are written YYYY-MM-DD, and an empty string gives the empty date. The last row has
        // an all-blank KODE for the empty-comparison cases.
        db.table("NMK50", "T,C,1,0,KODE,C,6,0,TEKST,C,30,0,PLSU,C,40,0,SAKSBEH,C,3,0,ANTALL,N,5,0,DATO,D,8,0",
                 {
                     {"E", "PH", "pH-verdi", "enhet   12345", "ABC", "7", "2005-03-01"},
                     {"E", "KIM22", "Kimtall 22 °C", "cfu/ml  6789", "ABC", "12", "2005-03-31"},
                     {"L", "P1", "Prosjekt Ærfugl", "", "XYZ", "0", ""},
                     {"L", "P2", "blåbær prosjekt", "", "XYZ", "-3", "1999-12-31"},
                     {"*", "KONNAV", "Miljøretta helsevern", "", "", "0", ""},
                     {"*", "KONTOR", "A00001", "", "", "0", ""},
                     {"N", "", "blank kode", "", "", "0", ""},
                 });
        // Names starting with Å, Æ, Ø and with a lower-case letter test MACHINE order, and three
        // rows share postal code 0150 for the grouping cases.
        db.table("NMKADR", "REKV,C,6,0,VIRID,C,7,0,NAVN,C,30,0,POSTNR,C,4,0",
                 {
                     {"A00001", "V000001", "Bodø kommune", "8001"},
                     {"A00002", "V000002", "Ålesund bakeri", "6002"},
                     {"A00003", "V000003", "Zeta AS", "0150"},
                     {"A00004", "V000004", "abc catering", "0150"},
                     {"A00005", "V000005", "Ærlig mat", "0150"},
                     {"A00006", "V000006", "Øya kafé", "7010"},
                 });
        // REKV A00009 has no NMKADR row, so a LEFT JOIN gives NULL for that record.
        db.table("NMK01",
                 "AAR,C,2,0,JRNLNR,C,5,0,REKV,C,6,0,REGDATO,D,8,0,OVERSKRIFT,C,80,0,SAKSBEH,C,3,0,STATUS,C,1,0,"
                 "SENEST,D,8,0,FERDIG,D,8,0",
                 {
                     {"05", "00012", "A00001", "2005-02-01", "Søknad om skjenkebevilling", "ABC", "U", "2005-03-01", ""},
                     {"99", "00345", "A00002", "1999-05-05", "Klage på lukt", "XYZ", "B", "1999-06-01", ""},
                     {"06", "00001", "A00001", "2006-01-10", "Tilsynsrapport", "ABC", "U", "2006-02-01", "2006-01-20"},
                     {"07", "00002", "A00009", "2007-07-07", "Uten adressat", "ABC", "U", "", ""},
                 });
    }

    Rows rows(const std::string& sql, const std::vector<std::string>& params = {}) { return db.rows(sql, params); }

    struct Case {
        const char* sql;
        Rows expected;
    };
    void check(const std::vector<Case>& cases)
    {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.sql);
            // A failing statement is recorded and the loop goes on, so one bad case does not hide
            // the cases after it.
            try {
                EXPECT_EQ(rows(c.sql), c.expected);
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        }
    }

    NativeDb db;
};

TEST_F(Dialect, StringComparisonsIgnoreTrailingBlanks)
{
    // The stored 'PH    ' matches 'PH' and 'PH    ' because = ignores trailing blanks on both
    // sides, but it does not match 'P'. '' matches only the all-blank KODE. == compares stored
    // bytes, so it needs ALLTRIM. #, !=, <>, .NOT., .AND. and .OR. are accepted as operators.
    check({
        {"SELECT kode FROM nmk50 WHERE t = \"E\" ORDER BY kode", {"KIM22", "PH"}},
        {"SELECT kode FROM nmk50 WHERE t = 'E' AND kode = 'PH'", {"PH"}},
        {"SELECT kode FROM nmk50 WHERE kode = 'PH    '", {"PH"}},
        // = compares all of both sides: a shorter right side is no prefix match
        {"SELECT kode FROM nmk50 WHERE kode = 'P'", {}},
        // an empty right side finds only blank values, never every row
        {"SELECT tekst FROM nmk50 WHERE kode = ''", {"blank kode"}},
        {"SELECT tekst FROM nmk50 WHERE kode = \"\" AND t = 'E'", {}},
        // == is exact: the stored blanks count
        {"SELECT kode FROM nmk50 WHERE kode == 'PH'", {}},
        {"SELECT kode FROM nmk50 WHERE ALLTRIM(kode) == 'PH'", {"PH"}},
        {"SELECT kode FROM nmk50 WHERE t = 'E' AND kode # 'PH'", {"KIM22"}},
        {"SELECT kode FROM nmk50 WHERE t = 'E' AND kode != 'PH'", {"KIM22"}},
        {"SELECT kode FROM nmk50 WHERE t = 'E' AND kode <> 'PH'", {"KIM22"}},
        {"SELECT kode FROM nmk50 WHERE t = 'E' AND .NOT. kode = 'PH'", {"KIM22"}},
        {"SELECT kode FROM nmk50 WHERE t = 'E' .AND. (kode = 'PH' .OR. kode = 'XX')", {"PH"}},
        // expressions compare the same way as fields
        {"SELECT kode FROM nmk50 WHERE UPPER(tekst) = 'PH-VERDI'", {"PH"}},
        {"SELECT kode FROM nmk50 WHERE t + kode = 'EPH'", {"PH"}},
    });
}

TEST_F(Dialect, TextOperatorsAndFunctionsKeepFieldWidths)
{
    // RIGHT(kode, 2) of 'PH    ' is two blanks and shows as empty, and LEFT(plsu, 8) is 'enhet   '
    // and shows as 'enhet'. Expected row strings carry no trailing blanks, so cases that must show
    // blanks append '|'. LEN counts the stored width, 6 for KODE. UPPER folds Latin-1 letters but
    // leaves ÿ unchanged.
    check({
        // + joins the fields as stored, so a key made of fields lines up
        {"SELECT kode + t FROM nmk50 WHERE kode = 'PH'", {"PH    E"}},
        {"SELECT 'Kontakt -' + kode + '/' FROM nmk50 WHERE kode = 'PH'", {"Kontakt -PH    /"}},
        {"SELECT LEFT(plsu, 8), SUBSTR(plsu, 9, 5), SUBSTR(plsu, 10), RIGHT(kode, 2) FROM nmk50 WHERE kode = 'PH'",
         {"enhet|12345|2345|"}},
        {"SELECT LEFT(tekst, 3), SUBSTR(tekst, 2, 4) FROM nmk50 WHERE kode = 'P2'", {"blå|låbæ"}},
        {"SELECT ALLTRIM('  a b  ') + '|', TRIM(' a  ') + '|', RTRIM(' a ') + '|', LTRIM('  a ') + '|' FROM nmk50 WHERE kode = 'PH'",
         {"a b|| a|| a||a |"}},
        {"SELECT UPPER(tekst), LOWER(tekst) FROM nmk50 WHERE kode = 'P2'", {"BLÅBÆR PROSJEKT|blåbær prosjekt"}},
        {"SELECT UPPER('æøå éü ÿ') FROM nmk50 WHERE kode = 'PH'", {"ÆØÅ ÉÜ ÿ"}},
        {"SELECT PADL(ALLTRIM(kode), 4, '0'), PADR(ALLTRIM(kode), 4, '*'), PADL(antall, 3) FROM nmk50 WHERE kode = 'PH'",
         {"00PH|PH**|  7"}},
        {"SELECT LEN(kode), LEN(ALLTRIM(tekst)) FROM nmk50 WHERE kode = 'P2'", {"6|15"}},
        {"SELECT AT('bær', tekst) FROM nmk50 WHERE kode = 'P2'", {"4"}},
        {"SELECT SPACE(2) + 'x', REPLICATE('ab', 3) FROM nmk50 WHERE kode = 'PH'", {"  x|ababab"}},
        {"SELECT TRANSFORM(antall), TRANSFORM(dato), TRANSFORM(tekst, '@!'), TRANSFORM(antall / 4), TRANSFORM(2.5 * 3) "
         "FROM nmk50 WHERE kode = 'PH'",
         {"7|03/01/2005|PH-VERDI|1.75|7.5"}},
    });
}

TEST_F(Dialect, ContainsAndLike)
{
    // $ finds nothing with an empty left side. LIKE is case-sensitive and ignores the field's
    // padding, so 'P_' matches 'PH    '. Without ORDER BY, rows come in record order, as the seven
    // rows of t LIKE '%' show.
    check({
        {"SELECT kode FROM nmk50 WHERE 'Ærfugl' $ tekst", {"P1"}},
        {"SELECT kode FROM nmk50 WHERE '' $ tekst", {}},
        // LIKE: % and _, letter case counts, the field's trailing blanks do not
        {"SELECT kode FROM nmk50 WHERE tekst LIKE '%prosjekt'", {"P2"}},
        {"SELECT kode FROM nmk50 WHERE tekst LIKE '%PROSJEKT'", {}},
        {"SELECT kode FROM nmk50 WHERE UPPER(tekst) LIKE \"%BLÅBÆR%\"", {"P2"}},
        {"SELECT kode FROM nmk50 WHERE kode LIKE 'P_'", {"PH", "P1", "P2"}},
        {"SELECT kode FROM nmk50 WHERE kode NOT LIKE 'K%' AND t = 'E'", {"PH"}},
        {"SELECT kode FROM nmk50 WHERE t LIKE '%'", {"PH", "KIM22", "P1", "P2", "KONNAV", "KONTOR", ""}},
        {"SELECT kode FROM nmk50 WHERE tekst LIKE '%!%%' ESCAPE '!'", {}},
        {"SELECT kode FROM nmk50 WHERE plsu LIKE 'enhet%5'", {"PH"}},
        {"SELECT kode FROM nmk50 WHERE plsu LIKE '%e%e%1%3%5'", {"PH"}},
        {"SELECT kode FROM nmk50 WHERE plsu LIKE '%e%e%1%3%6'", {}},
        {"SELECT kode FROM nmk50 WHERE tekst LIKE 'pH!-%' ESCAPE '!'", {"PH"}},
        {"SELECT kode FROM nmk50 WHERE tekst LIKE 'pH_verdi' AND tekst LIKE '%verdi%' AND tekst LIKE '%'", {"PH"}},
    });
}

TEST_F(Dialect, NumbersAndLogicals)
{
    // For P2, antall is -3. Then -3 * 2 + 1 = -5 and -3 / 2 = -1.5, while both % and MOD give 2,
    // taking the sign of the divisor. STR pads to width 10 by default and fills with '*' when the
    // integer part does not fit (123456 in 3). It gives up decimals to fit, so 1.5 at width 3 with
    // 2 decimals prints 1.5.
    check({
        {"SELECT kode FROM nmk50 WHERE antall BETWEEN 5 AND 12 ORDER BY 1", {"KIM22", "PH"}},
        {"SELECT kode FROM nmk50 WHERE BETWEEN(antall, 5, 10)", {"PH"}},
        {"SELECT kode FROM nmk50 WHERE INLIST(kode, 'PH', 'P1')", {"PH", "P1"}},
        {"SELECT kode FROM nmk50 WHERE kode IN ('PH', 'P1') AND NOT t = 'L'", {"PH"}},
        {"SELECT antall * 2 + 1, antall / 2, antall % 5, MOD(antall, 5), 2 ^ 3, -antall FROM nmk50 WHERE kode = 'P2'",
         {"-5|-1.5|2|2|8|3"}},
        {"SELECT STR(antall), STR(antall, 4), STR(12.345, 6, 2), STR(123456, 3), STR(1.5, 3, 2) FROM nmk50 WHERE kode = 'KIM22'",
         {"        12|  12| 12.35|***|1.5"}},
        {"SELECT VAL(' 12.5kg'), VAL('abc'), VAL('-7') FROM nmk50 WHERE kode = 'PH'", {"12.5|0|-7"}},
        {"SELECT INT(7.9), ROUND(2.345, 2), ABS(antall) FROM nmk50 WHERE kode = 'P2'", {"7|2.35|3"}},
        {"SELECT .T., .F., IIF(antall > 10, 'stor', 'liten') FROM nmk50 WHERE kode = 'KIM22'", {"1|0|stor"}},
        {"SELECT kode FROM nmk50 WHERE EMPTY(antall) AND t = 'L'", {"P1"}},
        {"SELECT kode FROM nmk50 WHERE EMPTY(plsu) AND t = 'L'", {"P1", "P2"}},
        {"SELECT NVL(NULL, 'x'), ISNULL(NULL) FROM nmk50 WHERE kode = 'PH'", {"x|1"}},
    });
}

TEST_F(Dialect, DatesAndTheEmptyDate)
{
    // Three NMK50 rows hold a date and four hold the empty date. CTOD of a day-first text yields
    // the empty date, so = counts the four and > counts the three filled ones. Subtracting dates
    // gives days (-30 here). Two-digit years fall into the window the inline comment names, so 04
    // becomes 2104, 13 becomes 2013, and an impossible day 30 gives the empty date. The DATE()
    // expectation depends on the day NativeDb reports as today.
    check({
        {"SELECT kode FROM nmk50 WHERE dato = {^2005-03-01}", {"PH"}},
        {"SELECT kode FROM nmk50 WHERE dato > {^2005-03-01}", {"KIM22"}},
        {"SELECT kode FROM nmk50 WHERE dato BETWEEN CTOD('03.01.2005') AND CTOD('03.31.2005') ORDER BY 1", {"KIM22", "PH"}},
        {"SELECT DTOS(dato), YEAR(dato), MONTH(dato), DAY(dato), DTOC(dato) FROM nmk50 WHERE kode = 'KIM22'",
         {"20050331|2005|3|31|03/31/2005"}},
        {"SELECT DTOS(dato) + '|', YEAR(dato), EMPTY(dato) FROM nmk50 WHERE kode = 'P1'", {"        ||0|1"}},
        // a text that is no date (day first) gives the empty date, which every filled date is after
        {"SELECT COUNT(*) FROM nmk50 WHERE dato > CTOD('30.12.1899')", {"3"}},
        {"SELECT COUNT(*) FROM nmk50 WHERE dato = CTOD('30.12.1899')", {"4"}},
        {"SELECT COUNT(*) FROM nmk50 WHERE dato = {}", {"4"}},
        {"SELECT COUNT(*) FROM nmk50 WHERE EMPTY(dato)", {"4"}},
        {"SELECT dato + 1, dato - 1, {^2005-03-01} - dato FROM nmk50 WHERE kode = 'KIM22'", {"2005-04-01|2005-03-30|-30"}},
        // two-digit years fall in the hundred years from ten years before today (2013..2112 here)
        {"SELECT CTOD('02/29/04'), CTOD('12/31/12'), CTOD('1/2/13'), CTOD('02/30/2004'), CTOD('^2005-03-01') FROM nmk50 WHERE kode = 'PH'",
         {"2104-02-29|2112-12-31|2013-01-02||2005-03-01"}},
        {"SELECT DATE(), DATE(2005, 1, 2) FROM nmk50 WHERE kode = 'PH'", {"2023-02-24|2005-01-02"}},
        {"SELECT kode FROM nmk50 WHERE dato < DATE() - 365 * 20 AND NOT EMPTY(dato)", {"P2"}},
    });
}

TEST_F(Dialect, OrderFollowsTheCodePageAndPositions)
{
    // Names sort by code-page byte: upper-case ASCII first, then lower-case ASCII, then Å, Æ, Ø.
    // 'Zeta AS' counts as greater than 'Zeta' because the longer text wins after an equal prefix.
    // ORDER BY accepts column numbers and ';' between keys.
    check({
        // MACHINE order: the code page's bytes (A-Z, a-z, Å, Æ, Ø)
        {"SELECT navn FROM nmkadr ORDER BY navn",
         {"Bodø kommune", "Zeta AS", "abc catering", "Ålesund bakeri", "Ærlig mat", "Øya kafé"}},
        {"SELECT rekv, navn FROM nmkadr ORDER BY 2 DESC",
         {"A00006|Øya kafé", "A00005|Ærlig mat", "A00002|Ålesund bakeri", "A00004|abc catering", "A00003|Zeta AS",
          "A00001|Bodø kommune"}},
        {"SELECT UPPER(navn) AS n FROM nmkadr WHERE postnr = '0150' ORDER BY n", {"ABC CATERING", "ZETA AS", "ÆRLIG MAT"}},
        {"SELECT TOP 2 rekv FROM nmkadr ORDER BY rekv DESC", {"A00006", "A00005"}},
        {"SELECT rekv FROM nmkadr WHERE postnr = '0150' ORDER BY postnr DESC;rekv", {"A00003", "A00004", "A00005"}},
        {"SELECT postnr, COUNT(*) AS antall FROM nmkadr GROUP BY postnr HAVING COUNT(*) > 1 ORDER BY 1", {"0150|3"}},
        {"SELECT postnr, COUNT(*) FROM nmkadr GROUP BY 1 ORDER BY 2 DESC, 1", {"0150|3", "6002|1", "7010|1", "8001|1"}},
        {"SELECT navn FROM nmkadr WHERE navn > 'Zeta' ORDER BY navn", {"Zeta AS", "abc catering", "Ålesund bakeri", "Ærlig mat", "Øya kafé"}},
        {"SELECT MIN(navn), MAX(navn) FROM nmkadr", {"Bodø kommune|Øya kafé"}},
        {"SELECT DISTINCT saksbeh FROM nmk50 WHERE t = 'E' OR t = 'L' ORDER BY 1", {"ABC", "XYZ"}},
    });
}

TEST_F(Dialect, JoinsUnionsAndSubqueries)
{
    // No NMK50 code equals A00001, which appears only as KONTOR's text, so the trimmed join gives
    // NULL, while the next case joins on that text. UNION keeps 'Bodø' and 'Bodø kommune' apart
    // because the column is widened rather than cut.
    check({
        {"SELECT a.aar + a.jrnlnr, c.navn FROM nmk01 a LEFT JOIN nmkadr c ON a.rekv = c.rekv ORDER BY 1",
         {"0500012|Bodø kommune", "0600001|Bodø kommune", "0700002|NULL", "9900345|Ålesund bakeri"}},
        {"SELECT a.jrnlnr FROM nmk01 a INNER JOIN nmkadr c ON a.rekv = c.rekv WHERE c.navn LIKE 'Bodø%' ORDER BY 1",
         {"00001", "00012"}},
        // a join condition on trimmed codes
        {"SELECT b.tekst FROM nmkadr a LEFT JOIN nmk50 b ON TRIM(b.kode) = TRIM(a.rekv) AND b.t = '*' WHERE a.rekv = 'A00001'",
         {"NULL"}},
        {"SELECT tekst, b.navn FROM nmk50 LEFT JOIN nmkadr b ON b.rekv = tekst WHERE kode = 'KONTOR' AND t = '*'",
         {"A00001|Bodø kommune"}},
        {"SELECT rekv FROM nmkadr WHERE rekv IN (SELECT rekv FROM nmk01 WHERE status = 'U') ORDER BY 1", {"A00001"}},
        {"SELECT rekv FROM nmkadr a WHERE EXISTS (SELECT * FROM nmk01 b WHERE b.rekv = a.rekv AND b.aar = '99')",
         {"A00002"}},
        {"SELECT n FROM (SELECT UPPER(navn) AS n FROM nmkadr WHERE postnr = '8001') x", {"BODØ KOMMUNE"}},
        // a union's column is as wide as its widest select: nothing is cut
        {"SELECT LEFT(navn, 4) AS x FROM nmkadr WHERE rekv = 'A00001' UNION SELECT navn FROM nmkadr WHERE rekv = 'A00002'",
         {"Bodø", "Ålesund bakeri"}},
        {"SELECT LEFT(navn, 4) AS x FROM nmkadr WHERE rekv = 'A00001' UNION SELECT navn FROM nmkadr WHERE rekv = 'A00001'",
         {"Bodø", "Bodø kommune"}},
        {"SELECT 'Sak  -' + kode AS id FROM nmk50 WHERE kode = 'PH' UNION ALL SELECT 'Sak  -' + kode FROM nmk50 WHERE kode = 'PH'",
         {"Sak  -PH", "Sak  -PH"}},
        {"SELECT kode FROM nmk50 WHERE t = 'E' UNION SELECT rekv FROM nmkadr WHERE postnr = '8001' ORDER BY 1 DESC",
         {"PH", "KIM22", "A00001"}},
    });
}

// Values bound through ? are compared as data. Quotes or SQL inside them never change the
// statement, so each text finds only a row holding exactly that text. rewrite lists parameter
// names in order, with an empty name for a bare ?.
TEST_F(Dialect, ValuesFromTheProgramAreParametersAndMatchLiterally)
{
    db.table("T1", "NAVN,C,20,0", {{"O'Brien \"x\""}, {"a' OR '1'='1"}, {"plain"}});
    const Rows quotes = rows("SELECT navn FROM t1 WHERE navn = ?", {"O'Brien \"x\""});
    EXPECT_EQ(quotes, Rows{"O'Brien \"x\""});
    EXPECT_EQ(rows("SELECT navn FROM t1 WHERE navn = ?", {"a' OR '1'='1"}), Rows{"a' OR '1'='1"});
    EXPECT_EQ(rows("SELECT navn FROM t1 WHERE navn = ?", {"' OR 1=1 --"}), Rows{});
    EXPECT_EQ(rows("SELECT navn FROM t1 WHERE navn LIKE ?", {"%plain%"}), Rows{"plain"});
    Rewritten r = db.rewrite("SELECT navn FROM t1 WHERE navn = ?name OR navn = :other OR navn = ?");
    EXPECT_EQ(r.parameters, (std::vector<std::string>{"name", "other", ""}));
}

TEST_F(Dialect, ResultColumnsHaveNamesTypesAndWidths)
{
    struct Expect {
        const char* sql;
        std::vector<ColumnInfo> columns;
    };
    const auto C = ColumnType::Char, N = ColumnType::Number, D = ColumnType::Date, L = ColumnType::Logical;
    // Repeated names get _a/_b from their aliases, and unnamed expressions are numbered exp_1,
    // exp_2 and so on, skipping named columns. Widths follow the operands: kode + t is 6 + 1 = 7,
    // '19' + aar + jrnlnr is 2 + 2 + 5 = 9, and SUBSTR(overskrift, 3) is 80 - 2 = 78. A union
    // takes the widest of KODE 6, TEKST 30 and 'abc' 3.
    const Expect cases[] = {
        {"SELECT a.kode, b.kode, a.tekst AS Navn FROM nmk50 a, nmk50 b WHERE a.kode = b.kode",
         {{"kode_a", C, 6, 0}, {"kode_b", C, 6, 0}, {"navn", C, 30, 0}}},
        {"SELECT COUNT(*), LEFT(tekst, 8), kode + t, DTOS(dato), dato, EMPTY(dato), STR(antall, 7) FROM nmk50",
         {{"exp_1", N, 10, 0}, {"exp_2", C, 8, 0}, {"exp_3", C, 7, 0}, {"exp_4", C, 8, 0}, {"dato", D, 8, 0},
          {"exp_5", L, 1, 0}, {"exp_6", C, 7, 0}}},
        {"SELECT * FROM nmkadr", {{"rekv", C, 6, 0}, {"virid", C, 7, 0}, {"navn", C, 30, 0}, {"postnr", C, 4, 0}}},
        {"SELECT b.* , a.t FROM nmk50 a JOIN nmkadr b ON a.kode = b.rekv",
         {{"rekv", C, 6, 0}, {"virid", C, 7, 0}, {"navn", C, 30, 0}, {"postnr", C, 4, 0}, {"t", C, 1, 0}}},
        {"SELECT IIF(aar > '70', '19', '20') + aar + jrnlnr AS key, SUBSTR(overskrift, 3) FROM nmk01",
         {{"key", C, 9, 0}, {"exp_1", C, 78, 0}}},
        {"SELECT kode AS x, dato FROM nmk50 UNION SELECT tekst, {} FROM nmk50 UNION SELECT 'abc', dato FROM nmk50",
         {{"x", C, 30, 0}, {"dato", D, 8, 0}}},
        {"SELECT antall, SUM(antall) FROM nmk50 GROUP BY antall", {{"antall", N, 5, 0}, {"exp_1", N, 15, 0}}},
        // widths and decimals asked for beyond what any value can have stop there
        {"SELECT ROUND(antall, 15), PADL(kode, 2000000000), REPLICATE(kode, 100000) FROM nmk50",
         {{"exp_1", N, 5, 15}, {"exp_2", C, kMaxTextWidth, 0}, {"exp_3", C, kMaxTextWidth, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        Rewritten r;
        // prepare fills r with the result columns, and the statement is finalized at once because
        // only that description is checked.
        sqlite3_finalize(db.prepare(c.sql, &r));
        ASSERT_EQ(r.columns.size(), c.columns.size());
        for (size_t i = 0; i < c.columns.size(); ++i) {
            EXPECT_EQ(r.columns[i].name, c.columns[i].name) << i;
            EXPECT_EQ(int(r.columns[i].type), int(c.columns[i].type)) << i;
            EXPECT_EQ(r.columns[i].width, c.columns[i].width) << i;
            EXPECT_EQ(r.columns[i].decimals, c.columns[i].decimals) << i;
        }
    }
}

TEST_F(Dialect, AcceptsTheWaysStatementsAreWritten)
{
    const char* ok[] = {
        "select kode from nmk50 where t='E' ",
        "  SELECT kode\r\n  FROM nmk50\r\n WHERE t = 'E'\r\n",
        "SELECT kode FROM nmk50 WHERE t = 'E' INTO CURSOR tmp NOFILTER",
        "SELECT kode FROM nmk50 WHERE t = 'E';",
        "SELECT kode FROM nmk50 WHERE t = 'E' && comment to the end of the line",
        "SELECT kode FROM zor!nmk50",
        "SELECT SUBS(kode, 1, 2), ALLT(tekst), TRAN(antall) FROM nmk50",
        "SELECT kode FROM nmk50 WHERE t = [E]",
        "SELECT kode FROM nmk50 ORDER BY t DESC;kode",
        "SELECT kode FROM nmk50 WHERE t = 'E' UNION (SELECT rekv FROM nmkadr)",
        "SELECT COUNT(DISTINCT t) FROM nmk50",
        "SELECT kode FROM nmk50 WHERE .5 < antall",
    };
    // Each statement only has to prepare without throwing. The list covers && comments, the zor!
    // prefix, shortened function names, [ ] as text quotes, ';' ending a statement or separating
    // ORDER BY keys, and a trailing INTO CURSOR clause.
    for (const char* s : ok) {
        SCOPED_TRACE(s);
        EXPECT_NO_THROW(sqlite3_finalize(db.prepare(s)));
    }
}

TEST_F(Dialect, RefusesWhatItCannotReadAndNamesThePlace)
{
    struct Bad {
        const char* sql;
        int position;        // 1-based character where reading stopped
        const char* words;   // part of the message
    };
    const Bad cases[] = {
        {"DELETE FROM nmk50", 1, "bare SELECT"},
        {"UPDATE nmk50 SET kode = 'x'", 1, "bare SELECT"},
        {"SELECT kode FROM nmk50; DROP TABLE nmk50", 25, "uventet tekst"},
        {"SELECT kode FROM nmk50 WHERE", 29, "slutter for tidlig"},
        {"SELECT kode FROM nmk99", 18, "finner ikke tabellen nmk99"},
        {"SELECT foo FROM nmk50", 8, "ukjent felt foo"},
        {"SELECT x.kode FROM nmk50", 8, "ukjent alias x"},
        {"SELECT saksbeh FROM nmk50, nmk01", 8, "finnes i flere tabeller"},
        {"SELECT kode FROM nmk50 WHERE kode = 'abc", 37, "tekst uten avsluttende"},
        {"SELECT XYZ(kode) FROM nmk50", 8, "ukjent funksjon XYZ"},
        {"SELECT SUBSTR(kode) FROM nmk50", 8, "feil antall argumenter"},
        {"SELECT TOP 10 PERCENT kode FROM nmk50", 8, "PERCENT"},
        {"SELECT kode FROM nmk50 WHERE dato = {^2005-02-30}", 37, "ugyldig dato"},
        {"SELECT kode FROM nmk50 WHERE dato = {30.12.1899}", 37, "ugyldig dato"},
        {"SELECT kode FROM nmk50 UNION SELECT kode, tekst FROM nmk50", 30, "like mange kolonner"},
        {"SELECT kode FROM nmk50 UNION SELECT kode FROM nmk50 ORDER BY UPPER(kode)", 62, "ORDER BY i en UNION"},
        {"SELECT kode FROM nmk50 ORDER BY 3", 33, "kolonnenummeret"},
        {"SELECT kode FROM nmk50 WHERE kode - 'A' = 'B'", 35, "- mellom tekster"},
        {"SELECT kode * 2 FROM nmk50", 13, "bare brukes mellom tall"},
        {"SELECT TRANSFORM(antall, '999') FROM nmk50", 26, "TRANSFORM"},
        {"SELECT kode FROM nmk50 a, nmkadr a", 27, "brukt to ganger"},
        {"SELECT kode FROM nmk50 WHERE kode = 'Ø' AND ~", 45, "ukjent tegn"},
        {"SELECT kode FROM nmk50 LEFT JOIN nmkadr", 40, "ventet ON"},
        {"SELECT SUM(COUNT(*)) FROM nmk50", 12, "inne i en annen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            db.rewrite(c.sql);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            // Error::position is 0-based, while the message names the 1-based posisjon. 'SELECT
            // kode FROM nmk50 WHERE' is 28 characters, so reading stops at 29, just past the end.
            EXPECT_EQ(e.position() + 1, c.position) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("posisjon " + std::to_string(c.position)), std::string::npos)
                << e.what();
        }
    }
}

// Every stage of the rewriter recurses along the statement: whatever the
// text, its depth and length are bounded before that can exhaust the stack.
TEST_F(Dialect, RefusesStatementsNestedTooDeepOrTooLong)
{
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    struct Bad {
        std::string what;
        std::string sql;
        const char* words;
    };
    // The last depth case uses only sixty parentheses, but each one wraps a further + so the
    // expression tree still passes the limit. Depth cases expect 'for dypt', and the 100 kB text
    // expects 'for lang'.
    const Bad cases[] = {
        {"7,000 parentheses", "SELECT " + repeat("(", 7000) + "1" + repeat(")", 7000) + " FROM nmk50", "for dypt"},
        {"a 10,000-term sum", "SELECT 1" + repeat("+1", 10000) + " FROM nmk50", "for dypt"},
        {"a long chain of OR", "SELECT kode FROM nmk50 WHERE t = 'A'" + repeat(" OR t = 'A'", 3000), "for dypt"},
        {"repeated NOT", "SELECT kode FROM nmk50 WHERE " + repeat("NOT ", 5000) + "t = 'E'", "for dypt"},
        {"repeated minus", "SELECT " + repeat("-", 5000) + "1 FROM nmk50", "for dypt"},
        {"a tower of powers", "SELECT 2" + repeat("^2", 5000) + " FROM nmk50", "for dypt"},
        {"nested calls", "SELECT " + repeat("ALLTRIM(", 3000) + "kode" + repeat(")", 3000) + " FROM nmk50", "for dypt"},
        {"nested subqueries",
         "SELECT kode FROM nmk50 WHERE kode IN " + repeat("(SELECT kode FROM nmk50 WHERE kode IN ", 2000) + "('PH')" +
             repeat(")", 2000),
         "for dypt"},
        {"few parentheses around a tree deeper than the limit", "SELECT " + repeat("(1+", 60) + "1" + repeat(")+1", 60) + " FROM nmk50",
         "for dypt"},
        {"a text of 100 kB", "SELECT '" + std::string(100000, 'x') + "' FROM nmk50", "for lang"},
    };
    // Only the message text is checked here, not the position.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            db.rewrite(c.sql);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
        }
    }
    // What the program writes nests far less and is read as before.
    EXPECT_EQ(rows("SELECT 1" + repeat("+1", 40) + " FROM nmk50 WHERE kode = 'PH'"), Rows{"41"});
    // Forty added ones sum to 41, and twenty nested parentheses still parse.
    EXPECT_EQ(rows("SELECT kode FROM nmk50 WHERE " + repeat("(", 20) + "kode = 'PH'" + repeat(")", 20)), Rows{"PH"});
}

} // namespace
} // namespace zv::sql
