// The part of mkdemo that fills the addressee register of a new demo data
// folder, so a new user opens a register in use: a few dozen addressees of
// each kind - inspection sites with their categories, other addressees
// (authorities, suppliers, laboratory customers), private persons, water
// works with their water-supply data, addressees attached to another, and
// inactive ones marked "÷" - with postcodes and municipalities of the
// office's county, code groups (NMK50 kind "A"), trades (kind "B"), industry
// codes, status histories and sub-units. The office's inspection (MHV) and
// laboratory parts are switched on.
//
// Made-up names and addresses. Codes follow the register's structure (group,
// the municipality's last two digits, a serial); internal ids are numbered
// after those of the reports' practice (DemoReports.h).
#pragma once

#include "DemoReports.h"

namespace demo {

// Postcodes of the county (33) beyond those of the reports' practice.
inline void AddPostcodes(const QString& folder)
{
    Rows post(folder, QStringLiteral("NMK52.DBF"));
    const char* places[][4] = {
        {"3514", "HØNEFOSS", "3305", "Ringerike"},  {"3515", "HØNEFOSS", "3305", "Ringerike"},
        {"3516", "HØNEFOSS", "3305", "Ringerike"},  {"3517", "HØNEFOSS", "3305", "Ringerike"},
        {"3518", "HØNEFOSS", "3305", "Ringerike"},  {"3524", "NES I ÅDAL", "3305", "Ringerike"},
        {"3525", "HALLINGBY", "3305", "Ringerike"}, {"3528", "HEDALEN", "3305", "Ringerike"},
        {"3534", "SOKNA", "3305", "Ringerike"},     {"3536", "NORESUND", "3318", "Krødsherad"},
        {"3015", "DRAMMEN", "3301", "Drammen"},     {"3040", "DRAMMEN", "3301", "Drammen"},
        {"3360", "GEITHUS", "3316", "Modum"},       {"3340", "ÅMOT", "3316", "Modum"},
        {"3400", "LIER", "3312", "Lier"},           {"3410", "SYLLING", "3312", "Lier"},
        {"3300", "HOKKSUND", "3314", "Øvre Eiker"}, {"3611", "KONGSBERG", "3303", "Kongsberg"},
        {"3539", "FLÅ", "3320", "Flå"},
    };
    // Place and municipality names carry Norwegian letters, so they go through fromUtf8. The
    // postcode and municipality number are plain digits and are passed as they stand.
    for (const auto& p : places)
        post.add({{"POSTNR", p[0]}, {"POSTSTED", QString::fromUtf8(p[1])}, {"KOMMUNENR", p[2]},
                  {"KOMMUNE", QString::fromUtf8(p[3])}});
}

// Code groups, trades and industry codes; the two parts of the office the
// demo shows. Returns the next record id.
inline int AddAddresseeCodes(const QString& folder, int firstTabId)
{
    // The "*", "A" and "B" rows all go into this one table, told apart by T. TABID runs on from
    // firstTabId across all three kinds.
    Rows codes(folder, QStringLiteral("NMK50.DBF"));
    // With 2 switches, 15 groups and 23 trades, 40 ids are used. For example, firstTabId 500 gives
    // USEMHV 500, USELAB 501, groups 502–516 and trades 517–539, and the function returns 540.
    int tabid = firstTabId;
    // Each call takes the current tabid and then advances it, so the order of the add calls fixes
    // every TABID. TABID is written right-justified to seven characters, like VIRID.
    auto add = [&](const char* t, const char* kode, const char* tekst) {
        codes.add({{"T", t}, {"KODE", QString::fromLatin1(kode)}, {"TEKST", QString::fromUtf8(tekst)},
                   {"TABID", QString::number(tabid++).rightJustified(7)}});
    };
    // Kind "*" rows with "J" are the switches for the inspection (MHV) and laboratory parts named
    // in the header.
    add("*", "USEMHV", "J");
    add("*", "USELAB", "J");
    // Group codes (kind "A") are the two-letter prefixes of the addressees' REKV codes below, such
    // as "SE" in "SE0501".
    const char* groups[][2] = {
        {"SE", "Servering"},          {"HO", "Overnatting"},           {"BA", "Bakeri og konditori"},
        {"BU", "Butikk og kiosk"},    {"SK", "Skoler"},                {"BH", "Barnehager"},
        {"FR", "Frisør og hudpleie"}, {"TA", "Tatovering og piercing"}, {"SV", "Bad og svømmeanlegg"},
        {"VV", "Vannverk"},           {"LA", "Laboratoriekunder"},     {"OF", "Offentlige etater"},
        {"LE", "Leverandører"},       {"PR", "Privatpersoner"},        {"CA", "Camping"},
    };
    for (const auto& g : groups) add("A", g[0], g[1]);
    // Trade codes (kind "B") are the values the addressee tables put in their bransje field. A new
    // trade used there should be added here too.
    const char* trades[][2] = {
        {"OFF", "Offentlig forvaltning"}, {"VANN", "Vannforsyning"},      {"HOT", "Hotell"},
        {"FISK", "Fiskeforedling"},       {"BAKE", "Bakeri"},             {"SERV", "Restaurant"},
        {"SEKA", "Kafé"},                 {"SEPI", "Pizzeria"},           {"SEGA", "Gatekjøkken"},
        {"CAMP", "Campingplass"},         {"BAD", "Bad og svømmehall"},   {"SKGR", "Grunnskole"},
        {"SKVG", "Videregående skole"},   {"BHGA", "Barnehage"},          {"FRIS", "Frisørsalong"},
        {"HUDP", "Hudpleie"},             {"TATO", "Tatoveringsstudio"},  {"BUDA", "Dagligvare"},
        {"BUKI", "Kiosk"},                {"LABK", "Laboratoriekunde"},   {"PRIV", "Privat husholdning"},
        {"BRON", "Privat brønn"},         {"LEVE", "Leverandør"},
    };
    for (const auto& t : trades) add("B", t[0], t[1]);
    // Industry codes go to their own table without a TABID, so they do not advance tabid. They are
    // the values of the addressees' nace field, which may also be empty.
    Rows nace(folder, QStringLiteral("NMKNACE.DBF"));
    const char* naces[][2] = {
        {"10.200", "Bearbeiding og konservering av fisk"}, {"10.710", "Produksjon av brød og ferske konditorvarer"},
        {"36.000", "Uttak fra kilde, rensing og distribusjon av vann"}, {"47.110", "Butikkhandel med hovedvekt på nærings- og nytelsesmidler"},
        {"55.101", "Drift av hoteller, pensjonater og moteller med restaurant"}, {"55.300", "Drift av campingplasser"},
        {"56.101", "Drift av restauranter og kafeer"}, {"56.102", "Drift av gatekjøkken"},
        {"85.100", "Førskoleundervisning"}, {"85.201", "Ordinær grunnskoleundervisning"},
        {"93.110", "Drift av idrettsanlegg"}, {"96.021", "Frisering"}, {"96.022", "Hudpleie"},
        {"84.110", "Generell offentlig administrasjon"},
    };
    // The code is written as given. Only the text needs UTF-8 decoding.
    for (const auto& n : naces) nace.add({{"KODE", n[0]}, {"TEKST", QString::fromUtf8(n[1])}});
    return tabid;
}

// One addressee of the demo register.
struct DemoAddressee {
    // Register code: the two-letter group, the municipality number's last two digits and a
    // two-digit serial. For example, "SE0501" is group SE in 3305, serial 01.
    const char* rekv;
    // A leading "÷" marks the addressee as inactive. AddAddresseeRows then writes AKTIV "N" and
    // drops the mark when building the e-mail address.
    const char* navn;
    // Second name line, such as a department; "" for none.
    const char* navn2;
    const char* adresse;     // visiting and postal address
    // Each postcode should be one the folder's postcode table holds, together with its
    // municipality number in kommunenr.
    const char* postnr;
    const char* kommunenr;
    // One of the trade codes written by AddAddresseeCodes.
    const char* bransje;
    // Written both to the addressee and to its status-history row.
    const char* saksbeh;
    // Four characters are always read. AddAddresseeRows treats a '1' in the fourth place as a
    // laboratory customer, so "1001", "0001" and "0011" all count.
    const char* kategorier;  // as the record window writes them
    const char* inspsted;    // "H" inspection site, "A" other, "P" private person
    // A non-empty value also produces one history row marked SISTE "J". Only "G" produces an
    // approval-until date.
    const char* status;      // "" none, else the latest status (its history is added)
    // The REKV of another entry, or "" when the addressee stands alone.
    const char* tilknyttet;  // the addressee this one is attached to
    // An industry code from NMKNACE, or "" for none.
    const char* nace;
};

// Inspection sites: serving, lodging, bakeries, shops, schools and
// kindergartens, hair and skin care, tattooing, pools and camping.
inline const DemoAddressee kDemoSites[] = {
    {"SE0501", "Restaurant Fossen", "", "Storgata 12", "3510", "3305", "SERV", "OLS", "0010", "H", "G", "", "56.101"},
    {"SE0502", "Kafé Lindeberg", "", "Kirkegata 4", "3513", "3305", "SEKA", "OLS", "0010", "H", "G", "", "56.101"},
    {"SE0503", "Pizzabakeren Hønefoss", "", "Hønefossbakken 2", "3515", "3305", "SEPI", "OLS", "0010", "H", "G", "", "56.101"},
    {"SE0504", "Grillen på Hvervenmoen", "", "Hvervenmoveien 45", "3511", "3305", "SEGA", "OLS", "0010", "H", "G", "", "56.102"},
    {"SE0505", "Ådalen Kro", "", "Ådalsveien 210", "3524", "3305", "SERV", "KBH", "0010", "H", "G", "", "56.101"},
    {"SE0506", "Sokna Vertshus", "", "Soknaveien 17", "3534", "3305", "SERV", "KBH", "0010", "H", "F", "", "56.101"},
    {"SE1001", "Sundvollen Spiseri", "", "Sundvollveien 8", "3531", "3310", "SERV", "OLS", "0010", "H", "G", "", "56.101"},
    {"SE1601", "Vikersund Kafé og Catering", "", "Sentrumsveien 3", "3370", "3316", "SEKA", "KBH", "0010", "H", "G", "", "56.101"},
    {"SE0101", "Bryggerhuset Spiseri", "avd. Bragernes", "Bragernes torg 6", "3015", "3301", "SERV", "OLS", "0010", "H", "G", "", "56.101"},
    {"HO0501", "Hønefoss Gjestegård", "", "Riddergata 20", "3514", "3305", "HOT", "OLS", "1010", "H", "G", "", "55.101"},
    {"HO1801", "Noresund Fjellstue", "", "Fjellstueveien 1", "3536", "3318", "HOT", "KBH", "1010", "H", "G", "", "55.101"},
    {"HO2001", "Flå Hotell og Vertshus", "", "Flåvegen 30", "3539", "3320", "HOT", "KBH", "1010", "H", "P", "", "55.101"},
    {"BA0501", "Bakeriet i Søndre", "", "Søndre torg 9", "3510", "3305", "BAKE", "OLS", "0010", "H", "G", "", "10.710"},
    {"BA1601", "Modum Bakeri og Konditori", "", "Geithusveien 6", "3360", "3316", "BAKE", "OLS", "0010", "H", "G", "", "10.710"},
    {"BU0501", "Nærbutikken Hallingby", "", "Hallingbyveien 2", "3525", "3305", "BUDA", "KBH", "0010", "H", "G", "", "47.110"},
    {"BU0502", "Hedalen Landhandel", "", "Hedalsveien 101", "3528", "3305", "BUDA", "KBH", "0010", "H", "G", "", "47.110"},
    {"BU1201", "Sylling Kiosk og Bensin", "", "Sylling sentrum 1", "3410", "3312", "BUKI", "KBH", "0010", "H", "", "", "47.110"},
    {"SK0501", "Hønefoss skole", "", "Skolegata 3", "3516", "3305", "SKGR", "KBH", "1100", "H", "G", "", "85.201"},
    {"SK0502", "Ringerike videregående skole", "", "Hønengata 51", "3517", "3305", "SKVG", "KBH", "1100", "H", "G", "", "85.201"},
    {"SK1001", "Vik skole", "", "Viksveien 40", "3530", "3310", "SKGR", "KBH", "1100", "H", "G", "", "85.201"},
    {"BH0501", "Løvlia barnehage", "", "Løvliaveien 7", "3518", "3305", "BHGA", "KBH", "1100", "H", "G", "", "85.100"},
    {"BH0502", "Eventyrskogen barnehage", "", "Eikliveien 14", "3513", "3305", "BHGA", "KBH", "1100", "H", "G", "", "85.100"},
    {"BH1601", "Åmot barnehage", "", "Stasjonsgata 2", "3340", "3316", "BHGA", "KBH", "1100", "H", "F", "", "85.100"},
    {"FR0501", "Salong Saks og Stil", "", "Søndre torg 3", "3510", "3305", "FRIS", "KBH", "1000", "H", "G", "", "96.021"},
    {"FR0502", "Hudpleie ved Elva", "", "Elvegata 2", "3513", "3305", "HUDP", "KBH", "1100", "H", "G", "", "96.022"},
    {"TA0501", "Blekk og Nål Tatovering", "", "Stangs gate 14", "3510", "3305", "TATO", "KBH", "1100", "H", "G", "", "96.022"},
    {"SV0501", "Hønefoss svømmehall", "", "Schjongslunden 2", "3511", "3305", "BAD", "KBH", "1001", "H", "G", "", "93.110"},
    {"SV1401", "Hokksund bad", "", "Badeveien 6", "3300", "3314", "BAD", "KBH", "1001", "H", "N", "", "93.110"},
    {"CA0501", "Tyrifjorden Camping", "", "Steinsfjordveien 120", "3533", "3305", "CAMP", "KBH", "1000", "H", "G", "", "55.300"},
    {"CA1001", "Utvika Camping", "", "Utvikveien 3", "3531", "3310", "CAMP", "KBH", "1000", "H", "G", "", "55.300"},
};

// Addressees attached to another: a department, a second kitchen, a cafeteria.
inline const DemoAddressee kDemoAttached[] = {
    {"SE0507", "Restaurant Fossen", "Selskapslokalet", "Storgata 14", "3510", "3305", "SERV", "OLS", "0010", "H", "G", "SE0501", "56.101"},
    {"SE0508", "Kafé Lindeberg", "Utsalg Kuben", "Kong Rings gate 1", "3510", "3305", "SEKA", "OLS", "0010", "H", "", "SE0502", "56.101"},
    {"HO0502", "Hønefoss Gjestegård", "Annekset", "Riddergata 22", "3514", "3305", "HOT", "OLS", "1010", "H", "", "HO0501", "55.101"},
    {"HO1802", "Noresund Fjellstue", "Hyttegrenda", "Fjellstueveien 3", "3536", "3318", "HOT", "KBH", "1000", "H", "", "HO1801", "55.101"},
    {"SK0503", "Ringerike videregående skole", "Kantina", "Hønengata 51", "3517", "3305", "SERV", "KBH", "0010", "H", "G", "SK0502", "56.101"},
    {"SK0504", "Hønefoss skole", "SFO", "Skolegata 5", "3516", "3305", "SKGR", "KBH", "1100", "H", "", "SK0501", "85.201"},
    {"BA0502", "Bakeriet i Søndre", "Utsalg Hvervenmoen", "Hvervenmoveien 40", "3511", "3305", "BAKE", "OLS", "0010", "H", "", "BA0501", "10.710"},
    {"SV0502", "Hønefoss svømmehall", "Badstue og boblebad", "Schjongslunden 2", "3511", "3305", "BAD", "KBH", "1001", "H", "", "SV0501", "93.110"},
    {"CA0502", "Tyrifjorden Camping", "Servicebygg", "Steinsfjordveien 122", "3533", "3305", "CAMP", "KBH", "1000", "H", "", "CA0501", "55.300"},
    {"VV0502", "Hallingby vannverk", "Høydebasseng Nes", "Nesveien 2", "3524", "3305", "VANN", "KBH", "1001", "H", "", "VV0501", "36.000"},
};

// Other addressees: authorities, suppliers and laboratory customers.
inline const DemoAddressee kDemoOthers[] = {
    {"OF0501", "Ringerike kommune", "Helse og omsorg", "Osloveien 1", "3511", "3305", "OFF", "ADM", "0000", "A", "", "", "84.110"},
    {"OF0502", "Ringerike kommune", "Oppvekst og kultur", "Osloveien 1", "3511", "3305", "OFF", "ADM", "0000", "A", "", "", "84.110"},
    {"OF1001", "Hole kommune", "Helse og velferd", "Viksveien 30", "3530", "3310", "OFF", "ADM", "0000", "A", "", "", "84.110"},
    {"OF1601", "Modum kommune", "Kommunalteknikk", "Rådhusveien 6", "3370", "3316", "OFF", "ADM", "0001", "A", "", "", "84.110"},
    {"OF1801", "Krødsherad kommune", "", "Kommunehuset", "3535", "3318", "OFF", "ADM", "0001", "A", "", "", "84.110"},
    {"OF0101", "Statsforvalteren i Buskerud", "Miljøvernavdelingen", "Grønland 32", "3040", "3301", "OFF", "ADM", "0000", "A", "", "", "84.110"},
    {"OF0102", "Buskerud brann og redning", "", "Kobbervikdalen 75", "3040", "3301", "OFF", "ADM", "0000", "A", "", "", "84.110"},
    {"OF0301", "Folkehelseinstituttet", "Avd. for smittevern", "Postboks 222", "3611", "3303", "OFF", "ADM", "0000", "N", "", "", "84.110"},
    {"LE0501", "Renhold og Service AS", "", "Industrigata 8", "3515", "3305", "LEVE", "ADM", "0000", "N", "", "", ""},
    {"LE0101", "Skadedyrkontrollen Buskerud", "", "Strømsø torg 4", "3040", "3301", "LEVE", "ADM", "0000", "N", "", "", ""},
    {"LE1201", "Vannteknikk Lier AS", "", "Liertoppen 3", "3400", "3312", "LEVE", "ADM", "0001", "N", "", "", ""},
    {"LA0501", "Ringerikskjøkken AS", "", "Follummoveien 22", "3517", "3305", "LABK", "ASL", "0001", "A", "", "", "10.710"},
    {"LA0502", "Tyrifisk Røkeri", "", "Kroksundveien 4", "3533", "3305", "FISK", "ASL", "0011", "A", "", "", "10.200"},
    {"LA1201", "Lier Grønt SA", "", "Heggveien 9", "3400", "3312", "LABK", "ASL", "0001", "A", "", "", ""},
    {"LA1401", "Eiker Mineralvann AS", "", "Bruveien 30", "3300", "3314", "LABK", "ASL", "0001", "A", "", "", ""},
    {"LA0301", "Kongsberg Sykehus", "Kjøkkenet", "Mesterfjellveien 25", "3611", "3303", "LABK", "ASL", "0001", "A", "", "", ""},
    {"LA1601", "Modum Bad", "Kurbadet", "Badeveien 289", "3370", "3316", "LABK", "ASL", "1001", "H", "G", "", "93.110"},
    {"LA0101", "Drammen Fjernvarme", "", "Kobbervikdalen 12", "3015", "3301", "LABK", "ASL", "0001", "A", "", "", ""},
};

// Private persons (names as "Surname, First name", as letters turn them).
inline const DemoAddressee kDemoPersons[] = {
    {"PR0501", "Hansen, Kari", "", "Bergsgata 3", "3514", "3305", "PRIV", "KBH", "0000", "P", "", "", ""},
    {"PR0502", "Johansen, Per Olav", "", "Eikliveien 22", "3513", "3305", "PRIV", "KBH", "0000", "P", "", "", ""},
    {"PR0503", "Olsen, Ingrid", "", "Hallingbyveien 40", "3525", "3305", "BRON", "KBH", "0000", "P", "", "", ""},
    {"PR0504", "Larsen, Thomas", "", "Nesbakken 7", "3524", "3305", "BRON", "KBH", "0000", "P", "", "", ""},
    {"PR0505", "Andersen, Siri", "", "Hedalsveien 260", "3528", "3305", "BRON", "KBH", "0000", "P", "", "", ""},
    {"PR0506", "Pedersen, Ole-Martin", "", "Soknaveien 60", "3534", "3305", "PRIV", "KBH", "0000", "P", "", "", ""},
    {"PR0507", "Nilsen, Marte", "", "Riddergata 8", "3514", "3305", "PRIV", "KBH", "0000", "P", "", "", ""},
    {"PR0508", "Kristiansen, Bjørn", "", "Tyribakken 20", "3533", "3305", "BRON", "KBH", "0000", "P", "", "", ""},
    {"PR1001", "Jensen, Astrid", "", "Røyseveien 14", "3530", "3310", "PRIV", "KBH", "0000", "P", "", "", ""},
    {"PR1002", "Karlsen, Håkon", "", "Krokkleiva 5", "3531", "3310", "BRON", "KBH", "0000", "P", "", "", ""},
    {"PR1601", "Berg, Eli", "", "Geithusveien 31", "3360", "3316", "PRIV", "KBH", "0000", "P", "", "", ""},
    {"PR1602", "Haugen, Lars Erik", "", "Åmotveien 12", "3340", "3316", "BRON", "KBH", "0000", "P", "", "", ""},
    {"PR1801", "Bakken, Solveig", "", "Noresundveien 90", "3536", "3318", "BRON", "KBH", "0000", "P", "", "", ""},
    {"PR1201", "Strand, Jonas", "", "Sylling sentrum 12", "3410", "3312", "PRIV", "KBH", "0000", "P", "", "", ""},
    {"PR0101", "Dahl, Camilla", "", "Bragernes torg 1", "3015", "3301", "PRIV", "KBH", "0000", "P", "", "", ""},
    {"PR1401", "Moen, Øystein", "", "Hokksundveien 8", "3300", "3314", "PRIV", "KBH", "0000", "P", "", "", ""},
};

// Water works: each is its own VANNVERK, with water-supply data.
inline const DemoAddressee kDemoWaterWorks[] = {
    {"VV0501", "Hallingby vannverk", "", "Hallingbyveien 70", "3525", "3305", "VANN", "KBH", "1001", "H", "G", "", "36.000"},
    {"VV0503", "Sokna vannverk SA", "", "Soknaveien 2", "3534", "3305", "VANN", "KBH", "1001", "H", "G", "", "36.000"},
    {"VV0504", "Hedalen vannverk", "", "Hedalsveien 150", "3528", "3305", "VANN", "KBH", "1001", "H", "G", "", "36.000"},
    {"VV0505", "Ådal vannverk BA", "", "Ådalsveien 100", "3524", "3305", "VANN", "KBH", "1001", "H", "G", "", "36.000"},
    {"VV1001", "Hole vannverk", "", "Sundvollveien 60", "3531", "3310", "VANN", "KBH", "1001", "H", "G", "", "36.000"},
    {"VV1601", "Modum vannverk", "", "Vannverksveien 3", "3370", "3316", "VANN", "KBH", "1001", "H", "G", "", "36.000"},
    {"VV1602", "Geithus vannverk SA", "", "Geithusveien 90", "3360", "3316", "VANN", "KBH", "1001", "H", "P", "", "36.000"},
    {"VV1801", "Noresund vannverk", "", "Noresundveien 2", "3536", "3318", "VANN", "KBH", "1001", "H", "G", "", "36.000"},
    {"VV1201", "Lier vannverk", "", "Vannverksveien 10", "3400", "3312", "VANN", "KBH", "1001", "H", "G", "", "36.000"},
    {"VV1401", "Vestre Eiker vannverk", "", "Vannveien 1", "3300", "3314", "VANN", "KBH", "1001", "H", "G", "", "36.000"},
};

// Addressees no longer in business: inactive, their names marked "÷".
inline const DemoAddressee kDemoInactive[] = {
    {"SE0509", "÷Kafé Lille Hønefoss", "", "Kirkegata 1", "3513", "3305", "SEKA", "OLS", "0010", "H", "O", "", "56.101"},
    {"SE0510", "÷Grillen Sokna", "", "Soknaveien 20", "3534", "3305", "SEGA", "OLS", "0010", "H", "O", "", "56.102"},
    {"SE1002", "÷Sundvollen Bistro", "", "Sundvollveien 2", "3531", "3310", "SERV", "OLS", "0010", "H", "S", "", "56.101"},
    {"BA0503", "÷Hallingby Bakeri", "", "Hallingbyveien 5", "3525", "3305", "BAKE", "OLS", "0010", "H", "O", "", "10.710"},
    {"FR0503", "÷Salong Nr. 1", "", "Storgata 30", "3510", "3305", "FRIS", "KBH", "1000", "H", "O", "", "96.021"},
    {"BU0503", "÷Ådalen Kiosk", "", "Ådalsveien 12", "3524", "3305", "BUKI", "KBH", "0010", "H", "O", "", "47.110"},
    {"LE0502", "÷Hønefoss Renhold ANS", "", "Industrigata 2", "3515", "3305", "LEVE", "ADM", "0000", "N", "", "", ""},
    {"VV0506", "÷Nes vannverk", "Nedlagt, knyttet til Hallingby", "Nesveien 1", "3524", "3305", "VANN", "KBH", "1001", "H", "O", "", "36.000"},
};

// A made-up organisation number (nine digits) for the n-th company.
inline QString DemoOrgNumber(int n)
{
    // Adding a multiple of 37 keeps the result at nine digits for any n the register uses. n runs
    // from 1 to 92, giving 912345037 up to 912348404.
    return QString::number(912345000 + n * 37);
}

// A made-up telephone number (eight digits, spaced in pairs).
inline QString DemoPhone(int n)
{
    // n is 173 apart per addressee, so the result stays at eight digits. For example, n=1 gives
    // 32100173, formatted as "32 10 01 73".
    const QString digits = QString::number(32100000 + n * 173);
    return digits.left(2) + QLatin1Char(' ') + digits.mid(2, 2) + QLatin1Char(' ') + digits.mid(4, 2) +
           QLatin1Char(' ') + digits.mid(6, 2);
}

// An e-mail address from a name: letters only, lower case, Norwegian letters spelt out.
inline QString DemoMail(const QString& name, const char* domain)
{
    // Only the characters kept below reach the local part. Spaces, punctuation and any other
    // non-ASCII letter are dropped.
    QString local;
    // Lower-casing first lets upper-case Æ, Ø and Å fall into the same branches as their
    // lower-case forms.
    for (QChar c : name.toLower()) {
        // æ and å become two letters, but ø becomes one, so "Hønefoss" gives "honefoss".
        if (c == u'æ') local += QStringLiteral("ae");
        else if (c == u'ø') local += QStringLiteral("o");
        else if (c == u'å') local += QStringLiteral("aa");
        else if (c == u'é') local += QLatin1Char('e');
        else if (c.isLetterOrNumber() && c.unicode() < 128) local += c;
    }
    return local.left(20) + QLatin1Char('@') + QString::fromLatin1(domain);
}

// Writes every addressee of the six tables in a fixed order. It adds status-history rows,
// sub-units and water-supply rows alongside, all from a single running counter.
inline void AddAddresseeRows(const QString& folder)
{
    Rows adr(folder, QStringLiteral("NMKADR.DBF"));
    Rows status(folder, QStringLiteral("NMK12.DBF"));
    Rows units(folder, QStringLiteral("NMKUEH.DBF"));
    Rows water(folder, QStringLiteral("NMK56.DBF"));
    // This counter numbers the addressees from 1 in the order of the loops below. VIRID, phone,
    // organisation number, discounts, dates and water data all derive from it, so reordering or
    // inserting entries changes those values for every later addressee.
    int n = 0;
    // Returns the addressee's VIRID so the caller can link sub-units to it. waterWorks adds the
    // VANNVERK field and an NMK56 row.
    auto add = [&](const DemoAddressee& a, bool waterWorks) {
        ++n;
        const QString navn = QString::fromUtf8(a.navn);
        // The inactive mark is read from the decoded name, because "÷" is more than one byte in
        // UTF-8.
        const bool inactive = navn.startsWith(QChar(u'÷'));
        const bool person = QByteArray(a.inspsted) == "P";
        // Index 3 is safe only because every kategorier string in the tables has four characters.
        const bool labCustomer = a.kategorier[3] == '1';
        // For example, n=1 gives " 200001": 200000+n padded to seven characters.
        const QString virid = QString::number(200000 + n).rightJustified(7);
        // ADR2 and ADRESSE both get the same address, per the field's note that it serves as
        // visiting and postal address.
        Row row = {{"REKV", a.rekv},
                   {"VIRID", virid},
                   {"NAVN", navn},
                   {"NAVN2", QString::fromUtf8(a.navn2)},
                   {"ADR2", QString::fromUtf8(a.adresse)},
                   {"ADRESSE", QString::fromUtf8(a.adresse)},
                   {"POSTNR", a.postnr},
                   {"KOMMUNENR", a.kommunenr},
                   {"BRANSJE", a.bransje},
                   {"SAKSBEH", a.saksbeh},
                   {"KATEGORIER", a.kategorier},
                   {"INSPSTED", a.inspsted},
                   {"AKTIV", inactive ? "N" : "J"},
                   {"TELEFON", DemoPhone(n)},
                   {"TILKNYTTET", a.tilknyttet},
                   {"NACE", a.nace}};
        // Companies and bodies ("H", "A", "N") get an organisation number, mail address and
        // contact. Only "P" counts as a private person.
        if (!person) {
            row.emplace_back("NUMMER", DemoOrgNumber(n));
            // The "÷" of an inactive name is skipped, so it never reaches the mail address.
            row.emplace_back("EPOST", DemoMail(navn.mid(inactive ? 1 : 0), "firma.example.no"));
            row.emplace_back("KONTAKT", QStringLiteral("Daglig leder"));
        } else {
            // The number is drawn 500 further along, then its "32" prefix is replaced by "91". For
            // example, n=69 (the first person) gives 32198437, which becomes "91 19 84 37".
            row.emplace_back("TELEFON2", DemoPhone(n + 500).replace(0, 2, QStringLiteral("91")));
        }
        // An addressee's VANNVERK is its own REKV. VV0502 comes from kDemoAttached with waterWorks
        // false, so it gets no VANNVERK of its own.
        if (waterWorks) row.emplace_back("VANNVERK", a.rekv);
        if (labCustomer) {
            // Reply letters in Bokmål (Nynorsk for every third), a discount for some.
            const QString language = n % 3 == 0 ? QStringLiteral("N") : QStringLiteral("B");
            // DIVDATA is 40 spaces, then two characters of discount, then one language letter, 43
            // characters in all. For example, n=36 (VV1601) is even and divisible by 3, giving
            // "10" and "N". n=31 (VV0501) gets two spaces and "B".
            const QString discount = n % 2 == 0 ? QStringLiteral("10") : QStringLiteral("  ");
            row.emplace_back("DIVDATA", QString(40, QLatin1Char(' ')) + discount + language);
            // This follows the same parity as the discount, so every customer with a discount has
            // SVARBREV "I".
            row.emplace_back("SVARBREV", n % 2 == 0 ? "I" : "E");
            row.emplace_back("EGETUTTAK", "N");
            row.emplace_back("FAKTURA", "F");
            row.emplace_back("ANTSVAR", "1");
        }
        // An empty status string writes neither a status nor a history row. Inactive entries carry
        // "O" or "S", so they still get both.
        if (*a.status) {
            // Ranges from 400 to 696 days. For example, n=9 gives 400 and n=1 gives 437. The same
            // "-days" text goes into STATUSDATO and the history row's DATO, so the two agree.
            const int days = 400 + 37 * (n % 9);
            row.emplace_back("STATUS", a.status);
            row.emplace_back("STATUSDATO", QStringLiteral("-") + QString::number(days));
            // Some approvals have run out, most run for another year or two.
            const QString until = n % 5 == 0 ? QStringLiteral("-30") : QStringLiteral("+") + QString::number(300 + 20 * n);
            if (QByteArray(a.status) == "G") row.emplace_back("GODKJTIL", until);
            // Each addressee with a status gets exactly one history row, and it is marked as the
            // latest with SISTE "J".
            status.add({{"REKV", a.rekv},
                        {"DATO", QStringLiteral("-") + QString::number(days)},
                        {"STATUS", a.status},
                        {"SAKSBEH", a.saksbeh},
                        {"GODKJTIL", QByteArray(a.status) == "G" ? until : QString()},
                        {"SISTE", "J"}});
        }
        // The addressee row is written only after all optional fields have been appended to it.
        adr.add(row);
        if (waterWorks) {
            // Every value comes from n, so water works at n=31 to 40 get 40+13n households and
            // 100+31n persons. For example, n=31 gives 443 and 1061. Odd n gives owner "K", even n
            // gives "P".
            water.add({{"REKV", a.rekv},
                       {"STATUS", "G"},
                       {"ANTHUS", QString::number(40 + 13 * n)},
                       {"ANTPERS", QString::number(100 + 31 * n)},
                       {"EIER", n % 2 ? "K" : "P"},
                       {"ETABLERT", QString::number(1950 + n)},
                       {"KAPASITET", QString::number(20 + n)},
                       {"HOYDE", QString::number(10 + n % 40)}});
        }
        // n has already been incremented for this addressee, so the caller's n matches this VIRID.
        return virid;
    };
    // Sites come first and take n from 1 to 30. Water works then take 31–40, attached 41–50,
    // others 51–68, persons 69–84 and inactive 85–92.
    for (const DemoAddressee& a : kDemoSites) {
        const QString virid = add(a, false);
        // A few sites have sub-units of another trade (the trade filter finds them).
        if (QByteArray(a.rekv) == "HO0501" || QByteArray(a.rekv) == "SK0502" || QByteArray(a.rekv) == "CA0501")
            units.add({{"UEHID", QString::number(n).rightJustified(7)},
                       {"VIRID", virid},
                       {"NAVN", QStringLiteral("Kafeteria")},
                       {"BRANSJE", "SEKA"}});
    }
    for (const DemoAddressee& a : kDemoWaterWorks) add(a, true);
    for (const DemoAddressee& a : kDemoAttached) add(a, false);
    for (const DemoAddressee& a : kDemoOthers) add(a, false);
    for (const DemoAddressee& a : kDemoPersons) add(a, false);
    // Only VV0506 among the inactive entries has trade VANN, so it alone gets VANNVERK and a
    // water-supply row.
    for (const DemoAddressee& a : kDemoInactive) add(a, QByteArray(a.bransje) == "VANN");
}

// Writes postcodes, then codes, then addressees into the folder. The next record id returned by
// AddAddresseeCodes is not used here.
inline void AddAddresseeDemo(const QString& folder, int firstTabId)
{
    AddPostcodes(folder);
    AddAddresseeCodes(folder, firstTabId);
    AddAddresseeRows(folder);
}

} // namespace demo
