#include "RelationEntry.h"

#include "db/TableText.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

constexpr int kRelationPart = 30;

} // namespace

std::optional<TRelationEntry> ParseRelation(const QString& entry)
{
    const QStringList parts = entry.split(QLatin1Char(';'));
    if (parts.size() < 3)
        return std::nullopt;
    TRelationEntry r{parts[0].trimmed(), parts[1].left(kRelationPart).trimmed(),
                     parts[2].left(kRelationPart).trimmed(),
                     parts.size() > 3 ? parts[3].left(kRelationPart).trimmed() : QString()};
    if (r.table.isEmpty() || r.tag.isEmpty() || r.expression.isEmpty() || r.tag == QLatin1String("*"))
        return std::nullopt;
    return r;
}

QString ScannedExpression(const TRelationEntry& r)
{
    return r.tag.startsWith(QLatin1Char('*')) ? r.tag.mid(1).trimmed() : QString();
}

QString ConditionFor(const QString& condition, const std::function<QVariant(const QString&)>& valueOf)
{
    static const QRegularExpression macro(QStringLiteral("&([A-Za-z_][A-Za-z0-9_]*)"));
    QString out;
    qsizetype at = 0;
    for (auto it = macro.globalMatch(condition); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += condition.mid(at, m.capturedStart() - at);
        out += zv::db::quoteLiteral(valueOf(m.captured(1)).toString());
        at = m.capturedEnd();
    }
    return out + condition.mid(at);
}
