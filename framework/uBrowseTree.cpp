/*
 * Runs the group tree beside a list's grid and ties the chosen node to the list table's scope.
 * Show saves the table's index, switches to the tree's index and fills the widget from the cache,
 * or builds it through BuildTreeHook or the base BuildTree. Trees built by the hook come back
 * through ShowNodes, and trees built by BuildTree are filled directly; both paths save the cache.
 * Choosing a node sets the table's scope, and Hide restores the base filter and scope and the
 * index saved by Show. After the first build in a window, built_ makes Show rebuild instead of
 * reading the cache.
 */
#include "uBrowseTree.h"

#include "core/uTraceList.h"
#include "db/TableDataSet.h"
#include "sys/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTreeWidget>

TBrowseTree::TBrowseTree(QWidget* owner, zv::db::TableDataSet& table, const QString& windowName)
    : QObject(owner), table_(table), windowName_(windowName)
{
    // Owned by the owner widget and hidden until Show.
    twBrowse = new QTreeWidget(owner);
    twBrowse->setObjectName(QStringLiteral("twBrowse"));
    twBrowse->setHeaderHidden(true);
    twBrowse->hide();
    // itemClicked as well as currentItemChanged, so clicking the node that is already current
    // applies its scope again.
    connect(twBrowse, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { NodeSelected(item); });
    connect(twBrowse, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { NodeSelected(item); });

    tvPopup = new QMenu(twBrowse);
    tvPopup->setObjectName(QStringLiteral("tvPopup"));
    auto item = [this](const char* name, const QString& text, auto slot) {
        QAction* a = tvPopup->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
    };
    item("Ekspander1", QStringLiteral("&Ekspander"), [this] { ExpandAll(); });
    item("Lukkalle1", QStringLiteral("&Lukk alle"), [this] { CollapseAll(); });
    item("Oppdater1", QStringLiteral("&Oppdater"), [this] { Rebuild(); });
    twBrowse->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(twBrowse, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { tvPopup->popup(twBrowse->viewport()->mapToGlobal(at)); });
}

QString TBrowseTree::CachePath() const { return TreeCachePath(CacheFolder, windowName_); }

void TBrowseTree::Fill(const QVector<TTreeNode>& nodes)
{
    // Signals are blocked so clearing and refilling do not fire currentItemChanged, which would
    // rescope the table through NodeSelected.
    const QSignalBlocker block(twBrowse);
    twBrowse->clear();
    for (const TTreeNode& n : nodes) {
        auto* root = new QTreeWidgetItem(twBrowse, {n.text});
        root->setData(0, Qt::UserRole, n.code);
        // Two levels only: a child's own children are not added. Each item keeps its group code in
        // Qt::UserRole for NodeSelected.
        for (const TTreeNode& c : n.children) {
            auto* child = new QTreeWidgetItem(root, {c.text});
            child->setData(0, Qt::UserRole, c.code);
        }
    }
}

void TBrowseTree::Show()
{
    // Saved on every Show, so Hide returns the order the list had just before.
    indexBefore_ = table_.indexName();
    twBrowse->show();
    if (!TreeIndexName.isEmpty()) table_.setIndexName(TreeIndexName);
    // Built before in this window: built again, so it shows today's groups.
    // Never built and no cache: built now (the question says it may take time).
    if (!built_) {
        // The cache is read only until the tree has been built once in this window.
        if (const auto cached = LoadTreeCache(CachePath())) {
            Fill(*cached);
            return;
        }
    }
    Rebuild();
}

void TBrowseTree::Rebuild()
{
    {
        // Blocked only while clearing; the build that follows may select a node and scope the
        // list.
        const QSignalBlocker block(twBrowse);
        twBrowse->clear();
    }
    if (BuildTreeHook) BuildTreeHook();
    else BuildTree();
}

void TBrowseTree::ShowNodes(const QVector<TTreeNode>& nodes)
{
    built_ = true;
    Fill(nodes);
    twBrowse->show();
    // Setting the current item emits currentItemChanged, so the list is scoped to the first group
    // at once.
    if (twBrowse->topLevelItemCount() > 0) twBrowse->setCurrentItem(twBrowse->topLevelItem(0));
    SaveCache(nodes);
}

void TBrowseTree::SaveCache(const QVector<TTreeNode>& nodes)
{
    // The tree is shown all the same; only the next start builds it again.
    if (!SaveTreeCache(CachePath(), nodes))
        TraceFailure(QStringLiteral("Trelisten til ") + windowName_, QStringLiteral("kunne ikke lagre ") + CachePath());
}

void TBrowseTree::Hide()
{
    twBrowse->hide();
    if (!BaseFilter.isEmpty()) table_.setFilterExpression(BaseFilter);
    // Start and end of the scope are the same value; without a base scope, any scope a node set is
    // cleared.
    if (!BaseScopeValue.isEmpty()) table_.setScope(BaseScopeValue, BaseScopeValue);
    else if (table_.hasScope()) table_.clearScope();
    table_.setIndexName(indexBefore_);
}

bool TBrowseTree::BuildTree()
{
    // When the user declines, nothing changes and built_ keeps its value.
    if (!zv::sys::Dialogs::current().okCancel(
            QStringLiteral("Denne rutinen kan ta litt tid første gang.\rEr du sikker på at du vil opprette en treliste?"),
            QStringLiteral("Oppdatere hjelpebilde")))
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Set before building, so a failed build still makes the next Show rebuild rather than read an
    // older cache.
    built_ = true;
    QVector<TTreeNode> nodes;
    try {
        nodes = BuildTreeFromTable(table_, TreeKeyField, TreeTextField, TreeIndexName, BaseScopeValue);
    } catch (const std::exception& e) {
        // The wait cursor is restored on both the failure and the success path.
        QApplication::restoreOverrideCursor();
        zv::sys::Dialogs::current().error(QStringLiteral("Kunne ikke lage trelisten: ") + QString::fromUtf8(e.what()));
        return false;
    }
    QApplication::restoreOverrideCursor();
    // Unlike ShowNodes, no node is chosen here (Fill blocks signals), so the list is not scoped;
    // the table only moves to its first record.
    Fill(nodes);
    SaveCache(nodes);
    if (table_.active()) table_.first();
    return true;
}

void TBrowseTree::NodeSelected(QTreeWidgetItem* item)
{
    if (!item) return;
    // The index is switched only when the table's differs from it, compared case-insensitively.
    if (!TreeIndexName.isEmpty() && table_.indexName().compare(TreeIndexName, Qt::CaseInsensitive) != 0)
        table_.setIndexName(TreeIndexName);
    const TTreeNode node{item->data(0, Qt::UserRole).toString(), item->text(0), {}};
    QTreeWidgetItem* parentItem = item->parent();
    // Only the parent's code is needed; a top-level node passes no parent to TreeScopeValue.
    const TTreeNode parent{parentItem ? parentItem->data(0, Qt::UserRole).toString() : QString(), QString(), {}};
    const QString scope = TreeScopeValue(BaseScopeValue, parentItem ? &parent : nullptr, node);
    table_.setScope(scope, scope);
}

void TBrowseTree::ExpandAll() { twBrowse->expandAll(); }

void TBrowseTree::CollapseAll() { twBrowse->collapseAll(); }
