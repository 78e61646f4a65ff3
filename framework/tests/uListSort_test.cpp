// Ordering a list by a column (a tag, else a temporary index of the list's
// own cursor), reversing it, and the quick search in the order in force.
#include "ListFixture.h"

#include "framework/uListSort.h"

#include "core/zvUp.h"

#include <filesystem>

using zv::db::FieldType;

namespace {

class ListSort : public ListFixture {};

// Record numbers in the order the engine gives for a key expression.
std::vector<uint32_t> engineOrder(const std::string& path, const std::string& key)
{
    // A separate cursor on the same file builds its own temporary tag, so the expected order comes
    // from the engine and not from the sorter under test.
    auto c = xb::Cursor::open(path);
    c->createTemporaryTag({"CHECK", key, "", false, false});
    c->setOrder("CHECK");
    return c->recnos();
}

TEST_F(ListSort, EachColumnSortsInTheEnginesOrderForItsKey)
{
    const struct {
        const char* field;
        FieldType type;
        TListSorter::Result result;
        const char* key;
        const char* names;
    } cases[] = {
        {"KODE", FieldType::String, TListSorter::Result::Tag, "KODE", "Ødegård,Brun,Berg,Åsen,aas"},
        {"NAVN", FieldType::String, TListSorter::Result::Tag, "UP(NAVN)", "aas,Berg,Brun,Ødegård,Åsen"},
        {"DATO", FieldType::Date, TListSorter::Result::Tag, "DTOS(DATO)", "Ødegård,Berg,Åsen,Brun,aas"},
        {"POSTSTED", FieldType::String, TListSorter::Result::Temporary, "UP(POSTSTED)", "aas,Berg,Åsen,Brun,Ødegård"},
        {"BELOP", FieldType::Float, TListSorter::Result::Temporary, "BELOP", "Ødegård,Brun,Berg,Åsen,aas"},
    };
    TListSorter sorter(*table);
    sorter.BuildExpressionList();
    // BuildExpressionList gathers the keys of the existing tags, each wrapped in asterisks, in tag
    // order.
    EXPECT_EQ(sorter.IndexExpressions(), QStringList({"*KODE*", "*UP(NAVN)*", "*DTOS(DATO)*"}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // Field names are passed in lower case, so matching a column to its key ignores case.
        EXPECT_EQ(sorter.SortBy(QString::fromUtf8(c.field).toLower(), c.type), c.result);
        EXPECT_EQ(names(*table), QString::fromUtf8(c.names));
        // The list's cursor must visit the records in exactly the engine's order for the key, not
        // just show the same names.
        EXPECT_EQ(table->cursor()->recnos(), engineOrder(path(), c.key));
    }
    // The two temporary keys are appended after the tag keys, and TemporaryCount counts only those
    // two.
    EXPECT_EQ(sorter.IndexExpressions(),
              QStringList({"*KODE*", "*UP(NAVN)*", "*DTOS(DATO)*", "*UP(POSTSTED)*", "*BELOP*"}));
    EXPECT_EQ(sorter.TemporaryCount(), 2);
}

TEST_F(ListSort, SortingAgainByTheSameColumnReversesTheOrder)
{
    TListSorter sorter(*table);
    sorter.BuildExpressionList();
    const struct {
        const char* field;
        TListSorter::Result result;
        const char* names;
    } clicks[] = {
        {"KODE", TListSorter::Result::Tag, "Ødegård,Brun,Berg,Åsen,aas"},
        {"KODE", TListSorter::Result::Reversed, "aas,Åsen,Berg,Brun,Ødegård"},
        {"KODE", TListSorter::Result::Reversed, "Ødegård,Brun,Berg,Åsen,aas"},
        {"KODE", TListSorter::Result::Reversed, "aas,Åsen,Berg,Brun,Ødegård"},
        // Another column starts ascending again.
        {"NAVN", TListSorter::Result::Tag, "aas,Berg,Brun,Ødegård,Åsen"},
        {"POSTSTED", TListSorter::Result::Temporary, "aas,Berg,Åsen,Brun,Ødegård"},
        {"POSTSTED", TListSorter::Result::Reversed, "Ødegård,Brun,Åsen,Berg,aas"},
        // Back to the column: its temporary index is used again, not built again.
        {"KODE", TListSorter::Result::Tag, "Ødegård,Brun,Berg,Åsen,aas"},
        {"POSTSTED", TListSorter::Result::Tag, "aas,Berg,Åsen,Brun,Ødegård"},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.field);
        // Each click on the column already in force reverses it and reports Reversed; a click on a
        // new column starts ascending.
        EXPECT_EQ(sorter.SortBy(QString::fromUtf8(c.field), FieldType::String), c.result);
        EXPECT_EQ(names(*table), QString::fromUtf8(c.names));
    }
    // Only POSTSTED needed a temporary index. Going back to it reports Tag, because the index
    // built on the earlier click is reused.
    EXPECT_EQ(sorter.TemporaryCount(), 1);
}

TEST_F(ListSort, FindsTheEntryByKeyShape)
{
    TListSorter sorter(*table);
    // These keys join fields, choose between fields, or upper-case a sum of fields.
    table->cursor()->createTag({"SAMMEN", "POSTSTED+KODE", "", false, false});
    table->cursor()->createTag({"VALG", "IF(BELOP>0,KODE,NAVN)", "", false, false});
    table->cursor()->createTag({"STOR", "UPPER(KODE+NAVN)", "", false, false});
    sorter.BuildExpressionList();
    const struct {
        const char* field;
        int entry;
    } cases[] = {{"KODE", 0}, {"NAVN", 1}, {"DATO", 2}, {"POSTSTED", 3}, {"BELOP", 4}, {"ANNET", -1}, {"", -1}};
    // None of the extra keys counts as a column's entry. The five columns keep entries 0 to 4, and
    // an unknown or empty name gives -1.
    for (const auto& c : cases) EXPECT_EQ(sorter.FindEntry(QString::fromUtf8(c.field)), c.entry) << c.field;
}

TEST_F(ListSort, ATemporaryIndexBelongsToItsListAlone)
{
    // Counts the index files in the system temporary folder, to show later that the sorting adds
    // none there.
    const auto tempFiles = [] {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
            n += e.path().extension() == ".idx";
        return n;
    };
    const int idxBefore = tempFiles();
    auto other = open();
    TListSorter mine(*table), theirs(*other);
    mine.BuildExpressionList();
    theirs.BuildExpressionList();
    ASSERT_EQ(mine.SortBy(QStringLiteral("POSTSTED"), FieldType::String), TListSorter::Result::Temporary);
    ASSERT_EQ(theirs.SortBy(QStringLiteral("POSTSTED"), FieldType::String), TListSorter::Result::Temporary);
    // Closing the first list must not disturb the second list's temporary index on the same key.
    table->close();
    EXPECT_EQ(names(*other), QStringLiteral("aas,Berg,Åsen,Brun,Ødegård"));
    // A record the other list writes moves in its own index.
    other->locate({QStringLiteral("NAVN")}, {QStringLiteral("aas")});
    other->edit();
    // Moving aas from Bergen to Vik places it after the two Oslo rows and before ålesund in the
    // other list's own index.
    other->field(QStringLiteral("POSTSTED")).setValue(QStringLiteral("Vik"));
    other->post();
    EXPECT_EQ(names(*other), QStringLiteral("Berg,Åsen,aas,Brun,Ødegård"));
    // Both temporary indexes together add no index file to the temporary folder.
    EXPECT_EQ(tempFiles(), idxBefore);
}

TEST_F(ListSort, ListsOnOneTableKeepTheirOwnTemporaryOrders)
{
    auto second = open();
    auto third = open();
    TListSorter a(*table), b(*second), c(*third);
    const struct {
        TListSorter* sorter;
        zv::db::TableDataSet* list;
        const char* field;
        FieldType type;
        const char* defaultExpression;
        const char* names;
    } steps[] = {
        {&a, table.get(), "POSTSTED", FieldType::String, "", "aas,Berg,Åsen,Brun,Ødegård"},
        {&b, second.get(), "BELOP", FieldType::Float, "", "Ødegård,Brun,Berg,Åsen,aas"},
        {&c, third.get(), "NAVN", FieldType::String, "", "aas,Berg,Brun,Ødegård,Åsen"},
    };
    for (const auto& s : steps) {
        s.sorter->BuildExpressionList();
        ASSERT_NE(s.sorter->SortBy(QString::fromUtf8(s.field), s.type, QString::fromUtf8(s.defaultExpression)),
                  TListSorter::Result::Nothing);
    }
    // Different keys on the same table get different index names.
    EXPECT_NE(table->indexName(), second->indexName());
    // Each list still reads its own order after the others built theirs.
    for (const auto& s : steps) EXPECT_EQ(names(*s.list), QString::fromUtf8(s.names)) << s.field;
    // The same key asked for again by another list is the same index.
    TListSorter again(*second);
    again.BuildExpressionList();
    again.SortBy(QStringLiteral("POSTSTED"), FieldType::String);
    // A further list asking for POSTSTED gets the index the first list already built, and both
    // lists read the same order.
    EXPECT_EQ(second->indexName(), table->indexName());
    EXPECT_EQ(names(*second), QStringLiteral("aas,Berg,Åsen,Brun,Ødegård"));
    EXPECT_EQ(names(*table), QStringLiteral("aas,Berg,Åsen,Brun,Ødegård"));
}

TEST_F(ListSort, ATableLockedByAnotherStationBuildsNoIndex)
{
    // A second cursor holds a lock on record 2, as another station would.
    auto station = xb::Cursor::open(path());
    ASSERT_TRUE(station->table().lockRecord(2));
    TListSorter sorter(*table);
    sorter.BuildExpressionList();
    // The build fails with LockFailed and leaves no partial entry: the count stays 0 and only the
    // three tag keys remain.
    EXPECT_THROW(sorter.SortBy(QStringLiteral("POSTSTED"), FieldType::String), TListSorter::LockFailed);
    EXPECT_EQ(sorter.TemporaryCount(), 0);
    EXPECT_EQ(sorter.IndexExpressions().size(), 3);
    station->table().unlockRecord(2);
    // Once the lock is released, the same request builds the index.
    EXPECT_EQ(sorter.SortBy(QStringLiteral("POSTSTED"), FieldType::String), TListSorter::Result::Temporary);
}

TEST_F(ListSort, QuickSearchLandsOnTheFirstKeyBeginningWithTheTextElseTheNextKey)
{
    // Matching ignores case. When no key begins with the text, the cursor lands on the next larger
    // key: BO lands on Brun, C on Ødegård after Brun, and K035 on K04, which is Åsen.
    const struct {
        const char* order;
        const char* text;
        bool found;
        const char* lands;
    } cases[] = {
        {"NAVN", "b", true, "Berg"},
        {"NAVN", "br", true, "Brun"},
        {"NAVN", "BRU", true, "Brun"},
        {"NAVN", "bo", false, "Brun"},
        {"NAVN", "ø", true, "Ødegård"},
        {"NAVN", "Å", true, "Åsen"},
        {"NAVN", "aa", true, "aas"},
        {"NAVN", "c", false, "Ødegård"},
        {"NAVN", "zz", false, "Ødegård"},
        {"NAVN", "ååå", false, "Åsen"},
        {"KODE", "k0", true, "Ødegård"},
        {"KODE", "k02", true, "Brun"},
        {"KODE", "k035", false, "Åsen"},
        {"KODE", "A", false, "Ødegård"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.order) + " " + c.text);
        table->setIndexName(QString::fromUtf8(c.order));
        // Starting each case at the last record makes a landing on another row visible.
        table->last();
        EXPECT_EQ(QuickSearch(*table, QString::fromUtf8(c.text)), c.found);
        EXPECT_EQ(current(), QString::fromUtf8(c.lands));
    }
}

