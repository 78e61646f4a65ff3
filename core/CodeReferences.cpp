#include "CodeReferences.h"

QStringList CodeKindReferences(const QString& kind)
{
    QStringList entries;
    if (kind == QLatin1String("E")) {
        // The inspections' laboratory: one row an analysis, by record id.
        entries << QStringLiteral("NMK241;*ANALYSE;TABID");
        // The laboratory's samples, in work and in the year tables they move
        // to when their series is transferred: fifteen analysis places, by
        // the code's four characters.
        for (const char* table : {"NMK21", "NMK20yy"})
            for (int place = 11; place <= 25; ++place)
                entries << QStringLiteral("%1;*AN%2;LEFT(KODE,4)").arg(QLatin1String(table)).arg(place);
    } else if (kind == QLatin1String("D")) {
        entries << QStringLiteral("NMK24;*MATERIALE;TABID") << QStringLiteral("NMK21;*MATERIALE;KODE")
                << QStringLiteral("NMK20yy;*MATERIALE;KODE");
    }
    return entries;
}
