// The part of mkdemo that fills NMKSQL with the office's stored reports
// ("Rapporter MHV"): addressees by trade and place, inspections in a period,
// orders with their deadlines, archive cards with a deadline, and the
// history of one addressee. Each offers the search panels its SELECT can
// take (FIELDS), and its SQLID chooses what a row opens.
#pragma once

#include "DemoReports.h"

namespace demo {

struct DemoStoredReport {
    const char* sqlid;
    const char* navn;
    const char* fields;
    const char* sql;
};

inline const DemoStoredReport kDemoStoredReports[] = {
    {"1", "Adressater pr. bransje og sted", "+99+1+2+3+4+5+6+",
     "SELECT NMKADR.REKV, NMKADR.NAVN, NMKADR.ADRESSE, NMKADR.POSTNR, NMK52.POSTSTED, NMK52.KOMMUNE, "
     "NMKADR.BRANSJE, NMKADR.VIRID FROM NMKADR LEFT JOIN NMK52 ON NMK52.POSTNR = NMKADR.POSTNR"},
    {"2", "Tilsyn i perioden", "+1+7+8+9+",
     "SELECT NMKMHT.TSNDATO, NMKADR.NAVN, NMKMHT.GJELDER, NMKMHT.OMRADE, NMKMHT.SAKSBEH, NMKMHT.TSNID "
     "FROM NMKMHT LEFT JOIN NMKADR ON NMKADR.VIRID = NMKMHT.VIRID"},
    {"3", "Pålegg med frister", "+1+7+10+11+",
     "SELECT NMKADR.NAVN, NMKMHT.TSNDATO, NMKMHP.GJELDER, NMKMHP.FRIST AS fr_utbedr, NMKMHP.FRISTFHV AS fr_uttal, "
     "NMKMHP.RESDATO AS resultat, NMKMHT.TSNID FROM NMKMHP LEFT JOIN NMKMHT ON NMKMHT.TSNID = NMKMHP.TSNID "
     "LEFT JOIN NMKADR ON NMKADR.VIRID = NMKMHT.VIRID"},
    {"4", "Arkivkort pr. år", "+12+13+14+15+",
     "SELECT NMK01.AAR+\"/\"+NMK01.JRNLNR AS jrnlnr, NMK01.REGDATO, NMK01.INNUT, NMK01.OVERSKRIFT, "
     "NMK01.FRIST AS frist, NMK01.SAKSBEH FROM NMK01"},
    {"5", "Historikk for en adressat", "+16+", ""},
};

inline void AddStoredReportDemo(const QString& folder)
{
    Rows reports(folder, QStringLiteral("NMKSQL.DBF"));
    for (const DemoStoredReport& r : kDemoStoredReports)
        reports.add({{"SQLID", QString::fromLatin1(r.sqlid).rightJustified(7)},
                     {"NAVN", QString::fromUtf8(r.navn)},
                     {"FIELDS", QString::fromLatin1(r.fields)},
                     {"SSQL", QString::fromUtf8(r.sql)}});
}

} // namespace demo
