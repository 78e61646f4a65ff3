// The part of mkdemo that fills the account overview (NMKKONOVER): a small
// chart of accounts where the folder has none yet, and the year's and last
// year's income and expenses on them, with the addressees' names; amounts as
// the table stores them (two decimals, a decimal comma).
#pragma once

#include "DemoMhv.h"

#include <set>

namespace demo {

// One account of the chart: its number and its description as the table stores them.
struct DemoAccount {
    const char* konto;
    const char* beskr;
};

// Only accounts whose number is missing from NMKKONTO are added, so running the demo again adds no
// second chart row.
inline const DemoAccount kDemoAccounts[] = {
    {"3000", "Tilsynsgebyr næringsmiddel"},
    {"3010", "Analyser laboratorium"},
    {"6500", "Utstyr og rekvisita"},
    {"7100", "Reise og kjøring"},
};

// One entry of the overview: exactly one of inn and ut holds an amount and the other is empty;
// adressat is empty for expenses.
struct DemoEntry {
    const char* konto;
    int daysBack;           // from today, kept inside its year
    bool lastYear;
    const char* inn;
    const char* ut;
    const char* beskr;
    const char* adressat;
};

// The lastYear entries lie at most 200 days before 31 December, so their date stays inside last
// year.
inline const DemoEntry kDemoEntries[] = {
    {"3000", 150, false, "2450,00", "", "Tilsynsgebyr, serveringssted", "Kafé Elvebredden"},
    {"3000", 120, false, "1225,50", "", "Gebyr for skjenkekontroll", "Hotell Fossen"},
    {"3000", 90, false, "3600,00", "", "Godkjenning av badeanlegg", "Hønefoss svømmehall"},
    {"3000", 40, false, "980,25", "", "Tilsynsgebyr, bakeri", "Bakeriet på Torget"},
    {"3000", 12, false, "", "450,00", "Kreditnota, feil gebyrsats", "Kafé Elvebredden"},
    {"3010", 140, false, "1870,00", "", "Vannprøver, Hønefoss vannverk", "Hønefoss vannverk"},
    {"3010", 95, false, "645,40", "", "Badevannsprøver", "Hønefoss svømmehall"},
    {"3010", 30, false, "2310,00", "", "Nettprøver etter ledningsbrudd", "Vik vannverk"},
    {"3010", 8, false, "415,75", "", "Matprøve, røkt laks", "Nordlaks eksport"},
    {"6500", 110, false, "", "3290,00", "Termometre og prøveflasker", ""},
    {"6500", 60, false, "", "1149,90", "Kjølebag for prøvetaking", ""},
    {"6500", 20, false, "", "289,00", "Batterier til loggere", ""},
    {"7100", 130, false, "", "612,40", "Kjøring til Vik, tilsyn", ""},
    {"7100", 75, false, "", "388,80", "Kjøring til Sokna, prøvetaking", ""},
    {"7100", 25, false, "", "1045,00", "Ferje og bompenger, eksporttilsyn", ""},
    {"3000", 200, true, "2200,00", "", "Tilsynsgebyr, serveringssted", "Kafé Elvebredden"},
    {"3000", 100, true, "1100,00", "", "Gebyr for skjenkekontroll", "Hotell Fossen"},
    {"3010", 180, true, "1650,00", "", "Vannprøver, Hønefoss vannverk", "Hønefoss vannverk"},
    {"6500", 150, true, "", "2100,00", "Prøveflasker", ""},
    {"7100", 60, true, "", "530,20", "Kjøring til Vik, tilsyn", ""},
};

inline void AddAccountOverviewDemo(const QString& folder)
{
    std::set<QString> accounts;
    {
        // The cursor lives only in this block, so it is closed before the chart rows are added to
        // the same file.
        auto cursor = xb::Cursor::open(QDir(folder).filePath(QStringLiteral("NMKKONTO.DBF")).toStdString());
        const int konto = cursor->table().schema().find("KONTO");
        for (bool ok = cursor->first(); ok; ok = cursor->next())
            accounts.insert(QString::fromStdString(cursor->record().fieldValue(konto).str).trimmed());
    }
    // Account numbers are stored without blanks, as the invoice register keeps them.
    int knr = LastKey(folder, "NMKKONTO.DBF", "KNR") + 1;
    // Each new account takes the next KNR, counting on from the key LastKey gives.
    Rows chart(folder, QStringLiteral("NMKKONTO.DBF"));
    for (const DemoAccount& a : kDemoAccounts)
        if (!accounts.count(QString::fromLatin1(a.konto)))
            chart.add({{"KNR", QString::number(knr++)},
                       {"KONTO", QString::fromLatin1(a.konto)},
                       {"BESKR", QString::fromUtf8(a.beskr)}});

    // Today is read once, so every entry is placed from one date.
    const QDate today = QDate::currentDate();
    int konr = LastKey(folder, "NMKKONOVER.DBF", "KONR") + 1;
    Rows entries(folder, QStringLiteral("NMKKONOVER.DBF"));
    for (const DemoEntry& e : kDemoEntries) {
        const int y = today.year() - (e.lastYear ? 1 : 0);
        // When a date falls into the year before, it is moved into its year instead: with today on
        // 10 February, 150 days back lands in last year, so the date becomes 2 January plus 150 %
        // 28 = 10 days, that is 12 January.
        QDate d = e.lastYear ? QDate(y, 12, 31).addDays(-e.daysBack) : today.addDays(-e.daysBack);
        if (d.year() != y) d = QDate(y, 1, 2).addDays(e.daysBack % 28);
        // AAR is the two-digit year of the adjusted date, so it always matches DATO.
        entries.add({{"KONR", Key(konr++)},
                     {"KONTO", QString::fromLatin1(e.konto)},
                     {"AAR", d.toString(QStringLiteral("yy"))},
                     {"DATO", d.toString(Qt::ISODate)},
                     {"INN", QString::fromLatin1(e.inn)},
                     {"UT", QString::fromLatin1(e.ut)},
                     {"BESKR", QString::fromUtf8(e.beskr)},
                     {"Adressat", QString::fromUtf8(e.adressat)}});
    }
}

} // namespace demo
