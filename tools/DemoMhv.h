// The part of mkdemo that fills the inspections of a new demo data folder:
// the examination codes and a project, a dozen inspections of the demo
// addressees of the last half year (visits, audits, telephone calls, case
// work), their findings, and orders and decisions, some still open. Keys are
// numbered after those already on file, as the program numbers them.
#pragma once

#include "DemoReports.h"

namespace demo {

// Formats a key the way the program stores it: the number right-aligned in seven characters. For
// example, Key(12) gives five spaces followed by "12". A number longer than seven digits is kept
// whole, because rightJustified only pads.
inline QString Key(int number)
{
    return QString::number(number).rightJustified(7);
}

// Examination codes (kind "H", the unit in KORTTEKST) and the project of
// the year's restaurant inspections (kind "L").
inline void AddInspectionCodes(const QString& folder, int firstTabId)
{
    // Kind "H" rows hold the examination codes that the findings in kDemoFindings name by KODE
    // (TEMP, KLOR and so on). TABIDs count up from firstTabId without any check against those
    // already on file, so the caller chooses the start.
    Rows codes(folder, QStringLiteral("NMK50.DBF"));
    int tabid = firstTabId;
    // Each entry is code, text and unit. The unit goes to KORTTEKST and stays empty for
    // examinations answered in words, such as "OK" or "Avvik" in kDemoFindings.
    const char* examinations[][3] = {
        {"TEMP", "Temperatur i kjølerom", "°C"},     {"TMPF", "Temperatur i fryserom", "°C"},
        {"HYG", "Renhold og hygiene", ""},           {"IK", "Internkontroll", ""},
        {"SKAD", "Skadedyrkontroll", ""},            {"KLOR", "Fritt klor i bassengvann", "mg/l"},
        {"PH", "pH i bassengvann", ""},              {"LEGI", "Legionellarisiko", ""},
        {"VENT", "Ventilasjon og inneklima", ""},    {"RAD", "Radon i inneluft", "Bq/m³"},
    };
    for (const auto& e : examinations)
        codes.add({{"T", "H"}, {"KODE", QString::fromLatin1(e[0])}, {"TEKST", QString::fromUtf8(e[1])},
                   {"KORTTEKST", QString::fromUtf8(e[2])}, {"TABID", Key(tabid++)}});
    // The project code is "SE" plus the two-digit year from year(). AddInspectionRows builds the
    // same string for PROSJEKT, so inspections flagged serving refer to this record.
    codes.add({{"T", "L"}, {"KODE", QStringLiteral("SE") + year()},
               {"TEKST", QStringLiteral("Serveringstilsyn 20") + year()}, {"TABID", Key(tabid++)}});
}

// One inspection row of NMKMHT, with every member as text. dato is a signed day count that
// Rows::add turns into a date: "-170" becomes today minus 170 days.
struct DemoInspection {
    // Turned into VIRID by AdrVirid, so it matches the VIRID that AddAddressees stores for the
    // same REKV.
    const char* rekv;      // the addressee
    const char* dato;      // days from today
    const char* gjelder;
    const char* saksbeh;
    const char* omrade;
    const char* represent;
    const char* merknad;
    bool serving;          // one of the year's restaurant inspections
};

// Findings and orders refer to these entries by index, and the keys are given in this order.
// Inserting or moving an entry therefore changes which inspection the later indices name. Some
// addressees, such as 100111, appear twice.
inline const DemoInspection kDemoInspections[] = {
    {"100101", "-170", "R", "KBH", "Internkontroll for vannbehandling", "Tone Brekke, driftsleder",
     "Revisjon av internkontrollsystemet. Rutiner for desinfeksjon og beredskap ble gjennomgått.", false},
    {"100103", "-150", "I", "OLS", "Kjøkken, lager og boblebad", "Hotellsjef",
     "Uanmeldt inspeksjon. Boblebadet var stengt for vedlikehold.", true},
    {"100106", "-120", "B", "KBH", "Ventilasjon over kjøkkenet", "Daglig leder",
     "Befaring etter klage på lukt fra naboer i Elvegata.", true},
    {"100111", "-100", "P", "KBH", "Hovedbasseng og barnebasseng", "Badeansvarlig",
     "Prøveuttak av bassengvann. Klorverdiene ble målt på stedet.", false},
    {"100110", "-80", "F", "KBH", "Drikkevann og sanitæranlegg", "Eier",
     "Feltarbeid ved campingplassen. Privat brønn forsyner servicebygget.", false},
    {"100112", "-60", "T", "OLS", "Skjenkebevilling", "Innehaver",
     "Telefon om vilkår for skjenkebevilling og krav til internkontroll.", true},
    {"100105", "-45", "S", "OLS", "Nytt eierskap", "",
     "Saksbehandling etter melding om nytt eierskap.", false},
    {"100104", "-30", "I", "OLS", "Kjølelager og pakkeri", "John Hansen, kvalitetssjef",
     "Inspeksjon før eksport. Temperaturlogger ble kontrollert.", false},
    {"100107", "-20", "V", "ADM", "Radon i barnehager", "Virksomhetsleder barnehage",
     "Veiledning om radonmåling og tiltaksgrenser.", false},
    {"100111", "-10", "B", "KBH", "Klorering etter pålegg", "Badeansvarlig",
     "Oppfølging av pålegg om klorering. Nytt doseringsanlegg er montert.", false},
    {"100103", "-5", "A", "OLS", "Møte om godkjenning av boblebad", "Hotellsjef",
     "Møte om søknad om godkjenning av boblebadet.", true},
    {"100106", "-2", "I", "KBH", "Oppfølging av ventilasjon", "Daglig leder", "", true},
};

// A finding row of NMKMHD. Its date and performer are taken from the inspection it names, not
// stored with the finding.
struct DemoFinding {
    int inspection;        // index into kDemoInspections
    const char* kode;
    const char* svar;
    const char* gjelder;
};

// Indices run from 0 to 11 over the twelve inspections. Inspections with no entry here, such as 5
// and 6, get no findings.
inline const DemoFinding kDemoFindings[] = {
    {0, "IK", "OK", "Vannbehandling"},     {0, "HYG", "OK", "Høydebasseng"},
    {1, "TEMP", "6", "Kjølerom kjøkken"},   {1, "TMPF", "-19", "Fryserom"},       {1, "HYG", "Avvik", "Grovkjøkken"},
    {2, "VENT", "Avvik", "Avtrekk over stekeovn"}, {2, "HYG", "OK", "Kjøkken"},
    {3, "KLOR", "0,3", "Hovedbasseng"},     {3, "KLOR", "0,6", "Barnebasseng"},   {3, "PH", "7,4", "Hovedbasseng"},
    {4, "LEGI", "Lav", "Dusjanlegg"},      {4, "HYG", "OK", "Servicebygg"},
    {7, "TEMP", "3", "Kjølelager"},         {7, "TMPF", "-22", "Fryselager"},     {7, "IK", "OK", "Sporbarhet"},
    {9, "KLOR", "0,8", "Hovedbasseng"},
    {11, "VENT", "OK", "Nytt filter i avtrekk"},
};

// An order or decision row of NMKMHP. An empty date member is left out of the row, so that field
// keeps its blank value. Empty vedtak, middel and resultat are still written, as empty text.
struct DemoOrder {
    int inspection;        // index into kDemoInspections
    const char* gjelder;
    const char* konkl;
    const char* fhvdato;   // days from today, "" for none (the same for the dates below)
    const char* fristfhv;
    const char* frist;
    const char* vedtak;
    const char* vedtdato;
    const char* middel;
    const char* resultat;
    const char* resdato;
};

// The last three orders have no decision, no result and a future deadline ("+20", "+14", "+30").
// The last one also has no notice dates and gets only FRIST.
inline const DemoOrder kDemoOrders[] = {
    {1, "Renhold i grovkjøkkenet", "Det ble funnet matrester og fett bak utstyr i grovkjøkkenet.", "-148", "-134",
     "-120", "P", "-130", "", "E", "-118"},
    {2, "Lukt fra ventilasjonsanlegg", "Avtrekket over stekeovnen mangler fettfilter, og naboer er plaget av lukt.",
     "-118", "-104", "-60", "P", "-100", "M", "N", "-55"},
    {3, "Klorering av hovedbassenget",
     "Fritt klor i hovedbassenget var under kravet i forskrift om badeanlegg. Doseringen må justeres.", "-98",
     "-84", "-40", "P", "-80", "S", "E", "-10"},
    {4, "Vannprøver fra privat brønn", "Campingplassen har ikke tatt vannprøver av drikkevannet de siste årene.",
     "-78", "-64", "+20", "", "", "", "", ""},
    {7, "Temperaturlogg for fryselager", "Loggen for fryselageret hadde hull på flere døgn.", "-28", "-14", "+14",
     "", "", "", "", ""},
    {11, "Rengjøring av avtrekkskanal", "Kanalen må rengjøres av fagfolk, og dokumentasjon sendes inn.", "", "",
     "+30", "", "", "", "", ""},
};

// Writes the inspections first, then the findings and orders, which link to them by TSNID =
// firstTsn + index. This holds only because each inspection takes the next consecutive key from
// firstTsn, in array order.
inline void AddInspectionRows(const QString& folder)
{
    // LastKey returns 0 for an empty table, so numbering then starts at 1. With the two
    // inspections of AddInspections on file, it starts at 3 instead.
    const int firstTsn = LastKey(folder, "NMKMHT.DBF", "TSNID") + 1;
    Rows tilsyn(folder, QStringLiteral("NMKMHT.DBF"));
    int tsn = firstTsn;
    for (const DemoInspection& i : kDemoInspections)
        tilsyn.add({{"TSNID", Key(tsn++)},
                    {"VIRID", AdrVirid(i.rekv)},
                    {"TSNDATO", QString::fromLatin1(i.dato)},
                    {"GJELDER", QString::fromLatin1(i.gjelder)},
                    {"SAKSBEH", QString::fromLatin1(i.saksbeh)},
                    {"OMRADE", QString::fromUtf8(i.omrade)},
                    {"REPRESENT", QString::fromUtf8(i.represent)},
                    {"MERKNAD", QString::fromUtf8(i.merknad)},
                    {"PROSJEKT", i.serving ? QStringLiteral("SE") + year() : QString()}});

    Rows funn(folder, QStringLiteral("NMKMHD.DBF"));
    // Finding keys likewise continue after the highest MHDID on file, whatever the inspection keys
    // are.
    int mhd = LastKey(folder, "NMKMHD.DBF", "MHDID") + 1;
    for (const DemoFinding& f : kDemoFindings) {
        // DATO and UTFORTAV repeat the inspection's day count and case officer, so each finding is
        // dated the day of its inspection.
        const DemoInspection& i = kDemoInspections[f.inspection];
        funn.add({{"MHDID", Key(mhd++)},
                  {"TSNID", Key(firstTsn + f.inspection)},
                  {"KODE", QString::fromLatin1(f.kode)},
                  {"SVAR", QString::fromUtf8(f.svar)},
                  {"GJELDER", QString::fromUtf8(f.gjelder)},
                  {"DATO", QString::fromLatin1(i.dato)},
                  {"UTFORTAV", QString::fromLatin1(i.saksbeh)}});
    }

    Rows orders(folder, QStringLiteral("NMKMHP.DBF"));
    int plg = LastKey(folder, "NMKMHP.DBF", "PLGID") + 1;
    for (const DemoOrder& o : kDemoOrders) {
        Row row{{"PLGID", Key(plg++)},
                {"TSNID", Key(firstTsn + o.inspection)},
                {"GJELDER", QString::fromUtf8(o.gjelder)},
                {"KONKL", QString::fromUtf8(o.konkl)},
                {"VEDTAK", QString::fromLatin1(o.vedtak)},
                {"MIDDEL", QString::fromLatin1(o.middel)},
                {"RESULTAT", QString::fromLatin1(o.resultat)}};
        // A date is added only when given, because *days is false for "". For example, the last
        // order gets FRIST alone, and its other date fields keep the blank record's value.
        const std::pair<const char*, const char*> dates[] = {{"FHVDATO", o.fhvdato}, {"FRISTFHV", o.fristfhv},
                                                             {"FRIST", o.frist},     {"VEDTDATO", o.vedtdato},
                                                             {"RESDATO", o.resdato}};
        for (const auto& [field, days] : dates)
            if (*days) row.push_back({field, QString::fromLatin1(days)});
        orders.add(row);
    }
}

// Writes the codes to NMK50 with TABIDs from firstTabId, then the inspection rows. The rows' keys
// come from LastKey on each file, not from firstTabId.
inline void AddInspectionDemo(const QString& folder, int firstTabId)
{
    AddInspectionCodes(folder, firstTabId);
    AddInspectionRows(folder);
}

} // namespace demo
