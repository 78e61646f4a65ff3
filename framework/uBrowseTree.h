// TBrowseTree: the group-code tree a list shows beside its grid ("Utforsk").
// Showing orders the list by the tree's index and shows the cached tree (or
// builds it: again when it was built earlier in this window, the first time
// when there is no cache); a click on a node scopes the list to that group;
// hiding gives the list its base scope and order back. Its popup offers
// "&Ekspander", "&Lukk alle" and "&Oppdater" (build again).
#pragma once

#include "uListTree.h"

#include <QObject>
#include <QString>

#include <functional>

class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace zv::db {
class TableDataSet;
}

class TBrowseTree : public QObject {
    Q_OBJECT
public:
    TBrowseTree(QWidget* owner, zv::db::TableDataSet& table, const QString& windowName);

    QTreeWidget* twBrowse = nullptr;
    QMenu* tvPopup = nullptr;
    QString TreeKeyField;
    QString TreeTextField;
    QString TreeIndexName;
    QString BaseFilter;
    QString BaseScopeValue;
    // Where the tree is cached (the local work folder).
    QString CacheFolder;
    // The list's BuildTree (a register may build its own tree); the base
    // BuildTree below when unset. Showing and "&Oppdater" run it.
    std::function<void()> BuildTreeHook;

    bool Built() const { return built_; }
    void Show();
    void Hide();
    // Builds the tree from the table and caches it; false when the user
    // declined the question.
    bool BuildTree();
    // A tree built elsewhere (a register's own): shown, cached, marked
    // built, its first node chosen.
    void ShowNodes(const QVector<TTreeNode>& nodes);
    // "&Oppdater": the tree emptied and built again.
    void Rebuild();
    // Scopes the list to the selected node.
    void NodeSelected(QTreeWidgetItem* item);
    void ExpandAll();
    void CollapseAll();

private:
    void Fill(const QVector<TTreeNode>& nodes);
    void SaveCache(const QVector<TTreeNode>& nodes);
    QString CachePath() const;

    zv::db::TableDataSet& table_;
    QString windowName_;
    QString indexBefore_;
    bool built_ = false;
};
