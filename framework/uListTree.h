// The two-level tree of group codes a list can show beside its grid
// ("Utforsk"): a root per two-character group at the start of the tree key,
// and, when keys are longer than four characters, a child per change of the
// third and fourth characters within the group. Clicking a node scopes the
// list to the node's key. The tree is cached in a file of our own in the
// local work folder, so it shows at once the next time.
#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>
#include <optional>

namespace zv::db {
class TableDataSet;
}

struct TTreeNode {
    QString code;     // two characters
    QString text;     // the node's caption: the code, then a blank and the group's text when there is one
    QVector<TTreeNode> children;
};

bool operator==(const TTreeNode& a, const TTreeNode& b);

// Builds the tree from the tree keys in key order; `next` gives each record's
// key value and group text, and false after the last record.
QVector<TTreeNode> BuildTreeNodes(const std::function<bool(QString& key, QString& text)>& next);

// Walks the table in `indexName` order (within `baseScope` when given) and
// builds the tree from the expressions `keyField` and `textField` ("" = no
// text). The table's order and scope are left as the walk set them.
QVector<TTreeNode> BuildTreeFromTable(zv::db::TableDataSet& table, const QString& keyField, const QString& textField,
                                      const QString& indexName, const QString& baseScope);

// The scope a node selects: the base scope, the parent's code, the node's code.
QString TreeScopeValue(const QString& baseScope, const TTreeNode* parent, const TTreeNode& node);

// <localPath>/<windowName>.tre
QString TreeCachePath(const QString& localPath, const QString& windowName);
bool SaveTreeCache(const QString& path, const QVector<TTreeNode>& nodes);
// Nothing when the file is missing, not ours, or damaged.
std::optional<QVector<TTreeNode>> LoadTreeCache(const QString& path);
