#include "ArchiveSettings.h"

#include "core/UserDirectory.h"
#include "core/zvDmLookup.h"

bool UsesKCodes()
{
    const QString kode = QStringLiteral("KKODER");
    return dmLookup ? dmLookup->SettingFlag(kode) : SettingFlagOn(kode, QString());
}
