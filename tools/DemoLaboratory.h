// The part of mkdemo that fills the inspection samples of a new demo data
// folder: the limit values of drinking water, pool water and food, the
// customers of the sample kinds, and some thirty samples with their analyses
// - taken at the demo inspections (kind MHV), the office's own samples of
// water works and private wells, and samples of a food inspection that came
// from an outside laboratory (kind Tilsyn, assessed, with the laboratory's
// own codes). Some results lie outside their limits. Keys are numbered after
// those on file, the way the program numbers them: sample ids and analysis
// ids from 1 up, journal numbers within the year of the own laboratory.
#pragma once

#include "DemoMhv.h"

#include "labtext/LabCodeFields.h"
#include "labtext/LabResult.h"

#include <QHash>

namespace demo {

// The record id of code record T + KODE; 0 when there is none.
inline int CodeTabId(const QString& folder, const char* t, const char* kode)
{
    auto cursor = xb::Cursor::open(QDir(folder).filePath(QStringLiteral("NMK50.DBF")).toStdString());
    const xb::Schema& s = cursor->table().schema();
    for (bool ok = cursor->first(); ok; ok = cursor->next()) {
        const xb::Record& r = cursor->record();
        if (r.fieldValue(s.find("T")).str == t
            && QString::fromStdString(r.fieldValue(s.find("KODE")).str).trimmed() == QLatin1String(kode))
            return QString::fromStdString(r.fieldValue(s.find("TABID")).str).trimmed().toInt();
    }
    return 0;
}

// The internal id of an addressee of the folder by its code.
inline QString AdrViridOf(const QString& folder, const char* rekv)
{
    auto cursor = xb::Cursor::open(QDir(folder).filePath(QStringLiteral("NMKADR.DBF")).toStdString());
    const xb::Schema& s = cursor->table().schema();
    for (bool ok = cursor->first(); ok; ok = cursor->next())
        if (QString::fromStdString(cursor->record().fieldValue(s.find("REKV")).str).trimmed() == QLatin1String(rekv))
            return QString::fromStdString(cursor->record().fieldValue(s.find("VIRID")).str);
    return {};
}

// The inspection of an addressee on a day (days from today); empty when none.
inline QString InspectionOf(const QString& folder, const char* rekv, const char* days)
{
    auto cursor = xb::Cursor::open(QDir(folder).filePath(QStringLiteral("NMKMHT.DBF")).toStdString());
    const xb::Schema& s = cursor->table().schema();
    const int32_t day = int32_t(QDate::currentDate().addDays(QString::fromLatin1(days).toInt()).toJulianDay());
    for (bool ok = cursor->first(); ok; ok = cursor->next())
        if (cursor->record().fieldValue(s.find("VIRID")).str == AdrVirid(rekv).toStdString()
            && cursor->record().fieldValue(s.find("TSNDATO")).julian == day)
            return QString::fromStdString(cursor->record().fieldValue(s.find("TSNID")).str);
    return {};
}

// A day `add` days after `days` (both days from today), never after today.
inline QString DaysAfter(const char* days, int add)
{
    const int day = std::min(QString::fromLatin1(days).toInt() + add, 0);
    return day == 0 ? QStringLiteral("+0") : QString::number(day);
}

// The customers of the sample kinds and the limit values.
inline void AddLaboratoryCodes(const QString& folder, int firstTabId)
{
    Rows codes(folder, QStringLiteral("NMK50.DBF"));
    int tabid = firstTabId;
    codes.add({{"T", "*"}, {"KODE", "MHVKUN"}, {"TEKST", "900001"}, {"TABID", Key(tabid++)}});
    codes.add({{"T", "*"}, {"KODE", "LABKUN"}, {"TEKST", "100108"}, {"TABID", Key(tabid++)}});
    codes.add({{"T", "*"}, {"KODE", "GRENSE"}, {"TEKST", "J"}, {"TABID", Key(tabid++)}});

    // Limits by material and analysis; a blank bound is no bound.
    struct DemoLimit {
        const char* material;
        const char* analysis;
        const char* from;
        const char* norm;
        const char* lowAccept;
        const char* lowNormal;
        const char* highNormal;
        const char* highAccept;
        const char* guide;
    };
    const DemoLimit limits[] = {
        {"DV", "1101", "2017-01-01", "Drikkevannsforskriften", "", "", "", "0", ""},
        {"DV", "1102", "2017-01-01", "Drikkevannsforskriften", "", "", "", "0", ""},
        {"DV", "1103", "2017-01-01", "Drikkevannsforskriften", "", "", "", "0", ""},
        {"DV", "1104", "2017-01-01", "Drikkevannsforskriften", "", "", "100", "", "100"},
        {"DV", "1105", "2017-01-01", "Drikkevannsforskriften", "", "", "", "0", ""},
        {"DV", "1201", "2017-01-01", "Drikkevannsforskriften", "", "", "", "20", ""},
        {"DV", "1202", "2017-01-01", "Drikkevannsforskriften", "", "", "1", "4", ""},
        {"DV", "1203", "2017-01-01", "Drikkevannsforskriften", "6.5", "", "", "9.5", "7.0-8.5"},
        {"DV", "1203", "2001-01-01", "Drikkevannsforskriften 2001", "6.5", "7.5", "8.5", "9.5", ""},
        {"DV", "1301", "2017-01-01", "Drikkevannsforskriften", "", "", "", "200", ""},
        {"DV", "1302", "2017-01-01", "Drikkevannsforskriften", "", "", "", "50", ""},
        {"RV", "1101", "2017-01-01", "Råvann, veiledende", "", "", "50", "", ""},
        {"BV", "1102", "2015-01-01", "Forskrift for badeanlegg", "", "", "", "0", ""},
        {"BV", "1103", "2015-01-01", "Forskrift for badeanlegg", "", "", "", "0", ""},
        {"BV", "1104", "2015-01-01", "Forskrift for badeanlegg", "", "", "10", "", "10"},
        {"BV", "1203", "2015-01-01", "Forskrift for badeanlegg", "7.2", "", "", "7.6", ""},
        {"", "1402", "2005-01-01", "Ikke påvist i 25 g", "", "", "", "0", ""},
        {"MAT", "1401", "2005-01-01", "Forordning 2073/2005", "", "", "", "100", ""},
    };
    Rows nmk66(folder, QStringLiteral("NMK66.DBF"));
    for (const DemoLimit& l : limits) {
        Row row{{"MATERIALE", QString::fromLatin1(l.material)},
                {"ANALYSE", QString::fromLatin1(l.analysis)},
                {"DATO", QString::fromLatin1(l.from)},
                {"NORMER", QString::fromUtf8(l.norm)},
                {"VEILNORM", QString::fromLatin1(l.guide)}};
        const std::pair<const char*, const char*> bounds[] = {
            {"LAKSEPT", l.lowAccept}, {"LNORMAL", l.lowNormal}, {"HNORMAL", l.highNormal}, {"HAKSEPT", l.highAccept}};
        for (const auto& [field, value] : bounds)
            if (*value) row.push_back({field, QString::fromLatin1(value)});
        nmk66.add(row);
    }
}

struct DemoSample {
    const char* kind;        // TYPE
    const char* rekv;        // the addressee
    const char* inspection;  // days of the demo inspection of the addressee it was taken at; "" none
    const char* taken;       // days from today
    const char* material;    // the material code
    const char* sted;
    const char* referanse;
    int series;              // samples of one series share a journal number; 0 from an outside laboratory
    const char* answers;     // "analysis=answer" separated by ";"
    const char* assessed;    // V1 to V5 and the decision flag, "" not yet assessed
};

inline const DemoSample kDemoSamples[] = {
    // Pool water at Vikersund Bad, at the inspection and after the order.
    {"3", "100111", "-100", "-100", "BV", "Hovedbasseng", "Prøve 1", 1, "1102=0;1103=2;1104=35;1203=7.9", ""},
    {"3", "100111", "-100", "-100", "BV", "Barnebasseng", "Prøve 2", 1, "1102=0;1103=0;1104=4;1203=7.4", ""},
    {"3", "100111", "-10", "-10", "BV", "Hovedbasseng", "Etter klorering", 2, "1102=0;1103=0;1104=3;1203=7.5", ""},
    // The private well at Krøderen Camping.
    {"3", "100110", "-80", "-80", "DV", "Servicebygg, kran", "Brønn", 3,
     "1101=12;1102=2;1104=3+2;1201=25;1202=0.8;1203=6.2;1301=320;1302=40", ""},
    {"3", "100110", "-80", "-80", "RV", "Brønn, råvann", "Brønn", 3, "1101=80;1102=6", ""},
    // The fish packer before export.
    {"3", "100104", "-30", "-30", "MAT", "Kjølelager", "Røkt laks, parti 2231", 4, "1401=<10;1402=-", ""},
    {"3", "100104", "-30", "-30", "MAT", "Pakkeri", "Gravet laks, parti 2240", 4, "1401=150;1402=-", ""},
    // The hotel's pool and kitchen water at the unannounced inspection.
    {"3", "100103", "-150", "-150", "BV", "Boblebad", "", 5, "1102=0;1104=55;1203=7.8", ""},
    {"3", "100103", "-150", "-150", "DV", "Kjøkken, kran", "", 5, "1101=0;1102=0;1104=5", ""},
    // The office's own samples of the water works, without an inspection.
    {"3", "100101", "", "-60", "DV", "Ut fra behandlingsanlegg", "Månedlig prøve", 6,
     "1101=0;1102=0;1104=8;1201=6;1202=0.2;1203=8.1", ""},
    {"3", "100101", "", "-60", "DV", "Nettprøve Hvervenmoen", "Månedlig prøve", 6,
     "1101=1;1102=0;1104=12;1201=7;1202=0.3;1203=8.0", ""},
    {"3", "100101", "", "-30", "DV", "Ut fra behandlingsanlegg", "Månedlig prøve", 7,
     "1101=0;1102=0;1104=6;1201=5;1202=0.2;1203=8.2", ""},
    {"3", "100102", "", "-45", "DV", "Høydebasseng", "Kvartalsprøve", 8,
     "1101=0;1102=0;1104=20;1201=12;1202=0.4;1203=7.3;1301=90;1302=20", ""},
    {"3", "100102", "", "-45", "RV", "Inntak Tyrifjorden", "Kvartalsprøve", 8, "1101=24;1102=3", ""},
    {"3", "100102", "", "-5", "DV", "Høydebasseng", "Kvartalsprøve", 9,
     "1101=3;1102=0;1104=140;1201=11;1202=1.6;1203=7.1", ""},
    // Food samples of a food inspection, analysed by an outside laboratory.
    {"2", "100105", "", "-40", "MAT", "Butikk", "Rundstykker", 0, "1401=<10;1402=-", "11111N"},
    {"2", "100105", "", "-40", "MAT", "Butikk", "Kremkake", 0, "1401=20;1402=+", "31110J"},
    {"2", "100112", "", "-25", "MAT", "Kjøkken", "Pizzafyll", 0, "1401=<10;1402=-", ""},
    {"2", "100112", "", "-25", "MAT", "Kjøkken", "Kylling, tilberedt", 0, "1401=400;1402=-", ""},
    {"2", "100106", "", "-3", "MAT", "Kjøkken", "Rømmedressing", 0, "1401=<10;1402=-", ""},
};

inline void AddLaboratorySamples(const QString& folder)
{
    QHash<QString, QString> analysisIds, units;
    const char* analyses[] = {"1101", "1102", "1103", "1104", "1105", "1201", "1202",
                              "1203", "1301", "1302", "1401", "1402"};
    {
        auto cursor = xb::Cursor::open(QDir(folder).filePath(QStringLiteral("NMK50.DBF")).toStdString());
        const xb::Schema& s = cursor->table().schema();
        for (bool ok = cursor->first(); ok; ok = cursor->next()) {
            const xb::Record& r = cursor->record();
            if (r.fieldValue(s.find("T")).str != "E")
                continue;
            const QString kode = QString::fromStdString(r.fieldValue(s.find("KODE")).str).trimmed();
            analysisIds.insert(kode, QString::fromStdString(r.fieldValue(s.find("TABID")).str));
            units.insert(kode, TAnalysisCode(QString::fromStdString(xb::toUtf8(r.fieldValue(s.find("PLSU")).str, s.codePage)),
                                             QString())
                                   .Unit());
        }
    }
    for (const char* a : analyses)
        if (!analysisIds.contains(QString::fromLatin1(a)))
            throw std::runtime_error(std::string("analysekoden mangler: ") + a);
    const QString officer = Key(CodeTabId(folder, "I", "KBH"));
    const QString yy = year();
    int prvid = LastKey(folder, "NMK24.DBF", "PRVID") + 1;
    int usid = LastKey(folder, "NMK241.DBF", "USID") + 1;
    const int firstJournal = LastKey(folder, "NMK24.DBF", "JRNLNR") + 1;
    int labJournal = 4711;
    QHash<int, int> inSeries;   // samples numbered so far in each series

    Rows samples(folder, QStringLiteral("NMK24.DBF"));
    Rows results(folder, QStringLiteral("NMK241.DBF"));
    Rows labAddressees(folder, QStringLiteral("NMKK51.DBF"));
    Rows labCodes(folder, QStringLiteral("NMKK50.DBF"));
    labAddressees.add({{"LABID", "MATL"}, {"FRAID", "   5501"}, {"TILID", AdrVirid("100105")},
                       {"REKV", "100105"}, {"NAVN", "BAKERIET PÅ TORGET"}, {"ADRESSE", "Søndre torg 5"},
                       {"POSTNR", "3510"}});
    labAddressees.add({{"LABID", "MATL"}, {"FRAID", "   5502"}, {"TILID", AdrVirid("100112")},
                       {"REKV", "100112"}, {"NAVN", "PIZZERIA ROMA"}, {"ADRESSE", "Stangs gate 9"},
                       {"POSTNR", "3510"}});
    labCodes.add({{"LABID", "MATL"}, {"FRAID", "    301"}, {"TILID", Key(CodeTabId(folder, "D", "MAT"))},
                  {"T", "D"}, {"KODE", "NM301"}, {"TEKST", "Næringsmiddel, spiseklart"}});
    for (const DemoSample& s : kDemoSamples) {
        const bool own = s.series > 0;
        const int pronr = own ? ++inSeries[s.series] : 1;
        const QString materialId = Key(CodeTabId(folder, "D", s.material));
        Row row{{"PRVID", Key(prvid)},
                {"VIRID", AdrVirid(s.rekv)},
                {"MATERIALE", materialId},
                {"LABID", own ? QStringLiteral("EGEN") : QStringLiteral("MATL")},
                {"AAR", yy},
                {"JRNLNR", QString::number(own ? firstJournal + s.series - 1 : labJournal++).rightJustified(4)},
                {"PRONR", QString::number(pronr).rightJustified(3)},
                {"TATTUT", QString::fromLatin1(s.taken)},
                {"PDATO", QString::fromLatin1(s.taken)},
                {"BESVART", DaysAfter(s.taken, 7)},
                {"SAKSBEH", officer},
                {"STED", QString::fromUtf8(s.sted)},
                {"REFERANSE", QString::fromUtf8(s.referanse)},
                {"TYPE", QString::fromLatin1(s.kind)},
                {"KUNDEID", AdrVirid(QByteArray(s.kind) == "3" ? "900001" : "100108")},
                {"STATUS", own || *s.assessed ? QStringLiteral("3") : QStringLiteral("2")}};
        if (*s.inspection)
            row.push_back({"LINKID", InspectionOf(folder, s.rekv, s.inspection)});
        if (!own) {
            row.push_back({"ORG_VIRID", QByteArray(s.rekv) == "100105" ? QStringLiteral("   5501")
                                                                      : QStringLiteral("   5502")});
            row.push_back({"ORG_MATID", QStringLiteral("    301")});
            row.push_back({"GJELDER", QStringLiteral("P")});
        }
        const QString assessed = QString::fromLatin1(s.assessed);
        const char* const assessments[] = {"V1", "V2", "V3", "V4", "V5"};
        for (int v = 0; v < 5; ++v)
            row.push_back({assessments[v], assessed.isEmpty() ? QStringLiteral("0") : assessed.mid(v, 1)});
        if (!assessed.isEmpty()) {
            row.push_back({"VEDTAK", assessed.mid(5, 1)});
            row.push_back({"VURDAV", QStringLiteral("KBH")});
            row.push_back({"LEST", DaysAfter(s.taken, 10)});
        }
        samples.add(row);

        int plass = 1;
        for (const QString& pair : QString::fromLatin1(s.answers).split(QLatin1Char(';'))) {
            const QString code = pair.section(QLatin1Char('='), 0, 0);
            const QString answer = pair.section(QLatin1Char('='), 1);
            results.add({{"USID", Key(usid++)},
                         {"PRVID", Key(prvid)},
                         {"PLASS", QString::number(plass++).rightJustified(3)},
                         {"ANALYSE", analysisIds.value(code)},
                         {"BENEVN", units.value(code)},
                         {"SVAR", answer},
                         {"RESULTAT", FormatLabResult(answer, false)},
                         {"ANDATO", DaysAfter(s.taken, 6)},
                         {"UTFORTAV", officer}});
        }
        ++prvid;
    }
}

inline void AddLaboratoryDemo(const QString& folder, int firstTabId)
{
    AddLaboratoryCodes(folder, firstTabId);
    AddLaboratorySamples(folder);
}

} // namespace demo
