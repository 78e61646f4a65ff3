// Putting a filter in force: the query for expressions the indexes answer,
// the record filter for others, the list's own record test, and errors.
#include "ListFixture.h"

#include "framework/uListFilter.h"

#include "db/Errors.h"

namespace {

class ListFilter : public ListFixture {};

// The first three expressions use indexed fields and go to the query. POSTSTED, an OR with BELOP,
// and a bare field name go to the record filter. The empty text clears the filter, so all five
// rows show again.
TEST_F(ListFilter, TakesTheQueryOrTheRecordFilterAndSelectsTheSameRows)
{
    const struct {
        const char* expression;
        TListFilter::Path path;
        const char* names;
    } cases[] = {
        {"KODE > \"K02\"", TListFilter::Path::Query, "Berg,aas,Åsen"},
        {"UP(NAVN) = \"B\" .AND. KODE <> \"K02\"", TListFilter::Path::Query, "Berg"},
        {"DATO >= CTOD(\"01.01.2003\")", TListFilter::Path::Query, "aas,Brun,Åsen"},
        {"POSTSTED = \"Oslo\"", TListFilter::Path::RecordFilter, "Berg,Åsen"},
        {"KODE = \"K01\" .OR. BELOP > 45", TListFilter::Path::RecordFilter, "Ødegård,aas"},
        {"BELOP", TListFilter::Path::RecordFilter, "Berg,Ødegård,aas,Brun,Åsen"},
        {"", TListFilter::Path::Cleared, "Berg,Ødegård,aas,Brun,Åsen"},
    };
    // One filter object serves every case, and each Apply replaces the last filter instead of
    // narrowing it.
    TListFilter filter(*table);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(filter.Apply(QString::fromUtf8(c.expression)), c.path);
        // HasRecordFilter is true exactly when the record filter path was taken.
        EXPECT_EQ(filter.HasRecordFilter(), c.path == TListFilter::Path::RecordFilter);
        EXPECT_EQ(names(*table), QString::fromUtf8(c.names));
    }
}

TEST_F(ListFilter, TheListsOwnRecordTestDecidesAndAFailingTestKeepsTheRecordOut)
{
    TListFilter filter(*table);
    QStringList before;
    QList<int> progress;
    TFilterHooks hooks;
    hooks.beforeFilter = [&](const QString& e) { before << e; };
    hooks.progress = [&](int done, int) { progress << done; };
    // Brun's test throws, and only that record is left out; the whole filter does not fail.
    hooks.recordMatches = [](zv::db::DataSet& ds, const QString&) {
        const QString name = ds.field(QStringLiteral("NAVN")).asString();
        if (name == QStringLiteral("Brun")) throw std::runtime_error("kan ikke teste");
        return name.startsWith(QLatin1Char('B')) || name == QStringLiteral("aas");
    };
    // No row has the place X, yet Berg and aas show, because on the record filter path
    // recordMatches alone decides.
    EXPECT_EQ(filter.Apply(QStringLiteral("POSTSTED = \"X\""), hooks), TListFilter::Path::RecordFilter);
    EXPECT_EQ(names(*table), QStringLiteral("Berg,aas"));
    // beforeFilter is called once with the text, and progress once with all five records done.
    EXPECT_EQ(before, QStringList{QStringLiteral("POSTSTED = \"X\"")});
    EXPECT_EQ(progress, QList<int>{5});
    // The next filter replaces the record filter entirely.
    EXPECT_EQ(filter.Apply(QStringLiteral("KODE = \"K05\"")), TListFilter::Path::Query);
    EXPECT_EQ(names(*table), QStringLiteral("aas"));
    // Release drops the filter, so the table shows all five records again.
    filter.Release();
    EXPECT_EQ(table->recordCount(), 5);
}

TEST_F(ListFilter, AnExpressionTheRecordTestClaimsIsNeverAnsweredByAnIndex)
{
    // KODE has an index, so the engine could answer the marker by itself
    // and would select no row at all.
    const QString marker = QStringLiteral("SUBSTR(KODE,1,2)=\"5\"");
    TListFilter filter(*table);
    TFilterHooks hooks;
    // Only the marker is claimed, so only that text skips the query; the plain KODE comparison
    // below still goes to the engine.
    hooks.testsItself = [&](const QString& e) { return e == marker; };
    hooks.recordMatches = [](zv::db::DataSet& ds, const QString&) {
        // K04 and K05 belong to Åsen and aas.
        return ds.field(QStringLiteral("KODE")).asString() >= QStringLiteral("K04");
    };
    EXPECT_EQ(filter.Apply(marker, hooks), TListFilter::Path::RecordFilter);
    EXPECT_EQ(names(*table), QStringLiteral("aas,Åsen"));
    EXPECT_EQ(filter.Apply(QStringLiteral("KODE = \"K01\""), hooks), TListFilter::Path::Query);
    EXPECT_EQ(names(*table), QStringLiteral("Ødegård"));
}

TEST_F(ListFilter, AnExpressionTheEngineCannotReadFailsAndLeavesNoFilter)
{
    TListFilter filter(*table);
    // A record-filter expression is in force before the bad ones are tried.
    filter.Apply(QStringLiteral("POSTSTED = \"Oslo\""));
    for (const char* bad : {"NAVN = ", "FINNES = 1", "KODE = \"K01\" .AND. ("}) {
        SCOPED_TRACE(bad);
        EXPECT_ANY_THROW(filter.Apply(QString::fromUtf8(bad)));
        // After each throw the earlier record filter is gone rather than kept, and all five
        // records show.
        EXPECT_FALSE(filter.HasRecordFilter());
        EXPECT_EQ(table->recordCount(), 5);
    }
}

TEST_F(ListFilter, TheTablesOwnFilterStaysUnderEverySearch)
{
    // The table's own filter hides Ødegård, whose BELOP is not above 15. The POSTSTED record
    // filter and the KODE query below both work inside it.
    table->setFilterExpression(QStringLiteral("BELOP > 15"));
    TListFilter filter(*table);
    filter.Apply(QStringLiteral("POSTSTED <> \"Oslo\""));
    EXPECT_EQ(names(*table), QStringLiteral("aas,Brun"));
    filter.Apply(QStringLiteral("KODE < \"K04\""));
    EXPECT_EQ(names(*table), QStringLiteral("Berg,Brun"));
}

} // namespace
