/*
 * Builds the code-table keys under which an analysis set-up is sought for a trade, and the text
 * shown when a set-up names analysis codes that are gone. A caller tries the parts from
 * SetupTradeParts in order, joined to the set-up code with SetupKey.
 */
#include "AnalysisSetups.h"

#include "core/uGlobals.h"

QStringList SetupTradeParts(const QString& tradeCode)
{
    // The three parts are the whole trade code, its first two characters with two blanks, and four
    // blanks; for "AB12" this gives "AB12", "AB  " and "    ".
    return {PadRight(tradeCode, 4), PadRight(tradeCode.left(2), 2) + QStringLiteral("  "), QStringLiteral("    ")};
}

QString SetupKey(const QString& tradePart, const QString& setupCode)
{
    // The set-up code is trimmed before it is joined to the trade part, and the join is padded to
    // six after the leading "G".
    return QStringLiteral("G") + PadRight(tradePart + setupCode.trimmed(), 6);
}

QString MissingSetupAnalysesText(const QString& setupCode, const QStringList& missing)
{
    QStringList codes;
    // Blank entries are dropped and the rest trimmed, so a list of only blanks gives an empty
    // text.
    for (const QString& code : missing)
        if (!code.trimmed().isEmpty())
            codes << code.trimmed();
    if (codes.isEmpty())
        return {};
    const bool one = codes.size() == 1;
    return QStringLiteral("Oppsettet ") + setupCode.trimmed()
           + (one ? QStringLiteral(" har en analyse som ikke finnes lenger: ")
                  : QStringLiteral(" har analyser som ikke finnes lenger: "))
           + codes.join(QStringLiteral(", ")) + (one ? QStringLiteral(".\rDen blir") : QStringLiteral(".\rDe blir"))
           + QStringLiteral(" ikke lagt til. Rett oppsettet i kodetabellen.");
}
