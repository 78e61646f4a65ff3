// Folding of typed search texts, and its agreement with the index function UP.
#include "core/zvUp.h"

#include "sys/testing/TestDialogs.h"
#include "textfold/testing/BindUp.h"
#include "xbase/CodePage.h"
#include "xbase/Cursor.h"
#include "xbase/Expression.h"
#include "xbase/Table.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class UpperOemTest : public ::testing::Test {
protected:
    // Loads the textfold library from the build's binary folder once for the whole suite, before
    // any of its cases run.
    static void SetUpTestSuite() { ASSERT_TRUE(LoadTextfold(QStringLiteral(ZV_BIN_DIR "/textfold"))); }
};

struct FoldCase {
    const char* text;   // UTF-8, as typed
    // The folded text that UpperOem is expected to give, as the index stores it.
    const char* key;
};

class UpperOemCases : public UpperOemTest, public ::testing::WithParamInterface<FoldCase> {};

TEST_P(UpperOemCases, FoldsLikeTheIndex)
{
    EXPECT_EQ(UpperOem(QString::fromUtf8(GetParam().text)), GetParam().key);
}

// Müller shows that an umlaut loses its mark, O'Neil that an apostrophe becomes a space, and Ĉ
// that a letter outside the code page becomes "?". An empty text folds to an empty key.
INSTANTIATE_TEST_SUITE_P(Texts, UpperOemCases,
                         ::testing::Values(FoldCase{"Ærø", "[R\\"}, FoldCase{"åsen", "]SEN"},
                                           FoldCase{"Müller", "MULLER"}, FoldCase{"øvre Årdal", "\\VRE ]RDAL"},
                                           FoldCase{"O'Neil", "O NEIL"}, FoldCase{"", ""},
                                           FoldCase{"Ĉ", "?"}));

TEST_F(UpperOemTest, UsesTheFirst255Characters)
{
    // A 300-character text gives 255 characters, so the fold keeps only the first 255.
    EXPECT_EQ(UpperOem(QString(300, QLatin1Char('a'))), std::string(255, 'A'));
}

TEST(Textfold, AMissingLibraryIsReportedOnce)
{
    // TestDialogs collects the dialog texts so the error can be compared; nothing is shown.
    zv::sys::TestDialogs dialogs;
    // Unloads the library first, so the load below is attempted from scratch.
    FreeTextfold();
    EXPECT_FALSE(LoadTextfold(QStringLiteral("/finnes/ikke/textfold")));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Kunne ikke laste TEXTFOLD.DLL")});
    EXPECT_FALSE(TextfoldLoaded());
    // With no library loaded, UpperOem gives an empty string.
    EXPECT_EQ(UpperOem(QStringLiteral("abc")), "");
    // Reloads the real library, so later tests in the run still find it.
    EXPECT_TRUE(LoadTextfold(QStringLiteral(ZV_BIN_DIR "/textfold")));
}

// An index on T+UP(TEKST) built with UP bound through the registration file
// finds Norwegian names from the folded search text.
TEST_F(UpperOemTest, SeeksNorwegianNamesInAnUpIndex)
{
    QTemporaryDir dir;
    // UP must be bound before the tag is created, so that the index and UpperOem fold alike.
    zv::testing::bindUpThroughRegistration();
    const std::string dbf = dir.filePath(QStringLiteral("NMK50.DBF")).toStdString();
    xb::Table::create(dbf, xb::Table::parseFieldDefinitions("T,C,1,0,KODE,C,6,0,TEKST,C,30,0"));
    auto c = xb::Cursor::open(dbf, xb::OpenMode::Exclusive);
    const char* names[] = {"Ålesund", "Ærø", "Ørsta", "Zeta", "ålen", "Müller"};
    for (const char* n : names) {
        xb::Record rec = c->table().blank();
        c->table().setValue(rec, 0, xb::Value::chars("B"));
        c->table().setValue(rec, 2, xb::Value::chars(xb::fromUtf8(n, xb::CodePage::Cp850)));
        c->append(rec);
    }
    // Every record has T = "B", so each sought key below starts with "B".
    c->createTag({"NMK502", "T+UP(TEKST)", "", false, false});
    c->setOrder("NMK502");
    const struct { const char* typed; uint32_t recno; } seeks[] = {
        {"ærø", 2}, {"ØRSTA", 3}, {"mul", 6}, {"ålesund", 1}, {"åle", 5}};
    for (const auto& s : seeks) {
        // "åle" folds to a prefix of both ålen (5) and Ålesund (1); a seek lands on the first key
        // that starts with it, which is ålen's shorter key.
        EXPECT_TRUE(c->seek(xb::Value::chars("B" + UpperOem(QString::fromUtf8(s.typed))))) << s.typed;
        EXPECT_EQ(c->recno(), s.recno) << s.typed;
    }
    // The Norwegian letters sort after Z, in the order Æ, Ø, Å.
    std::vector<uint32_t> order = c->recnos();
    // Müller (6) and Zeta (4) come first, then Ærø (2), Ørsta (3), ålen (5) and Ålesund (1).
    EXPECT_EQ(order, (std::vector<uint32_t>{6, 4, 2, 3, 5, 1}));
}

} // namespace