TEST_F(ListSort, QuickSearchByDateAndOnANumberIndex)
{
    table->setIndexName(QStringLiteral("DATO"));
    EXPECT_TRUE(QuickSearchDate(*table, QDate(2005, 3, 3)));
    EXPECT_EQ(current(), QStringLiteral("Brun"));
    // No record has this date, so the cursor lands on Åsen, the next date in DATO order.
    EXPECT_FALSE(QuickSearchDate(*table, QDate(2002, 1, 1)));
    EXPECT_EQ(current(), QStringLiteral("Åsen"));
    TListSorter sorter(*table);
    sorter.BuildExpressionList();
    sorter.SortBy(QStringLiteral("BELOP"), FieldType::Float);
    // On the temporary BELOP index, 40 is found at Åsen; 35,5 is not found and lands on Åsen as
    // the next larger amount.
    EXPECT_TRUE(QuickSearch(*table, QStringLiteral("40")));
    EXPECT_EQ(current(), QStringLiteral("Åsen"));
    EXPECT_FALSE(QuickSearch(*table, QStringLiteral("35,5")));
    EXPECT_EQ(current(), QStringLiteral("Åsen"));
}

TEST(QuickSearchKeyText, FoldsForUpKeysAndUpperCasesOthers)
{
    zv::testing::bindUpThroughRegistration();
    // The UP function and its fold table must be in place before QuickSearchKey can fold text for
    // UP keys.
    ASSERT_TRUE(LoadTextfold(QStringLiteral(ZV_BIN_DIR "/textfold")));
    const struct {
        const char* key;
        const char* text;
        const char* result;
    } cases[] = {
        {"NAVN", "øst", "ØST"}, {"UPPER(NAVN)", "åsen", "ÅSEN"}, {"UP(NAVN)", "øst", "\\ST"},
        {"up(navn)+kode", "Ærø", "[R\\"}, {"KODE", "k1", "K1"},
    };
    // The text is folded through the table only when the key starts with UP, in any case and even
    // when followed by +kode. Plain fields and UPPER keys are only upper-cased.
    for (const auto& c : cases)
        EXPECT_EQ(QuickSearchKey(QString::fromUtf8(c.key), QString::fromUtf8(c.text)), QString::fromUtf8(c.result))
            << c.key;
}

TEST_F(ListSort, DropDownListsDistinctValuesFromTheCurrentRecordOn)
{
    TListSorter sorter(*table);
    sorter.BuildExpressionList();
    sorter.SortBy(QStringLiteral("POSTSTED"), FieldType::String);
    const struct {
        int from;   // records skipped from the first
        int max;
        const char* values;
    } cases[] = {{0, 10, "Bergen,Oslo,ålesund,Ås"}, {0, 2, "Bergen,Oslo"}, {2, 10, "Oslo,ålesund,Ås"}, {4, 10, "Ås"}};
    // Values are distinct, follow POSTSTED order and start at the current record. Skipping two
    // records starts at Åsen, the second Oslo, so Bergen is left out and Oslo appears once.
    for (const auto& c : cases) {
        table->first();
        table->moveBy(c.from);
        EXPECT_EQ(DropDownValues(*table, QStringLiteral("POSTSTED"), c.max).join(QLatin1Char(',')),
                  QString::fromUtf8(c.values))
            << c.from;
    }
}

} // namespace
