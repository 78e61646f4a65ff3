// The search panel's filter text: each kind of row with text, dates and
// years, quotes in the typed text, the base filter, and the rows each
// expression selects on a small table.
#include "framework/uSearchFilter.h"

#include "xbase/Cursor.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds a five-row table with text, two- and four-digit year, date, amount and numeric year
// fields, so each generated expression can be run through the engine.
class SearchFilter : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("ADR.DBF")).toStdString();
        xb::Table::create(path, xb::Table::parseFieldDefinitions(
                                    "NAVN,C,20,0,T,C,1,0,AAR,C,2,0,SAKAAR,C,4,0,DATO,D,8,0,BELOP,N,8,2,PAAR,N,4,0"));
        auto c = xb::Cursor::open(path);
        struct Row {
            const char* navn;
            const char* t;
            const char* aar;
            const char* sakaar;
            int y, m, d;
            double belop;
            int paar;
        };
        const Row rows[] = {
            {"Berg", "B", "85", "1985", 1985, 3, 1, 10, 1985},
            {"O'Neil", "B", "84", "1984", 1999, 12, 31, 20.5, 1984},
            {"Say \"hi\" [x]", "A", "05", "2005", 2000, 1, 1, 0, 2005},
            {"Brun", "A", "71", "1971", 2006, 12, 4, 7, 1971},
            {"Holm", "B", "06", "2006", 2006, 12, 5, 99.9, 2006},
        };
        for (const Row& r : rows) {
            xb::Record rec = c->table().blank();
            const auto& t = c->table();
            t.setValue(rec, 0, xb::Value::chars(r.navn));
            t.setValue(rec, 1, xb::Value::chars(r.t));
            t.setValue(rec, 2, xb::Value::chars(r.aar));
            t.setValue(rec, 3, xb::Value::chars(r.sakaar));
            t.setValue(rec, 4, xb::Value::date(xb::julianFromYmd(r.y, r.m, r.d)));
            t.setValue(rec, 5, xb::Value::number(r.belop));
            t.setValue(rec, 6, xb::Value::number(r.paar));
            c->append(rec);
        }
    }

    // Names of the records the expression lets through, in record order.
    std::string selected(const QString& expression)
    {
        // A fresh cursor per call keeps one query from affecting the next.
        auto c = xb::Cursor::open(path);
        c->table().setQuery(expression.toStdString());
        std::string out;
        for (bool ok = c->first(); ok; ok = c->next()) {
            std::string n = c->record().fieldValue(0).str;
            // Trailing pad blanks are cut so names compare as typed.
            n.erase(n.find_last_not_of(' ') + 1);
            out += (out.empty() ? "" : "|") + n;
        }
        return out;
    }

    QTemporaryDir dir;
    std::string path;
};

TSearchRow text(const char* field, const char* op, const char* value, bool numeric = false)
{
    TSearchRow r;
    r.fieldName = QString::fromUtf8(field);
    r.op = QString::fromUtf8(op);
    r.text = QString::fromUtf8(value);
    r.numeric = numeric;
    return r;
}

TSearchRow year(const char* field, const char* op, int y, int width, bool numeric = false)
{
    TSearchRow r;
    r.fieldName = QString::fromUtf8(field);
    r.kind = TSearchRowKind::Year;
    r.op = QString::fromUtf8(op);
    r.year = y;
    r.fieldWidth = width;
    r.numeric = numeric;
    return r;
}

TSearchRow date(const char* op, QDate from, QDate to)
{
    TSearchRow r;
    r.fieldName = QStringLiteral("DATO");
    r.kind = TSearchRowKind::Date;
    r.op = QString::fromUtf8(op);
    r.from = from;
    r.to = to;
    return r;
}

struct FilterCase {
    const char* name;
    TSearchRow row;
    const char* expression;
    const char* rows;
};

