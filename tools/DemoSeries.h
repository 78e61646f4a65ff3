// The part of mkdemo that fills the laboratory series of a new demo data
// folder: a series of this year in every status a series passes through
// (under work with answers missing, under work and fully answered, answered
// and approved, a temporary answer asked for and sent, transferred last run,
// finished, an answer written by hand) and one from outside, with their
// samples in the samples in work (NMK21) or the year's table (NMK20yy), the
// results of the year's samples (NMK27yy), a water works that takes its own
// samples at places with a set-up, samples with a second set-up (one in
// work, one transferred), and the settings a new series takes its defaults
// from. Numbers follow those on file the way the program gives
// them: series numbers right-aligned within the year, sample numbers
// right-aligned within the series, keys after the last ones.
#pragma once

#include "DemoMhv.h"
#include "DemoReports.h"

#include <QStringList>

namespace demo {

// Sets one field of the addressee `rekv` in NMKADR.
inline void SetAddresseeField(const QString& folder, const char* rekv, const char* field, const QString& value)
{
    auto cursor = xb::Cursor::open(QDir(folder).filePath(QStringLiteral("NMKADR.DBF")).toStdString());
    xb::Table& t = cursor->table();
    const int code = t.schema().find("REKV");
    const int index = t.schema().find(field);
    for (bool ok = cursor->first(); ok; ok = cursor->next()) {
        if (QString::fromStdString(cursor->record().fieldValue(code).str).trimmed() != QLatin1String(rekv))
            continue;
        xb::Record rec = cursor->record();
        t.setValue(rec, index, xb::Value::chars(xb::fromUtf8(value.toStdString(), t.schema().codePage)));
        cursor->write(rec);
        return;
    }
}

// The settings of a new series (its set-ups are the laboratory's, DemoLabOrders.h).
inline void AddSeriesCodes(const QString& folder, int firstTabId)
{
    Rows codes(folder, QStringLiteral("NMK50.DBF"));
    int tabid = firstTabId;
    // Routine samples, single samples, taken by Kari Bakken Holm.
    const char* settings[][2] = {{"GJELDE", "R"}, {"PROSED", "E"}, {"PROVET", "KBH"}};
    for (const auto& s : settings)
        codes.add({{"T", "*"}, {"KODE", s[0]}, {"TEKST", s[1]}, {"TABID", Key(tabid++)}});
}

// A sample row of a demo series: its number, set-up row, material, place,
// reference and analyses with their answers ("" not answered yet).
struct DemoSeriesSample {
    const char* prvnr;
    const char* parnr;
    const char* materiale;
    const char* gjelder;
    const char* sted;
    const char* referanse;
    std::vector<std::pair<const char*, const char*>> analyses;
};

struct DemoSeries {
    const char* jrnlnr;
    const char* rekv;
    const char* kunde;
    const char* besvart;
    const char* gjelder;
    const char* faktura;
    int days;            // received this many days ago
    const char* tekst;
    std::vector<DemoSeriesSample> samples;
};

inline void AddSeriesRows(const QString& folder)
{
    const QString yy = year();
    const std::vector<DemoSeries> list = {
        {" 106", "VV1001", "VV1001", "U", "R", "F", 6, "Nettprøver etter ledningsbrudd i Vik.",
         {{"  1", "0", "DV", "01", "01", "Utgående vann, høydebasseng", {{"1101", "0"}, {"1102", "0"}, {"1104", "12+1"}, {"1201", "8"}, {"1202", "0.31"}, {"1203", "7.4"}}},
          {"  2", "0", "DV", "01", "02", "Nettprøve Vik skole", {{"1101", "2"}, {"1102", ""}, {"1104", ""}, {"1201", "11"}, {"1202", ""}, {"1203", "7.2"}}}}},
        {" 107", "100102", "", "U", "R", "F", 9, "",
         {{"  1", "0", "DV", "01", "01", "Utgående vann", {{"1101", "0"}, {"1102", "0"}, {"1104", " 5+1"}, {"1202", "0.18"}}},
          // A second set-up on the sample ("Nytt oppsett"): iron and manganese.
          {"  1", "1", "DV", "02", "01", "Utgående vann", {{"1301", "35"}, {"1302", "<2"}}}}},
        {" 108", "100101", "100101", "B", "R", "F", 14, "Rutineprøver, alle innenfor grenseverdiene.",
         {{"  1", "0", "RV", "", "01", "Råvann, 30 m dyp", {{"1101", "3"}, {"1102", "<1"}, {"1201", "22"}, {"1203", "7.0"}}},
          {"  2", "0", "DV", "01", "02", "Høydebasseng Ve", {{"1101", "0"}, {"1102", "0"}, {"1104", "2"}, {"1203", "7.5"}}}}},
        {" 109", "100111", "100111", "M", "R", "F", 4, "Kunden ønsker svar på E. coli før helgen.",
         {{"  1", "0", "BV", "03", "01", "Hovedbasseng", {{"1102", "<1"}, {"1103", ""}, {"1104", ""}}},
          {"  2", "0", "BV", "03", "02", "Barnebasseng", {{"1102", "<1"}, {"1103", ""}, {"1104", ""}}}}},
        {" 110", "100110", "", "m", "R", "I", 11, "Midlertidig svar sendt på telefaks.",
         {{"  1", "0", "DV", "01", "", "Kran i servicebygg", {{"1101", "0"}, {"1102", "0"}, {"1104", ""}}}}},
        {" 111", "VV0501", "", "O", "R", "F", 20, "",
         {{"  1", "0", "DV", "01", "", "Utgående vann", {{"1101", "0"}, {"1102", "0"}, {"1104", "1"}}},
          {"  2", "0", "RV", "", "", "Råvann, inntak", {{"1101", "14"}, {"1102", "1"}}}}},
        {" 112", "VV0503", "", "F", "R", "F", 27, "",
         {{"  1", "0", "DV", "01", "", "Utgående vann", {{"1101", "0"}, {"1102", "0"}, {"1104", "3"}, {"1203", "7.8"}}},
          {"  1", "1", "DV", "", "", "Utgående vann", {{"1301", "35"}, {"1302", "<2"}}}}},
        {" 113", "100105", "", "S", "R", "K", 18, "Svaret er skrevet for hånd og sendt med prøvetaker.",
         {{"  1", "0", "MAT", "04", "", "Skolebrød, parti 14", {{"1401", "-"}, {"1402", "-"}, {"1104", "F"}}}}},
        {" 114", "100104", "100104", "U", "E", "E", 2, "Ekstraprøve på oppdrag fra eksportør.",
         {{"  1", "0", "MAT", "04", "", "Røkt laks, parti 3011", {{"1401", ""}, {"1402", ""}}}}},
    };
    int serie = LastKey(folder, "NMKJR.DBF", "PK_SERIE");
    int prove = std::max(LastKey(folder, "NMK21.DBF", "PK_PROVE"),
                         LastKey(folder, QStringLiteral("NMK20%1.DBF").arg(yy).toLatin1().constData(), "PK_PROVE"));
    Rows series(folder, QStringLiteral("NMKJR.DBF"));
    Rows working(folder, QStringLiteral("NMK21.DBF"));
    Rows transferred(folder, QStringLiteral("NMK20") + yy + QStringLiteral(".DBF"));
    for (const DemoSeries& s : list) {
        const QString received = QString::number(-s.days);
        const QString status = QString::fromLatin1(s.besvart);
        const bool answered = status != QLatin1String("U") && status != QLatin1String("M");
        series.add({{"PAAR", yy},
                    {"JRNLNR", s.jrnlnr},
                    {"REKV", s.rekv},
                    {"KUNDE", s.kunde},
                    {"BESVART", status},
                    {"GJELDER", s.gjelder},
                    {"FAKTURA", s.faktura},
                    {"SVARBREV", "I"},
                    {"ANTSVAR", "1"},
                    {"SPRACHE", QByteArray(s.rekv) == "100104" ? "E" : "B"},
                    {"PROSEDYRE", "E"},
                    {"TATTAV", "KBH"},
                    {"OPPFOLGING", QStringLiteral("DV") + yy},
                    {"SAKSBEH", answered || status == QLatin1String("M") ? "KBH" : ""},
                    {"SAKSBEH1", answered ? "ASL" : ""},
                    {"PDATO", received},
                    {"STARTDATO", received},
                    {"STARTKL", "09:15"},
                    {"SVARDATO", answered || status == QLatin1String("M") ? QString::number(-s.days + 5) : QString()},
                    {"TEKST", QString::fromUtf8(s.tekst)},
                    {"PK_SERIE", Key(++serie)}});
        // A finished series has its samples in the year's table only, one
        // transferred last run in both.
        const bool inYear = status == QLatin1String("F") || status == QLatin1String("O");
        const bool inWork = status != QLatin1String("F");
        for (const DemoSeriesSample& p : s.samples) {
            Row row = {{"PAAR", yy},
                       {"JRNLNR", s.jrnlnr},
                       {"PRVNR", p.prvnr},
                       {"PARNR", p.parnr},
                       {"PRONR", QString(QChar(QString::fromLatin1(p.prvnr).trimmed().toInt() + 47))},
                       {"MATERIALE", p.materiale},
                       {"GJELDER", p.gjelder},
                       {"REKV", s.rekv},
                       {"STED", p.sted},
                       {"REFERANSE", QString::fromUtf8(p.referanse)},
                       {"IDENT", QStringLiteral("ID-") + QString::fromLatin1(s.jrnlnr).trimmed() + QLatin1Char('-')
                                     + QString::fromLatin1(p.prvnr).trimmed()},
                       {"TATTDATO", QString::number(-s.days - 1)},
                       {"TATTKL", "08:10"},
                       {"PK_PROVE", Key(++prove)}};
            static const char* an[] = {"AN11", "AN12", "AN13", "AN14", "AN15", "AN16", "AN17", "AN18"};
            static const char* sv[] = {"SV11", "SV12", "SV13", "SV14", "SV15", "SV16", "SV17", "SV18"};
            for (size_t i = 0; i < p.analyses.size() && i < 8; ++i) {
                row.emplace_back(an[i], QString::fromLatin1(p.analyses[i].first));
                row.emplace_back(sv[i], QString::fromLatin1(p.analyses[i].second));
            }
            if (inWork)
                working.add(row);
            if (inYear)
                transferred.add(row);
        }
    }
}

// The results of the samples in the year's table, one row per answered
// analysis, as the sample window keeps them.
inline void AddSeriesResults(const QString& folder)
{
    const QString yy = year();
    auto samples = xb::Cursor::open(QDir(folder).filePath(QStringLiteral("NMK20") + yy + QStringLiteral(".DBF")).toStdString());
    const xb::Schema& s = samples->table().schema();
    Rows results(folder, QStringLiteral("NMK27") + yy + QStringLiteral(".DBF"));
    int id = LastKey(folder, QStringLiteral("NMK27%1.DBF").arg(yy).toLatin1().constData(), "PK_US");
    auto text = [&](const char* field) { return QString::fromStdString(samples->record().fieldValue(s.find(field)).str); };
    for (bool ok = samples->first(); ok; ok = samples->next()) {
        for (int n = 11; n <= 25; ++n) {
            const QString code = text(QStringLiteral("AN%1").arg(n).toLatin1().constData());
            const QString answer = text(QStringLiteral("SV%1").arg(n).toLatin1().constData());
            if (code.trimmed().isEmpty() || answer.trimmed().isEmpty())
                continue;
            results.add({{"PK_US", Key(++id)},
                         {"PAAR", text("PAAR")},
                         {"JRNLNR", text("JRNLNR")},
                         {"PRVNR", text("PRVNR")},
                         {"ANALYSE", code},
                         {"SVAR", answer},
                         {"SVARDATO", "-20"}});
        }
    }
}

inline void AddSeriesDemo(const QString& folder, int firstTabId)
{
    AddSeriesCodes(folder, firstTabId);
    // A water works that takes its own samples, at places with a set-up.
    SetAddresseeField(folder, "VV1001", "EGETUTTAK", QStringLiteral("J"));
    Rows places(folder, QStringLiteral("NMK60.DBF"));
    int id = LastKey(folder, "NMK60.DBF", "PK_PUNKT");
    const char* sites[][4] = {{"VV1001", "01", "Høydebasseng Sundvollen", "01"},
                              {"VV1001", "02", "Nettprøve Vik skole", "01"},
                              {"VV1001", "03", "Råvann Steinsfjorden", "05"}};
    for (const auto& p : sites)
        places.add({{"REKV", p[0]}, {"STED", p[1]}, {"TEKST", QString::fromUtf8(p[2])}, {"MATERIALE", "DV"},
                    {"OPPSETT", p[3]}, {"PK_PUNKT", Key(++id)}});
    AddSeriesRows(folder);
    AddSeriesResults(folder);
}

} // namespace demo
