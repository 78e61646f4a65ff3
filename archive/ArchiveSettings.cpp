#include "ArchiveSettings.h"

#include "core/zvDmLookup.h"

bool KCodesChosen(const QString& setting)
{
    const QString text = setting.trimmed().toUpper();
    return text.isEmpty() || text.startsWith(QLatin1Char('J'));
}

bool UsesKCodes()
{
    if (!dmLookup)
        return true;
    return KCodesChosen(dmLookup->CodeText(QStringLiteral("*"), QStringLiteral("KKODER")));
}
