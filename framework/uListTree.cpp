/*
 * Builds a two-level tree of group codes from the keys of a table's records and caches it in a
 * text file. BuildTreeNodes groups keys as they arrive: roots by the first two characters,
 * children by the next two. BuildTreeFromTable feeds it the records in the chosen index and scope.
 * TreeScopeValue turns a node back into a scope value. SaveTreeCache and LoadTreeCache write and
 * read the tree as tab-separated lines after a fixed first line.
 */
#include "uListTree.h"

#include "db/TableDataSet.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace {

const QString kMagic = QStringLiteral("ZORVO-TRE 1");
constexpr int kMaxGroupText = 25;

// Only a key of exactly two characters lends its text to the node, trimmed and cut to 25
// characters. Key "01" with text "  Kontor " gives "01 Kontor"; any other key gives the bare code.
QString nodeText(const QString& code, const QString& key, const QString& text)
{
    if (key.size() == 2 && !text.trimmed().isEmpty()) return code + QLatin1Char(' ') + text.trimmed().left(kMaxGroupText);
    return code;
}

} // namespace

bool operator==(const TTreeNode& a, const TTreeNode& b)
{
    if (a.code != b.code || a.text != b.text || a.children.size() != b.children.size()) return false;
    for (qsizetype i = 0; i < a.children.size(); ++i)
        if (!(a.children[i] == b.children[i])) return false;
    return true;
}

QVector<TTreeNode> BuildTreeNodes(const std::function<bool(QString& key, QString& text)>& next)
{
    QVector<TTreeNode> roots;
    qsizetype longest = 0;
    QString key, text;
    while (next(key, text)) {
        key = key.trimmed();
        longest = std::max(longest, key.size());
        const QString group = key.left(2);
        // A new root starts whenever the group differs from the previous key's, so keys must
        // arrive grouped; a group seen again later gets a second root. A two-character key
        // replaces the root's text only while that text is still the bare code.
        if (roots.isEmpty() || roots.last().code != group) roots.append({group, nodeText(group, key, text), {}});
        else if (key.size() == 2 && roots.last().text == group)
            roots.last().text = nodeText(group, key, text);
        const QString sub = key.mid(2, 2);
        auto& children = roots.last().children;
        // A child is compared only with the last child. A two-character key has an empty sub-code
        // and adds no child.
        if (!sub.isEmpty() && (children.isEmpty() || children.last().code != sub)) children.append({sub, sub, {}});
    }
    // Children are kept only when some key is longer than four characters. With keys "01", "0101"
    // and "0102", the longest is 4, so only roots remain.
    if (longest <= 4)
        for (TTreeNode& r : roots) r.children.clear();
    return roots;
}

QVector<TTreeNode> BuildTreeFromTable(zv::db::TableDataSet& table, const QString& keyField, const QString& textField,
                                      const QString& indexName, const QString& baseScope)
{
    if (!table.active()) return {};
    // Enable's destructor re-enables controls even when expressionFields or evaluate throws later
    // on.
    table.disableControls();
    struct Enable {
        zv::db::TableDataSet& t;
        ~Enable() { t.enableControls(); }
    } enable{table};
    if (!indexName.isEmpty()) table.setIndexName(indexName);
    // A non-empty baseScope becomes both bounds of the scope; an empty one clears any scope
    // already set.
    if (table.hasScope() || !baseScope.isEmpty()) {
        if (baseScope.isEmpty()) table.clearScope();
        else table.setScope(baseScope, baseScope);
    }
    // Both are read before any record is visited, so a bad one fails at once.
    const bool withText = !textField.trimmed().isEmpty();
    table.expressionFields(keyField);
    if (withText) table.expressionFields(textField);
    // A result that is not text becomes empty, so such a record yields an empty key.
    const auto asText = [&table](const QString& expression) {
        const QVariant v = table.evaluate(expression);
        return v.typeId() == QMetaType::QString ? v.toString() : QString();
    };
    table.first();
    bool started = false;
    // Stepping starts only on the second call, so the first record is read too. Eof or an empty
    // table ends the walk.
    auto next = [&](QString& key, QString& text) {
        if (started) table.next();
        started = true;
        if (table.eof() || table.isEmpty()) return false;
        key = asText(keyField);
        text = withText ? asText(textField) : QString();
        return true;
    };
    QVector<TTreeNode> nodes = BuildTreeNodes(next);
    // The table is left on its first record again.
    table.first();
    return nodes;
}

QString TreeScopeValue(const QString& baseScope, const TTreeNode* parent, const TTreeNode& node)
{
    // A child's scope joins the base, the root's two characters and the child's: base "A", root
    // "01" and child "02" give "A0102".
    if (parent) return baseScope + parent->code.left(2) + node.code.left(2);
    return baseScope + node.code.left(2);
}

QString TreeCachePath(const QString& localPath, const QString& windowName)
{
    return QDir(localPath).filePath(windowName + QStringLiteral(".tre"));
}

bool SaveTreeCache(const QString& path, const QVector<TTreeNode>& nodes)
{
    // QSaveFile replaces the target only on commit, so a failed write keeps the earlier cache.
    // Tabs and newlines become spaces so each node stays one three-field line.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
    QTextStream out(&file);
    out << kMagic << '\n';
    const auto clean = [](QString s) { return s.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' ')); };
    for (const TTreeNode& r : nodes) {
        out << "R\t" << clean(r.code) << '\t' << clean(r.text) << '\n';
        for (const TTreeNode& c : r.children) out << "C\t" << clean(c.code) << '\t' << clean(c.text) << '\n';
    }
    out.flush();
    return file.commit();
}

std::optional<QVector<TTreeNode>> LoadTreeCache(const QString& path)
{
    QFile file(path);
    // Files over 16 MiB are refused. Any malformed line makes the whole load fail rather than
    // return part of the tree: not three fields, an unknown tag, or a "C" line before any "R"
    // line. Empty lines are skipped.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 16 << 20) return std::nullopt;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty() || lines.first() != kMagic) return std::nullopt;
    QVector<TTreeNode> roots;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList parts = lines[i].split(QLatin1Char('\t'));
        if (parts.size() != 3) return std::nullopt;
        TTreeNode n{parts[1], parts[2], {}};
        if (parts[0] == QLatin1String("R")) roots << n;
        else if (parts[0] == QLatin1String("C") && !roots.isEmpty()) roots.last().children << n;
        else return std::nullopt;
    }
    return roots;
}
