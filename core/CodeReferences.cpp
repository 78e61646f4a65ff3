#include "CodeReferences.h"

QStringList CodeKindReferences(const QString& kind)
{
    QStringList entries;
    if (kind == QLatin1String("E")) {
        // The inspections' laboratory: one row an analysis, by record id.
        entries << QStringLiteral("NMK241;*ANALYSE;TABID");
        // The laboratory's samples in work: fifteen analysis places, by the
        // code's four characters.
        for (int place = 11; place <= 25; ++place)
            entries << QStringLiteral("NMK21;*AN%1;LEFT(KODE,4)").arg(place);
    } else if (kind == QLatin1String("D")) {
        entries << QStringLiteral("NMK24;*MATERIALE;TABID") << QStringLiteral("NMK21;*MATERIALE;KODE");
    }
    return entries;
}
