// The part of mkdemo that fills the small code tables of a new demo data
// folder: geographic places with their zones, chains, miscellaneous texts,
// text macros, more projects and sample takers and the countries, so each
// register's window opens on records in use.
#pragma once

#include "DemoReports.h"

namespace demo {

// Returns the next record id.
inline int AddCodeTableDemo(const QString& folder, int firstTabId)
{
    // Every code goes into NMK50, and the one-letter T field keeps each kind apart.
    Rows codes(folder, QStringLiteral("NMK50.DBF"));
    int tabid = firstTabId;
    // Each call takes the current tabid and then increments it, so the TABIDs run in call order
    // from firstTabId, right-justified with spaces to 7 characters.
    auto add = [&](const char* t, const char* kode, const char* tekst, const char* plsu = "", const char* merknad = "") {
        codes.add({{"T", t}, {"KODE", QString::fromUtf8(kode)}, {"TEKST", QString::fromUtf8(tekst)},
                   {"PLSU", QString::fromUtf8(plsu)}, {"MERKNAD", QString::fromUtf8(merknad)},
                   {"TABID", QString::number(tabid++).rightJustified(7)}});
    };
    // The third column of each place goes to PLSU.
    const char* places[][3] = {
        {"TYRI", "Tyrifjorden", "2"},      {"STEI", "Steinsfjorden", "3"},   {"RAND", "Randsfjorden", "1"},
        {"STOR", "Storelva ved Hønefoss", "4"}, {"BEGN", "Begna", "1"},   {"SOKN", "Soknaelva", "1"},
        {"HVER", "Hvervenbukta badeplass", "6"}, {"DRAM", "Drammenselva", "3"}, {"KROD", "Krøderen", "2"},
        {"BUT", "Butikkprøver", "8"},
    };
    for (const auto& p : places) add("F", p[0], p[1], p[2]);
    const char* chains[][2] = {{"NG", "NorgesGruppen"}, {"REMA", "Reitan Dagligvare"}, {"COOP", "Coop Norge"},
                               {"BUNN", "Bunnpris"}, {"PEPP", "Peppes Pizza"}, {"DEIG", "Dolly Dimples"}};
    for (const auto& c : chains) add("w", c[0], c[1]);
    add("N", "V1", "Vedtaket kan påklages til Statsforvalteren");
    add("N", "V2", "Klagefristen er tre uker");
    const char* macros[][2] = {
        {"Vennlig hilsen", "Med vennlig hilsen\r\nMiljørettet helsevern i Ringerike"},
        {"Tilsyn uten anmerkning", "Ved tilsynet ble det ikke funnet forhold som krever oppfølging."},
        {"Frist for tilbakemelding", "Vi ber om skriftlig tilbakemelding innen tre uker fra brevets dato."},
        {"Prøvetaking", "Prøvene ble tatt av inspektør og levert laboratoriet samme dag."},
    };
    // Gives the macros the codes M0 to M3 in table order. Each macro's name goes to TEKST and its
    // text to MERKNAD.
    char digit = '0';
    for (const auto& m : macros) {
        const QByteArray kode = QByteArray("M") + digit++;
        add("N", kode.constData(), m[0], "", m[1]);
    }
    add("L", "BAD", "Badevannsprøver sommer");
    add("L", "SMIT", "Smittevernrunde skoler og barnehager");
    add("W", "OLS", "Ole Larsen Sandvik");
    add("W", "INSP", "Inspektør på tilsyn");
    // The countries take no TABID, so they leave the returned id unchanged.
    Rows land(folder, QStringLiteral("NMKLAND.DBF"));
    const char* countries[][3] = {{"NO", "Norge", "J"},    {"SE", "Sverige", "J"},  {"DK", "Danmark", "J"},
                                  {"FI", "Finland", "J"},  {"IS", "Island", "J"},   {"DE", "Tyskland", "J"},
                                  {"PL", "Polen", "J"},    {"GB", "Storbritannia", "N"}, {"US", "USA", "N"},
                                  {"CN", "Kina", "N"},     {"TH", "Thailand", "N"}, {"CH", "Sveits", "N"}};
    for (const auto& c : countries)
        land.add({{"KODE", c[0]}, {"LAND", QString::fromUtf8(c[1])}, {"EOS", c[2]}});
    // 10 places, 6 chains, 2 notes, 4 macros, 2 projects and 2 sample takers make 26 rows, so this
    // returns firstTabId + 26.
    return tabid;
}

} // namespace demo
