// The part of mkdemo for the start of work: the version record of this
// program, the backup record (no backup workstation chosen yet, so a first
// start neither packs nor asks; the settings dialog names one), the news
// record, and the log-in records of three workstations of the office from
// the last days, two logged out and one still logged in. Their keys lie
// above what the byte sum of a six-byte adapter address can reach, so no
// real workstation takes one of them over.
#pragma once

#include "DemoMhv.h"

namespace demo {

inline void AddStartDemo(const QString& folder, int tabid, const QString& programVersion)
{
    const auto day = [](int offset) { return QDate::currentDate().addDays(offset); };
    const auto dmy = [&](int offset) { return day(offset).toString(QStringLiteral("dd.MM.yyyy")); };
    Rows codes(folder, QStringLiteral("NMK50.DBF"));
    codes.add({{"T", "*"}, {"KODE", "ZORVO "}, {"TEKST", programVersion}, {"TABID", Key(tabid++)}});
    codes.add({{"T", "*"}, {"KODE", "INIT  "}, {"PLSU", dmy(-1)}, {"DIVERSE", " "}, {"TABID", Key(tabid++)}});
    codes.add({{"T", "*"}, {"KODE", "NEWS  "}, {"TEKST", "Dato for siste nyheter"}, {"DATO", "-1"},
               {"TABID", Key(tabid++)}});
    const struct {
        const char* key;
        const char* name;
        const char* address;
        int day;
        const char* plsu;   // the time of the mark; "INN" or "UT" before it
        bool in;
    } logins[] = {
        {"1611  ", "Kari Bakken Holm", "10.20.1.31", -1, "08:02:11", false},
        {"1702  ", "Per Olav Lunde", "10.20.1.44", -2, "07:48:53", false},
        {"1785  ", "Demobruker", "10.20.1.12", 0, "07:55:40", true},
    };
    for (const auto& l : logins) {
        const QString mark = l.in ? QStringLiteral("INN") + dmy(l.day) + QLatin1Char(' ') + QLatin1String(l.plsu)
                                  : QStringLiteral("UT") + dmy(l.day) + QLatin1String(l.plsu);
        codes.add({{"T", "*"}, {"KODE", QLatin1String(l.key)}, {"TEKST", QString::fromUtf8(l.name)},
                   {"DIVERSE", QLatin1String(l.address)}, {"DATO", (l.day >= 0 ? QStringLiteral("+") : QString()) + QString::number(l.day)}, {"PLSU", mark},
                   {"TABID", Key(tabid++)}});
    }
}

} // namespace demo
