// The part of mkdemo that fills the post journal of a new demo data folder:
// archive codes and K-codes, a few cases of this year, and a few dozen
// archive cards to and from the demo addressees (letters, e-mails, notes,
// answers that refer to the letters they answer), numbered the way the
// program numbers them: journal numbers within this year after the ones
// already on file, document numbers within each case.
#pragma once

#include "DemoReports.h"

#include <algorithm>
#include <set>

namespace demo {

struct DemoCase {
    const char* rekv;
    const char* saksbeh;
    const char* tittel;
    const char* kfelles;
    const char* kfag;
};

struct DemoCard {
    const char* innut;
    const char* rekv;
    const char* saksbeh;
    const char* overskrift;
    int sak;          // 1-based index into the cases, 0 for none
    const char* status;
    int answers;      // 1-based index of the card it answers, 0 for none
    const char* kfelles;
    const char* kfag;
};

inline const DemoCase kDemoCases[] = {
    {"100101", "KBH", "Tilsyn med Hønefoss vannverk", "233", "M41"},
    {"100106", "KBH", "Klage på lukt fra ventilasjon, Kafé Elvebredden", "026", "M83"},
    {"100112", "OLS", "Skjenkebevilling Pizzeria Roma Hønefoss", "460", "U63"},
    {"100111", "KBH", "Badevannskvalitet Vikersund Bad", "233", "M83"},
    {"100110", "KBH", "Drikkevann ved Krøderen Camping", "233", "M41"},
};

inline const DemoCard kDemoCards[] = {
    {"I", "100101", "KBH", "Årsrapport for drikkevannskvalitet", 1, "B", 0, "233", "M41"},
    {"M", "100101", "KBH", "Varsel om tilsyn ved Hønefoss vannverk", 1, "B", 0, "233", "M41"},
    {"N", "100101", "KBH", "Internt notat: prøveplan for nettprøver", 1, "B", 0, "233", "M41"},
    {"I", "100106", "KBH", "Klage på lukt fra ventilasjonsanlegg i Elvegata", 2, "S", 0, "026", "M83"},
    {"M", "100106", "KBH", "Varsel om tilsyn etter klage på lukt", 2, "B", 4, "026", "M83"},
    {"I", "100112", "OLS", "Søknad om skjenkebevilling", 3, "S", 0, "460", "U63"},
    {"M", "100108", "OLS", "Forespørsel om uttalelse til søknad om skjenkebevilling", 3, "B", 0, "460", "U63"},
    {"R", "100107", "ADM", "Rundskriv om endringer i drikkevannsforskriften", 0, "O", 0, "233", "M41"},
    {"I", "100111", "KBH", "Prøvesvar badevann, hovedbasseng", 4, "B", 0, "233", "M83"},
    {"M", "100111", "KBH", "Pålegg om utbedring av klorering", 4, "B", 9, "233", "M83"},
    {"I", "100103", "OLS", "Søknad om godkjenning av boblebad", 0, "S", 0, "460", "M83"},
    {"M", "100103", "OLS", "Bekreftelse på mottatt søknad om godkjenning", 0, "B", 11, "460", "M83"},
    {"X", "100106", "KBH", "E-post fra daglig leder om tiltak mot lukt", 2, "S", 0, "026", "M83"},
    {"Y", "100106", "KBH", "Svar på e-post om filter i ventilasjonen", 2, "B", 13, "026", "M83"},
    {"I", "100104", "OLS", "Request for health certificate, shipment to Japan", 0, "B", 0, "460", "U20"},
    {"M", "100104", "OLS", "Health certificate for export of frozen salmon", 0, "B", 15, "460", "U20"},
    {"I", "100110", "KBH", "Melding om privat vannverk ved campingplassen", 5, "S", 0, "233", "M41"},
    {"T", "900001", "ADM", "Tidsskrift: Miljø og helse, nr. 3", 0, "O", 0, "", ""},
    {"I", "100108", "OLS", "Uttalelse til søknad om skjenkebevilling", 3, "T", 0, "460", "U63"},
    {"I", "100105", "OLS", "Melding om nytt eierskap, Bakeriet på Torget", 0, "T", 0, "233", "U63"},
    {"N", "900001", "ADM", "Internt notat: tilsynsplan for kommende halvår", 0, "O", 0, "233", ""},
    {"G", "100102", "KBH", "Kopi: rapport om vannprøver fra Tyristrand vannverk", 0, "O", 0, "233", "M41"},
    {"I", "100111", "KBH", "Tilbakemelding om utbedret klorering", 4, "T", 0, "233", "M83"},
    {"M", "100110", "KBH", "Krav om prøvetaking av drikkevann", 5, "U", 0, "233", "M41"},
    {"I", "100102", "KBH", "Søknad om endret godkjenning av vannverk", 0, "S", 0, "460", "M41"},
    {"P", "900001", "ADM", "Perm: internkontroll for miljøtilsynet", 0, "O", 0, "", ""},
    {"X", "100107", "ADM", "E-post: spørsmål om radonmåling i barnehage", 0, "S", 0, "233", "M83"},
    {"Y", "100107", "ADM", "Svar på spørsmål om radonmåling", 0, "U", 27, "233", "M83"},
    {"M", "100101", "KBH", "Tilsynsrapport, Hønefoss vannverk", 1, "U", 0, "233", "M41"},
    {"M", "100112", "OLS", "Vedtak om skjenkebevilling", 3, "U", 6, "460", "U63"},
    {"I", "100109", "ADM", "Invitasjon til VA-dagene på Hønefoss", 0, "T", 0, "", ""},
    {"M", "100105", "OLS", "Tilsynsrapport, Bakeriet på Torget", 0, "U", 0, "233", "U63"},
};

// The archive's codes: archive keys (kind "M") and the K-codes, common class
// ("a"), subject class ("b") and additional class ("c"). Record ids follow
// the highest one on file, as the program takes them.
inline void AddArchiveCodes(const QString& folder, int firstTabId)
{
    Rows codes(folder, QStringLiteral("NMK50.DBF"));
    int tabid = firstTabId;
    const char* rows[][3] = {
        {"M", "420", "Drikkevann"},          {"M", "430", "Bade- og svømmeanlegg"},
        {"M", "440", "Serveringssteder"},    {"M", "450", "Støy, lukt og luftkvalitet"},
        {"a", "026", "Klager"},              {"a", "233", "Tilsyn og kontroll"},
        {"a", "460", "Søknader og tillatelser"},
        {"b", "M41", "Drikkevannsforsyning"}, {"b", "M83", "Miljørettet helsevern"},
        {"b", "U20", "Næringsmiddelkontroll, eksport"}, {"b", "U63", "Serverings- og skjenkesteder"},
        {"c", "&13", "Unntatt offentlighet"}, {"c", "&18", "Tilsynsrapporter"},
    };
    for (const auto& r : rows)
        codes.add({{"T", r[0]}, {"KODE", QString::fromLatin1(r[1])}, {"TEKST", QString::fromUtf8(r[2])},
                   {"TABID", QString::number(tabid++).rightJustified(7)}});
}

// The date `daysBack` days before today (after it when negative), never
// before New Year: the cards of this year's journal are registered in this year.
inline QString DemoDate(int daysBack)
{
    const QDate today = QDate::currentDate();
    return std::max(today.addDays(-daysBack), QDate(today.year(), 1, 2)).toString(Qt::ISODate);
}

inline std::set<int> JournalNumbersOnFile(const QString& folder)
{
    auto cursor = xb::Cursor::open(QDir(folder).filePath(QStringLiteral("NMK01.DBF")).toStdString());
    const xb::Schema& schema = cursor->table().schema();
    std::set<int> taken;
    for (bool ok = cursor->first(); ok; ok = cursor->next())
        if (QString::fromStdString(cursor->record().fieldValue(schema.find("AAR")).str) == year())
            taken.insert(QString::fromStdString(cursor->record().fieldValue(schema.find("JRNLNR")).str).toInt());
    return taken;
}

inline void AddCasesAndCards(const QString& folder)
{
    const QString sakaar = QString::number(QDate::currentDate().year());
    const int caseCount = int(std::size(kDemoCases));
    Rows cases(folder, QStringLiteral("NMKSAK.DBF"));
    for (int i = 0; i < caseCount; ++i) {
        const DemoCase& c = kDemoCases[i];
        cases.add({{"SAKAAR", sakaar},
                   {"SAKNR", QString::number(i + 1).rightJustified(5, QLatin1Char('0'))},
                   {"REGDATO", DemoDate(140 - 10 * i)},
                   {"TITTEL", QString::fromUtf8(c.tittel)},
                   {"SAKSBEH", c.saksbeh},
                   {"VIRID", AdrVirid(c.rekv)},
                   {"KFELLES", c.kfelles},
                   {"KFAG", c.kfag},
                   {"OPPBEVAR", "10"}});
    }

    // Journal numbers go on after those already on file; each card of a case
    // gets the next document number of its case.
    std::set<int> taken = JournalNumbersOnFile(folder);
    std::vector<QString> numbers;
    std::vector<int> docs(size_t(caseCount) + 1, 0);
    Rows cards(folder, QStringLiteral("NMK01.DBF"));
    const int count = int(std::size(kDemoCards));
    for (int i = 0; i < count; ++i) {
        const DemoCard& c = kDemoCards[i];
        int number = 1;
        while (taken.count(number))
            ++number;
        taken.insert(number);
        numbers.push_back(QString::number(number).rightJustified(5, QLatin1Char('0')));
        const QString regdato = DemoDate(4 * (count - i));
        Row row = {{"AAR", year()},
                   {"JRNLNR", numbers.back()},
                   {"INNUT", c.innut},
                   {"REKV", c.rekv},
                   {"VIRID", AdrVirid(c.rekv)},
                   {"REGDATO", regdato},
                   {"OVERSKRIFT", QString::fromUtf8(c.overskrift)},
                   {"SAKSBEH", c.saksbeh},
                   {"STATUS", c.status},
                   {"KFELLES", c.kfelles},
                   {"KFAG", c.kfag},
                   {"PRIMARK", "A"}};
        if (QByteArray(c.status) == "B")
            row.push_back({"FRIST", DemoDate(4 * (count - i) - 2)});
        if (c.sak > 0) {
            row.push_back({"SAKAAR", sakaar});
            row.push_back({"SAKNR", QString::number(c.sak).rightJustified(5, QLatin1Char('0'))});
            row.push_back({"DOK", QString::number(++docs[size_t(c.sak)]).rightJustified(3)});
        }
        if (c.answers > 0) {
            row.push_back({"ARKTYP", "P"});
            row.push_back({"TIDLAAR", year()});
            row.push_back({"TIDLNR", numbers[size_t(c.answers - 1)]});
        }
        if (QByteArray(c.innut) == "I" && QByteArray(c.status) == "S")
            row.push_back({"SENEST", DemoDate(4 * (count - i) - 21)});
        // A neighbour's complaint names a private person: exempt from public access.
        if (i == 3) {
            row.push_back({"UNNTATT", "O13"});
            row.push_back({"UNNTREF", "F13"});
        }
        cards.add(row);
    }
    // A card registered by mistake and cancelled: it keeps its number, and
    // no list of the journal shows it.
    int number = 1;
    while (taken.count(number))
        ++number;
    cards.add({{"AAR", year()},
               {"JRNLNR", QString::number(number).rightJustified(5, QLatin1Char('0'))},
               {"INNUT", "I"},
               {"REKV", "100105"},
               {"VIRID", AdrVirid("100105")},
               {"REGDATO", DemoDate(3)},
               {"OVERSKRIFT", QStringLiteral("****** Makulert %1 av Ole L. Solberg ******")
                                  .arg(QDate::fromString(DemoDate(2), Qt::ISODate).toString(QStringLiteral("dd.MM.yyyy")))},
               {"SAKSBEH", "OLS"},
               {"STATUS", "O"},
               {"PRIMARK", "A"}});
}

inline void AddArchiveDemo(const QString& folder, int firstTabId)
{
    AddArchiveCodes(folder, firstTabId);
    AddCasesAndCards(folder);
}

} // namespace demo
