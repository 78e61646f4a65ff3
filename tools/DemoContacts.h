// The part of mkdemo that fills the small registers of the demo addressees:
// entries of the contact log (numbered per addressee from 0001), contact
// persons, fixed copy-to addressees and appointments of the coming weeks.
// Entries still open carry no reminder letters, so the demo's windows open
// without a reminder in the way.
#pragma once

#include "DemoLaboratory.h"

namespace demo {

inline void AddContactDemo(const QString& folder)
{
    Rows log(folder, QStringLiteral("NMK10.DBF"));
    const char* entries[][8] = {
        // rekv, nr, days, time, type, contact, status, popup
        {"SE0501", "0001", "-60", "09:15", "T", "Daglig leder", "F", ""},
        {"SE0501", "0002", "-21", "13:40", "M", "Kjøkkensjef", "F", "B"},
        {"SE0501", "0003", "-2", "10:05", "N", "", "U", ""},
        {"HO0501", "0001", "-35", "11:00", "T", "Resepsjonen", "F", ""},
        {"HO0501", "0002", "-7", "14:30", "E", "Driftsleder", "U", ""},
        {"BA0501", "0001", "-12", "08:20", "M", "Innehaver", "F", "L"},
        {"SV0501", "0001", "-5", "07:45", "T", "Badevakt", "F", "LB"},
    };
    const char* notes[] = {
        "Avtalt tidspunkt for tilsyn.",
        "Gjennomgang av internkontroll for kjølerom. Ny logg innført.",
        "Påminnelse: sjekk oppfølging av avvik fra forrige tilsyn.",
        "Spørsmål om godkjenning av nytt serveringsområde.",
        "Sendt kopi av rapport på e-post.",
        "Prøvetaking av produkter avtalt til neste uke.",
        "Melding om høyt kloramin; ny prøve tas.",
    };
    int i = 0;
    for (const auto& e : entries)
        log.add({{"REKV", e[0]}, {"NR", e[1]}, {"DATO", e[2]}, {"KLOKKEN", e[3]}, {"TYPE", e[4]},
                 {"KONTAKT", QString::fromUtf8(e[5])}, {"STATUS", e[6]}, {"POPUP", e[7]},
                 {"SAKSBEH", i % 2 ? "KBH" : "OLS"}, {"MERKNAD", QString::fromUtf8(notes[i++])}});

    Rows persons(folder, QStringLiteral("NMK54.DBF"));
    const char* people[][6] = {
        {"SE0501", "AHL", "Anne Holm", "Daglig leder", "32 11 22 33", "anne@fossen.example.no"},
        {"SE0501", "PER", "Per Eriksen", "Kjøkkensjef", "32 11 22 34", ""},
        {"HO0501", "MBR", "Marte Brekke", "Driftsleder", "32 12 40 00", "marte@gjestegard.example.no"},
        {"SV0501", "TJO", "Tor Johansen", "Badeleder", "32 17 50 10", ""},
        {"SK0501", "LSA", "Liv Sand", "Rektor", "32 11 80 00", "liv.sand@skole.example.no"},
    };
    for (const auto& p : people)
        persons.add({{"REKV", p[0]}, {"INITIAL", p[1]}, {"NAVN", QString::fromUtf8(p[2])},
                     {"STILLING", QString::fromUtf8(p[3])}, {"TELEFON", p[4]}, {"EPOST", p[5]}});

    Rows copies(folder, QStringLiteral("NMK55.DBF"));
    copies.add({{"REKV", "SE0507"}, {"KOPITIL", "SE0501"}, {"LABDEL", "N"}, {"INSPDEL", "J"}});
    copies.add({{"REKV", "HO0502"}, {"KOPITIL", "HO0501"}, {"LABDEL", "J"}, {"INSPDEL", "J"}});
    copies.add({{"REKV", "SK0503"}, {"KOPITIL", "SK0502"}, {"LABDEL", "J"}, {"INSPDEL", "N"}});

    Rows appointments(folder, QStringLiteral("NMKAVT.DBF"));
    const char* plans[][8] = {
        // rekv, kind, days, from, to, officer, confirmed, made automatically
        {"SE0501", "I", "+9", "09:00", "11:00", "ADM", "J", "N"},
        {"HO0501", "R", "+16", "10:00", "13:00", "OLS", "N", "J"},
        {"SV0501", "P", "+3", "08:00", "09:00", "KBH", "J", "N"},
        {"BA0501", "V", "-4", "13:00", "14:00", "OLS", "J", "N"},
    };
    int avtid = 1;
    for (const auto& p : plans)
        appointments.add({{"AVTID", QString::number(avtid++).rightJustified(7)}, {"VIRID", AdrViridOf(folder, p[0])},
                          {"GJELDER", p[1]}, {"DATO", p[2]}, {"TOMDATO", p[2]}, {"FRAKL", p[3]}, {"TILKL", p[4]},
                          {"SAKSBEH", p[5]}, {"BEKREFTET", p[6]}, {"AUTOAVTALE", p[7]}});
}

} // namespace demo
