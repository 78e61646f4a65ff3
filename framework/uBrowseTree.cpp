#include "uBrowseTree.h"

#include "db/TableDataSet.h"
#include "sys/Dialogs.h"

#include <QApplication>
#include <QTreeWidget>

TBrowseTree::TBrowseTree(QWidget* owner, zv::db::TableDataSet& table, const QString& windowName)
    : QObject(owner), table_(table), windowName_(windowName)
{
    twBrowse = new QTreeWidget(owner);
    twBrowse->setObjectName(QStringLiteral("twBrowse"));
    twBrowse->setHeaderHidden(true);
    twBrowse->hide();
    connect(twBrowse, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { NodeSelected(item); });
}

QString TBrowseTree::CachePath() const { return TreeCachePath(CacheFolder, windowName_); }

void TBrowseTree::Fill(const QVector<TTreeNode>& nodes)
{
    const QSignalBlocker block(twBrowse);
    twBrowse->clear();
    for (const TTreeNode& n : nodes) {
        auto* root = new QTreeWidgetItem(twBrowse, {n.text});
        root->setData(0, Qt::UserRole, n.code);
        for (const TTreeNode& c : n.children) {
            auto* child = new QTreeWidgetItem(root, {c.text});
            child->setData(0, Qt::UserRole, c.code);
        }
    }
}

void TBrowseTree::Show()
{
    indexBefore_ = table_.indexName();
    twBrowse->show();
    if (!TreeIndexName.isEmpty()) table_.setIndexName(TreeIndexName);
    if (built_) {
        BuildTree();
        return;
    }
    if (const auto cached = LoadTreeCache(CachePath())) Fill(*cached);
}

void TBrowseTree::Hide()
{
    twBrowse->hide();
    if (!BaseFilter.isEmpty()) table_.setFilterExpression(BaseFilter);
    if (!BaseScopeValue.isEmpty()) table_.setScope(BaseScopeValue, BaseScopeValue);
    else if (table_.hasScope()) table_.clearScope();
    table_.setIndexName(indexBefore_);
}

bool TBrowseTree::BuildTree()
{
    if (!zv::sys::Dialogs::current().okCancel(
            QStringLiteral("Denne rutinen kan ta litt tid første gang.\rEr du sikker på at du vil opprette en treliste?"),
            QStringLiteral("Oppdatere hjelpebilde")))
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    built_ = true;
    QVector<TTreeNode> nodes;
    try {
        nodes = BuildTreeFromTable(table_, TreeKeyField, TreeTextField, TreeIndexName, BaseScopeValue);
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        zv::sys::Dialogs::current().error(QStringLiteral("Kunne ikke lage trelisten: ") + QString::fromUtf8(e.what()));
        return false;
    }
    QApplication::restoreOverrideCursor();
    Fill(nodes);
    SaveTreeCache(CachePath(), nodes);
    return true;
}

void TBrowseTree::NodeSelected(QTreeWidgetItem* item)
{
    if (!item) return;
    if (!TreeIndexName.isEmpty() && table_.indexName().compare(TreeIndexName, Qt::CaseInsensitive) != 0)
        table_.setIndexName(TreeIndexName);
    const TTreeNode node{item->data(0, Qt::UserRole).toString(), item->text(0), {}};
    QTreeWidgetItem* parentItem = item->parent();
    const TTreeNode parent{parentItem ? parentItem->data(0, Qt::UserRole).toString() : QString(), QString(), {}};
    const QString scope = TreeScopeValue(BaseScopeValue, parentItem ? &parent : nullptr, node);
    table_.setScope(scope, scope);
}

void TBrowseTree::ExpandAll() { twBrowse->expandAll(); }

void TBrowseTree::CollapseAll() { twBrowse->collapseAll(); }
