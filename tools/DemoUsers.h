// The part of mkdemo that fills the user register of a new demo data folder:
// a few more users with rights of their own (one of them inactive), and
// every user a contact person of the office (telephone and e-mail).
#pragma once

#include "DemoReports.h"

namespace demo {

// The office's own addressee (setting KONTOR).
constexpr const char* kDemoOffice = "900001";

// Returns the next record id.
inline int AddUserDemo(const QString& folder, int firstTabId)
{
    int tabid = firstTabId;
    Rows codes(folder, QStringLiteral("NMK50.DBF"));
    // Rights digits in the order of the areas: system, addressees, archive,
    // laboratory, consumption, business, users, tables, code changes, meat
    // control, mercantile, MHV.
    const char* users[][4] = {
        {"TRH", "Trine Haugen", "Konsulent", "156116131116"},
        {"SIL", "Silje Nygård", "Kontormedarbeider", "137111131111"},
        {"EMO", "Erik Moen #", "Miljøvernrådgiver", "135113131113"},
    };
    for (const auto& u : users)
        codes.add({{"T", "I"}, {"KODE", u[0]}, {"TEKST", QString::fromUtf8(u[1])}, {"PLSU", QString::fromUtf8(u[2])},
                   {"DIVERSE", password() + QString::fromLatin1(u[3])},
                   {"TABID", QString::number(tabid++).rightJustified(7)}});

    Rows persons(folder, QStringLiteral("NMK54.DBF"));
    const char* contacts[][5] = {
        {"ADM", "Demobruker", "Systemansvarlig", "32 11 70 00", "demobruker@miljotilsyn.example"},
        {"KBH", "Kari Bakken Holm", "Avd.ingeniør", "32 11 70 12", "kari.holm@miljotilsyn.example"},
        {"OLS", "Ola Lie Sundby", "Overingeniør", "32 11 70 14", "ola.sundby@miljotilsyn.example"},
        {"ASL", "Anne Solberg Lunde", "Lab.leder", "32 11 70 30", "anne.lunde@miljotilsyn.example"},
        {"TRH", "Trine Haugen", "Konsulent", "32 11 70 16", "trine.haugen@miljotilsyn.example"},
        {"SIL", "Silje Nygård", "Kontormedarb.", "32 11 70 01", ""},
        {"EMO", "Erik Moen #", "Miljøvernrådg.", "", ""},
    };
    for (const auto& c : contacts)
        persons.add({{"REKV", kDemoOffice}, {"INITIAL", c[0]}, {"NAVN", QString::fromUtf8(c[1])},
                     {"STILLING", QString::fromUtf8(c[2])}, {"TELEFON", c[3]}, {"EPOST", c[4]}});
    return tabid;
}

} // namespace demo
