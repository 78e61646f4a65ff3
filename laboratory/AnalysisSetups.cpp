#include "AnalysisSetups.h"

#include "core/uGlobals.h"

QStringList SetupTradeParts(const QString& tradeCode)
{
    return {PadRight(tradeCode, 4), PadRight(tradeCode.left(2), 2) + QStringLiteral("  "), QStringLiteral("    ")};
}

QString SetupKey(const QString& tradePart, const QString& setupCode)
{
    return QStringLiteral("G") + PadRight(tradePart + setupCode.trimmed(), 6);
}
