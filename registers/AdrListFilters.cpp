/*
 * Builds the engine filter expressions the addressee list applies for an action's Tag, and answers
 * the trade filter's marker record by record. CategoryFlagExpression supplies each category test.
 */
#include "AdrListFilters.h"

#include "AdrCategories.h"

#include <QStringList>

namespace {

QString NoneOf(std::initializer_list<int> positions)
{
    QStringList parts;
    for (int p : positions) parts << QStringLiteral("!") + CategoryFlagExpression(p);
    // The negated flags are joined with .AND., so positions 1-3 give three negated tests with no
    // brackets round them.
    return parts.join(QStringLiteral(" .AND. "));
}

QString AnyOf(std::initializer_list<int> positions)
{
    QStringList parts;
    for (int p : positions) parts << CategoryFlagExpression(p);
    // The brackets keep the .OR. chain a single term inside a larger expression.
    return QStringLiteral("(") + parts.join(QStringLiteral(" .OR. ")) + QStringLiteral(")");
}

} // namespace

QString TradeFilterExpression()
{
    return QStringLiteral("SUBSTR(BRANSJE,1,2)=\"5\"");
}

QString AdrBrowseFilter(int tag)
{
    switch (tag) {
    case 1: return NoneOf({1, 2, 3});
    case 2: return AnyOf({1, 2, 3});
    case 5: return CategoryFlagExpression(4);
    case 6: return CategoryFlagExpression(5);
    case 8: return QStringLiteral("INSPSTED = \"H\"");
    case 9: return QStringLiteral("REKV = VANNVERK");
    case kAdrTradeFilterTag: return TradeFilterExpression();
    // Tags 0, 3, 4, 7 and any other value give an empty filter.
    default: return {};
    }
}

std::optional<QString> SubunitTradeKey(const QString& virid, const QString& trade)
{
    const QString t = trade.trimmed();
    if (t.size() != 2 && t.size() != 4) return std::nullopt;
    return virid + t;
}

bool TradeFilterMatches(const QString& trade, const QString& bransje, const QString& virid,
                        const std::function<bool(const QString& key)>& hasSubunit)
{
    const QString t = trade.trimmed();
    if (t.isEmpty()) return true;
    const QString own = bransje.trimmed();
    // A two-character trade compares the first two characters of BRANSJE, so trade "12" matches
    // "1234". A trade of any other length needs equality.
    if (t.size() == 2 ? own.left(2) == t : own == t) return true;
    const std::optional<QString> key = SubunitTradeKey(virid, t);
    // A trade of neither two nor four characters, or an empty hasSubunit, gives no match here.
    return key && hasSubunit && hasSubunit(*key);
}