TEST_F(SearchFilter, EachRowKindGivesItsConditionAndSelectsItsRows)
{
    // Text is trimmed, upper-cased and compared with Upper(field). It goes in double quotes, or
    // single quotes if it holds a double quote, and is split with CHR(34) when it holds all three
    // delimiters, so typed quotes stay inside the literal. Numbers take a comma as decimal point,
    // and other text goes through VAL. Two-digit years from 70 read as the 1900s: "< 1985" becomes
    // above 70 and below 85. An empty text or year 0 adds nothing.
    const FilterCase cases[] = {
        {"text =", text("NAVN", "=", " br "), " (Upper(NAVN) = \"BR\" )", "Brun"},
        {"text <>", text("NAVN", "<>", "berg"), " (Upper(NAVN) <> \"BERG\" )", "O'Neil|Say \"hi\" [x]|Brun|Holm"},
        // "HOLM" is not above "H": without exact comparison it equals it.
        {"text >", text("NAVN", ">", "h"), " (Upper(NAVN) > \"H\" )", "O'Neil|Say \"hi\" [x]"},
        {"text <", text("NAVN", "<", "c"), " (Upper(NAVN) < \"C\" )", "Berg|Brun"},
        {"text contained", text("NAVN", "$", "r"), "(\"R\" $Upper(NAVN))", "Berg|Brun"},
        {"single quote in text", text("NAVN", "=", "o'n"), " (Upper(NAVN) = \"O'N\" )", "O'Neil"},
        {"double quote in text", text("NAVN", "$", "\"HI\""), "('\"HI\"' $Upper(NAVN))", "Say \"hi\" [x]"},
        {"double quote and bracket in text", text("NAVN", "$", "\"hi\" [x]"), "('\"HI\" [X]' $Upper(NAVN))",
         "Say \"hi\" [x]"},
        {"all three delimiters in text", text("NAVN", "$", "a\"b'c]"), "(\"A\"+CHR(34)+\"B'C]\" $Upper(NAVN))", ""},
        {"quote that would close the filter", text("NAVN", "=", "\") .OR. (.T."),
         " (Upper(NAVN) = '\") .OR. (.T.' )", ""},
        {"empty text", text("NAVN", "=", "   "), "", "Berg|O'Neil|Say \"hi\" [x]|Brun|Holm"},
        {"number =", text("BELOP", "=", "20,5", true), "(BELOP = 20.5)", "O'Neil"},
        {"number >", text("BELOP", ">", "10", true), "(BELOP > 10)", "O'Neil|Holm"},
        {"number not a number", text("BELOP", "=", "x\"", true), "(BELOP = VAL('X\"'))", "Say \"hi\" [x]"},
        {"two-digit year =", year("AAR", "=", 1985, 2), "(AAR = \"85\")", "Berg"},
        {"two-digit year <>", year("AAR", "<>", 2005, 2), "(AAR <> \"05\")", "Berg|O'Neil|Brun|Holm"},
        {"two-digit year < before 2000", year("AAR", "<", 1985, 2),
         "((AAR <  \"85\") AND (AAR >  \"70\"))", "O'Neil|Brun"},
        {"two-digit year > before 2000", year("AAR", ">", 1984, 2),
         "((AAR >  \"84\") OR (AAR <  \"70\"))", "Berg|Say \"hi\" [x]|Holm"},
        {"two-digit year > from 2000", year("AAR", ">", 2005, 2),
         "((AAR >  \"05\") AND (AAR <  \"70\"))", "Holm"},
        {"two-digit year < from 2000", year("AAR", "<", 2006, 2),
         "((AAR <  \"06\") OR (AAR >  \"70\"))", "Berg|O'Neil|Say \"hi\" [x]|Brun"},
        {"four-digit year =", year("SAKAAR", "=", 1985, 4), "(SAKAAR = \"1985\")", "Berg"},
        {"four-digit year >", year("SAKAAR", ">", 1985, 4), "(SAKAAR > \"1985\")", "Say \"hi\" [x]|Holm"},
        {"four-digit year <", year("SAKAAR", "<", 2005, 4), "(SAKAAR < \"2005\")", "Berg|O'Neil|Brun"},
        {"numeric year >", year("PAAR", ">", 1985, 4, true), "(PAAR > 1985)", "Say \"hi\" [x]|Holm"},
        {"no year chosen", year("AAR", "=", 0, 2), "", "Berg|O'Neil|Say \"hi\" [x]|Brun|Holm"},
        {"date from =", date("=", QDate(2006, 12, 4), QDate()), "(DATO = CTOD(\"04.12.2006\"))", "Brun"},
        {"date from >", date(">", QDate(2000, 1, 1), QDate()), "(DATO > CTOD(\"01.01.2000\"))", "Brun|Holm"},
        {"date only to: includes the last day", date("=", QDate(), QDate(1999, 12, 31)),
         "(DATO <= CTOD(\"31.12.1999\"))", "Berg|O'Neil"},
        {"date from and to", date(">", QDate(1985, 3, 1), QDate(2006, 12, 4)),
         "(DATO > CTOD(\"01.03.1985\")) AND (DATO <= CTOD(\"04.12.2006\"))", "O'Neil|Say \"hi\" [x]|Brun"},
        {"date contained means equal", date("$", QDate(2000, 1, 1), QDate()), "(DATO = CTOD(\"01.01.2000\"))",
         "Say \"hi\" [x]"},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is one row with no base filter. Dates use CTOD with day.month.year: a lone
        // to-date includes that day with <=, and $ on a date means equal.
        const QString expr = SearchExpression(QString(), {c.row});
        EXPECT_EQ(expr.toStdString(), c.expression);
        // Running the expression on the table shows which rows the text really selects.
        EXPECT_EQ(selected(expr), c.rows);
    }
}

