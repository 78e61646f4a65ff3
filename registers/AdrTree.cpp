/*
 * Builds the two-level tree for the addressee list from code groups and municipalities. Each root
 * gets its own copy of one child list, which is built once.
 */
#include "AdrTree.h"

QVector<TTreeNode> AdrTreeNodes(const QVector<TCodeText>& groups, const QVector<TCodeText>& municipalities,
                                const QString& county)
{
    QVector<TTreeNode> children;
    const QString fylke = county.trimmed();
    for (const TCodeText& m : municipalities) {
        const QString number = m.first.trimmed();
        // An empty county gives no children. A number "0301" with county "03" gives a child with
        // code "01".
        if (fylke.isEmpty() || number.left(2) != fylke) continue;
        const QString place = number.mid(2, 2);
        children.append({place, place + QLatin1Char(' ') + m.second.trimmed(), {}});
    }
    QVector<TTreeNode> roots;
    for (const TCodeText& g : groups) {
        const QString code = g.first.trimmed();
        roots.append({code, code + QLatin1Char(' ') + g.second.trimmed(), children});
    }
    return roots;
}
