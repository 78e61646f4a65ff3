// The group-code tree: roots per two-character group, children per third and
// fourth character when keys are long, scopes of the nodes, and the cache.
#include "ListFixture.h"

#include "framework/uListTree.h"

#include <QFile>

namespace {

// Feeds the keys and texts to BuildTreeNodes one pair per callback call and returns false once the
// keys run out; a key without a text gets an empty one.
QVector<TTreeNode> build(const QStringList& keys, const QStringList& texts = {})
{
    qsizetype i = 0;
    return BuildTreeNodes([&](QString& key, QString& text) {
        if (i >= keys.size()) return false;
        key = keys[i];
        text = i < texts.size() ? texts[i] : QString();
        ++i;
        return true;
    });
}

TEST(ListTree, RootsPerGroupAndChildrenOnlyForLongKeys)
{
    // With keys of at most four characters only roots appear. AC gets a root from AC02 even though
    // no AC key exists, and its text is just the code. A five-character key adds children from the
    // third and fourth characters, so AB01X and AB01Y share child 01. The root text is cut to 28
    // characters: the code, a space and 25 characters of text.
    const struct {
        const char* name;
        QStringList keys;
        QStringList texts;
        QVector<TTreeNode> tree;
    } cases[] = {
        {"short keys: roots only", {"AB", "AB01", "AC02", "BA"}, {"Alfa", "", "", "Bravo"},
         {{"AB", "AB Alfa", {}}, {"AC", "AC", {}}, {"BA", "BA Bravo", {}}}},
        {"long keys: children per third and fourth character",
         {"AB", "AB01X", "AB01Y", "AB02", "AC01"}, {"Alfa gruppe med en lang tekst her", "", "", "", ""},
         {{"AB", "AB Alfa gruppe med en lang t", {{"01", "01", {}}, {"02", "02", {}}}}, {"AC", "AC", {{"01", "01", {}}}}}},
        {"nothing", {}, {}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(build(c.keys, c.texts), c.tree) << c.name;
}

TEST(ListTree, NodesScopeToTheBaseScopeAndTheirCodes)
{
    const TTreeNode root{"AB", "AB Alfa", {{"01", "01", {}}}};
    // The scope value is the base scope, then the parent's code if any, then the node's code: T,
    // AB and 01 give TAB01.
    EXPECT_EQ(TreeScopeValue(QString(), nullptr, root), QStringLiteral("AB"));
    EXPECT_EQ(TreeScopeValue(QStringLiteral("T"), nullptr, root), QStringLiteral("TAB"));
    EXPECT_EQ(TreeScopeValue(QStringLiteral("T"), &root, root.children[0]), QStringLiteral("TAB01"));
}

TEST(ListTree, CacheReadsBackAndIgnoresOtherFiles)
{
    QTemporaryDir dir;
    // The cache file is the window name with a .tre suffix in the given folder.
    const QString path = TreeCachePath(dir.path(), QStringLiteral("frmAdr"));
    EXPECT_EQ(path, dir.filePath(QStringLiteral("frmAdr.tre")));
    const QVector<TTreeNode> tree{{"AB", "AB Alfa\tmed tab", {{"01", "01", {}}}}, {"AC", "AC", {}}};
    ASSERT_TRUE(SaveTreeCache(path, tree));
    const auto read = LoadTreeCache(path);
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->size(), 2);
    // A tab in a node text reads back as a space.
    EXPECT_EQ((*read)[0].text, QStringLiteral("AB Alfa med tab"));
    EXPECT_EQ((*read)[0].children, tree[0].children);
    EXPECT_EQ((*read)[1], tree[1]);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A file not in the cache's own format and a missing file both give no value rather than a
    // partial tree.
    f.write("AB\n  01\n");
    f.close();
    EXPECT_FALSE(LoadTreeCache(path).has_value());
    EXPECT_FALSE(LoadTreeCache(dir.filePath(QStringLiteral("ingen.tre"))).has_value());
}

class ListTreeTable : public ListFixture {};

TEST_F(ListTreeTable, BuildsFromTheTableInTheTreeOrder)
{
    // Codes K01..K05: one group "K0" whose longest key is three characters long.
    const QVector<TTreeNode> tree = BuildTreeFromTable(*table, QStringLiteral("KODE"), QString(), QStringLiteral("KODE"), {});
    EXPECT_EQ(tree, (QVector<TTreeNode>{{"K0", "K0", {}}}));
    const QVector<TTreeNode> byPlace =
        BuildTreeFromTable(*table, QStringLiteral("UPPER(POSTSTED)"), QStringLiteral("NAVN"), QStringLiteral("KODE"), {});
    // In code order the places are Ås, ålesund, Oslo, Oslo, Bergen; only "Ås" is a two-character key.
    EXPECT_EQ(byPlace, (QVector<TTreeNode>{{"ÅS", "ÅS Ødegård", {}},
                                           {"ÅL", "ÅL", {{"ES", "ES", {}}}},
                                           {"OS", "OS", {{"LO", "LO", {}}}},
                                           {"BE", "BE", {{"RG", "RG", {}}}}}));
    // With base scope K0, the key KODE+POSTSTED gives five children under K0, the first coded "1
    // ".
    const QVector<TTreeNode> scoped =
        BuildTreeFromTable(*table, QStringLiteral("KODE+POSTSTED"), QString(), QStringLiteral("KODE"), QStringLiteral("K0"));
    ASSERT_EQ(scoped.size(), 1);
    EXPECT_EQ(scoped[0].children.size(), 5);
    EXPECT_EQ(scoped[0].children[0].code, QStringLiteral("1 "));
}

} // namespace

#include "framework/uBrowseTree.h"

#include "sys/testing/TestDialogs.h"

#include <QTreeWidget>

namespace {

class BrowseTree : public ListFixture {
protected:
    zv::sys::TestDialogs dialogs;
    QWidget owner;
};

TEST_F(BrowseTree, BuildsCachesAndScopesTheListToANode)
{
    table->setIndexName(QStringLiteral("NAVN"));
    TBrowseTree tree(&owner, *table, QStringLiteral("frmPerson"));
    tree.CacheFolder = dir.path();
    // The tree is built from KODE+POSTSTED in KODE order while the list itself stays in NAVN
    // order.
    tree.TreeKeyField = QStringLiteral("KODE+POSTSTED");
    tree.TreeIndexName = QStringLiteral("KODE");
    // Without a cache the first show asks before it builds; declined, the tree stays empty.
    dialogs.answer(zv::sys::DialogButton::Cancel);
    tree.Show();
    EXPECT_EQ(tree.twBrowse->topLevelItemCount(), 0);
    dialogs.answer(zv::sys::DialogButton::Ok);
    ASSERT_TRUE(tree.BuildTree());
    ASSERT_EQ(tree.twBrowse->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree.twBrowse->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 5);
    // Selecting the second child scopes the list to Brun, code K02.
    tree.twBrowse->setCurrentItem(root->child(1));
    EXPECT_EQ(names(*table), QStringLiteral("Brun"));
    // Selecting the root widens the scope to the whole group, in the tree's KODE order.
    tree.twBrowse->setCurrentItem(root);
    EXPECT_EQ(names(*table), QStringLiteral("Ødegård,Brun,Berg,Åsen,aas"));
    // Hiding removes the scope and puts the list back on NAVN.
    tree.Hide();
    EXPECT_FALSE(table->hasScope());
    EXPECT_EQ(table->indexName(), QStringLiteral("NAVN"));

    // Another window of the same name shows the cached tree without building it.
    TBrowseTree again(&owner, *table, QStringLiteral("frmPerson"));
    again.CacheFolder = dir.path();
    again.TreeIndexName = QStringLiteral("KODE");
    again.Show();
    ASSERT_EQ(again.twBrowse->topLevelItemCount(), 1);
    EXPECT_EQ(again.twBrowse->topLevelItem(0)->childCount(), 5);
    EXPECT_FALSE(again.Built());
}

} // namespace