TEST_F(SearchFilter, ConditionsFollowTheBaseFilterWithAnd)
{
    const QVector<TSearchRow> rows{text("NAVN", "$", "r"), year("AAR", "=", 1985, 2)};
    const QString expr = SearchExpression(QStringLiteral("T=\"B\""), rows);
    // The base filter is wrapped in parentheses, and each non-empty condition follows it with AND.
    EXPECT_EQ(expr, QStringLiteral("(T=\"B\") AND (\"R\" $Upper(NAVN)) AND (AAR = \"85\")"));
    EXPECT_EQ(selected(expr), "Berg");
    // Only the base filter when no row holds anything.
    EXPECT_EQ(SearchExpression(QStringLiteral("T=\"B\""), {text("NAVN", "=", "")}), QStringLiteral("T=\"B\""));
    // No base filter and no rows give an empty expression.
    EXPECT_EQ(SearchExpression(QString(), {}), QString());
}

TEST_F(SearchFilter, AnOrInTheBaseFilterStillHoldsForEverySearch)
{
    const QString base = QStringLiteral("T=\"B\" .OR. T=\"C\"");
    const QString expr = SearchExpression(base, {text("NAVN", "=", "b")});
    // The base stays in parentheses, so its OR cannot let T="A" rows through. Brun also starts
    // with B but has T="A", so only Berg stays.
    EXPECT_EQ(selected(expr), "Berg");
    EXPECT_EQ(selected(WithBaseFilter(base, QStringLiteral("NAVN=\"Brun\" .OR. NAVN=\"Berg\""))), "Berg");
}

TEST_F(SearchFilter, SavedAndAdvancedQueriesKeepTheBaseFilter)
{
    const struct {
        const char* base;
        const char* query;
        const char* expression;
        const char* rows;
    } cases[] = {
        {"", "BELOP > 5", "BELOP > 5", "Berg|O'Neil|Brun|Holm"},
        {"T=\"A\"", "BELOP > 5", "(T=\"A\") AND (BELOP > 5)", "Brun"},
        {"T=\"A\"", "", "T=\"A\"", "Say \"hi\" [x]|Brun"},
        {"T=\"B\"", "T=\"A\" .OR. BELOP>50", "(T=\"B\") AND (T=\"A\" .OR. BELOP>50)", "Holm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        // An empty base returns the query as it is, and an empty query returns the base alone.
        // Otherwise both are put in parentheses and joined with AND.
        const QString expr = WithBaseFilter(QString::fromUtf8(c.base), QString::fromUtf8(c.query));
        EXPECT_EQ(expr.toStdString(), c.expression);
        EXPECT_EQ(selected(expr), c.rows);
    }
}

TEST(SearchFilterText, InvisibleRowsAndUnknownOperators)
{
    TSearchRow hidden = text("NAVN", "=", "x");
    hidden.visible = false;
    // A hidden row adds nothing, whatever it holds.
    EXPECT_EQ(SearchCondition(hidden), QString());
    // An unknown operator is treated as =.
    EXPECT_EQ(SearchCondition(text("NAVN", "=>", "x")), QStringLiteral(" (Upper(NAVN) = \"X\" )"));
    EXPECT_EQ(SearchOperators(), QStringList({">", "<", "<>", "=", "$"}));
}

TEST(SearchFilterText, BaseScopeValueIsTheFirstQuotedText)
{
    const struct {
        const char* filter;
        const char* value;
    } cases[] = {{"", ""}, {"T=\"B\"", ""}, {"T='B'", "B"}, {"KODE='AB' .AND. X='C'", "AB"}, {"T='B", "B"}};
    // Only single-quoted text counts. A double-quoted value gives nothing, and an unclosed single
    // quote gives the rest of the text.
    for (const auto& c : cases)
        EXPECT_EQ(BaseScopeValueOf(QString::fromUtf8(c.filter)), QString::fromUtf8(c.value)) << c.filter;
}

} // namespace
