// TBrowseTree: the group-code tree a list shows beside its grid ("Utforsk").
// Showing orders the list by the tree's index and shows the cached tree (or
// the tree built earlier in this window); a click on a node scopes the list
// to that group; hiding gives the list its base scope and order back.
#pragma once

#include "uListTree.h"

#include <QObject>
#include <QString>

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
    QString TreeKeyField;
    QString TreeTextField;
    QString TreeIndexName;
    QString BaseFilter;
    QString BaseScopeValue;
    // Where the tree is cached (the local work folder).
    QString CacheFolder;

    bool Built() const { return built_; }
    void Show();
    void Hide();
    // Builds the tree from the table and caches it; false when the user
    // declined the question.
    bool BuildTree();
    // Scopes the list to the selected node.
    void NodeSelected(QTreeWidgetItem* item);
    void ExpandAll();
    void CollapseAll();

private:
    void Fill(const QVector<TTreeNode>& nodes);
    QString CachePath() const;

    zv::db::TableDataSet& table_;
    QString windowName_;
    QString indexBefore_;
    bool built_ = false;
};
