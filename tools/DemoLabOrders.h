// The part of mkdemo that fills the laboratory's orders, set-ups and EU codes
// of a new demo data folder: more material codes, the names of the analysis
// set-ups and the set-ups for every trade, a trade group and a trade, the EU
// code tree eukode.txt with some materials already converted, the office's
// order sheet page ordre.htm, and a dozen orders of the addressees and the
// demo inspections, some finished by the laboratory. Keys are numbered after
// those on file, as the program numbers them.
#pragma once

#include "DemoLaboratory.h"

#include <QFile>

namespace demo {

// The analysis codes of a set-up as TEKST and PLSU hold them: four
// characters a code, from the first character of TEKST on into PLSU.
inline std::pair<QString, QString> SetupCodes(const QStringList& codes)
{
    QString packed;
    for (const QString& code : codes)
        packed += code.leftJustified(4, QLatin1Char(' '), true);
    return {packed.left(30), packed.mid(30)};
}

inline void AddLabCodeTables(const QString& folder, int firstTabId)
{
    Rows codes(folder, QStringLiteral("NMK50.DBF"));
    int tabid = firstTabId;
    // Materials of the food inspections, not yet given their EU codes.
    const char* materials[][2] = {{"MELK", "Melk og meieriprodukter"}, {"KJOTT", "Kjøtt og kjøttprodukter"},
                                  {"FISK", "Fisk og fiskevarer"},      {"BAKE", "Brød og bakervarer"},
                                  {"FERD", "Ferdigretter"},            {"SALAT", "Salater og dressinger"}};
    for (const auto& m : materials)
        codes.add({{"T", "D"}, {"KODE", QString::fromLatin1(m[0])}, {"TEKST", QString::fromUtf8(m[1])},
                   {"TABID", Key(tabid++)}});

    // Set-up names: the norm text and the kind of samples they are for.
    const char* names[][4] = {{"01", "Drikkevann, enkel analyse", "Drikkevannsforskriften", "V"},
                              {"02", "Drikkevann, utvidet analyse", "Drikkevannsforskriften", "V"},
                              {"03", "Badevann, rutinekontroll", "Forskrift for badeanlegg", "V"},
                              {"04", "Næringsmidler, mikrobiologi", "Forordning 2073/2005", "P"},
                              {"05", "Råvann", "Drikkevannsforskriften", "V"}};
    for (const auto& n : names)
        codes.add({{"T", "J"}, {"KODE", QString::fromLatin1(n[0])}, {"TEKST", QString::fromUtf8(n[1])},
                   {"PLSU", QString::fromUtf8(n[2]).leftJustified(25) + QString::fromLatin1(n[3])},
                   {"TABID", Key(tabid++)}});

    // Set-ups: the trade part (a trade, a trade group and two blanks, or four
    // blanks for every trade), the set-up code and its analysis codes.
    const struct {
        const char* trade;
        const char* setup;
        const char* analyses;
    } setups[] = {
        {"    ", "01", "1101 1102 1104 1203"},
        {"VANN", "01", "1101 1102 1103 1104 1201 1202 1203"},
        {"    ", "02", "1101 1102 1103 1104 1105 1201 1202 1203 1204 1301 1302"},
        {"    ", "03", "1102 1103 1104 1203"},
        {"BAD ", "03", "1102 1103 1104 1203 1202"},
        {"    ", "04", "1401 1402"},
        {"SE  ", "04", "1401 1402 1105"},
        {"    ", "05", "1101 1102 1201"},
    };
    for (const auto& s : setups) {
        const auto [tekst, plsu] = SetupCodes(QString::fromLatin1(s.analyses).split(QLatin1Char(' ')));
        codes.add({{"T", "G"}, {"KODE", QString::fromLatin1(s.trade) + QString::fromLatin1(s.setup)},
                   {"TEKST", tekst}, {"PLSU", plsu}, {"TABID", Key(tabid++)}});
    }
}

// The EU code tree: headings, EU codes, and under some of them the material
// codes proposed for them.
inline const char* const kEuCodeTree =
    "Næringsmidler\n"
    "\t0100 Melk og meieriprodukter\n"
    "\t\tMELK\n"
    "\t0300 Kjøtt og kjøttprodukter, vilt og fjørfe\n"
    "\t\tKJOTT\n"
    "\t0400 Fisk, skalldyr og bløtdyr\n"
    "\t\tFISK\n"
    "\t0700 Korn og bakervarer\n"
    "\t\tBAKE\n"
    "\t1010 Drikkevann på flaske og tank\n"
    "\t1300 Iskrem og desserter\n"
    "\t1700 Ferdigretter og spiseklare produkter\n"
    "\t\tFERD\n"
    "\t\tMAT\n"
    "\t2100 Andre næringsmidler\n"
    "Vann\n"
    "\t9100 Drikkevann fra vannverk\n"
    "\t\tDV\n"
    "\t9200 Råvann til drikkevannsproduksjon\n"
    "\t9300 Badevann i bassengbad\n"
    "\t\tBV\n";

// Materials the office has converted already: their EU codes at PLSU 2-7.
inline void AddEuCodes(const QString& folder)
{
    QFile tree(QDir(folder).filePath(QStringLiteral("eukode.txt")));
    if (!tree.open(QIODevice::WriteOnly))
        throw std::runtime_error("kunne ikke skrive eukode.txt");
    tree.write(kEuCodeTree);
    const std::pair<const char*, const char*> converted[] = {{"DV", "9100"}, {"IS", "1300"}, {"MAT", "1700"}};
    auto cursor = xb::Cursor::open(QDir(folder).filePath(QStringLiteral("NMK50.DBF")).toStdString());
    xb::Table& table = cursor->table();
    const xb::Schema& s = table.schema();
    for (bool ok = cursor->first(); ok; ok = cursor->next()) {
        xb::Record rec = cursor->record();
        if (rec.fieldValue(s.find("T")).str != "D")
            continue;
        const QString kode = QString::fromStdString(rec.fieldValue(s.find("KODE")).str).trimmed();
        for (const auto& [material, eu] : converted)
            if (kode == QLatin1String(material)) {
                // The stored bytes stay as they are; only the code's positions change.
                TMaterialCode code(QString::fromLatin1(rec.fieldValue(s.find("PLSU")).str));
                code.SetEuCode(QString::fromLatin1(eu));
                table.setValue(rec, s.find("PLSU"), xb::Value::chars(code.Plsu().toLatin1().toStdString()));
                cursor->write(rec);
            }
    }
}

// The office's order sheet: a page with the placeholders the program fills.
inline const char* const kOrderSheetPage = R"(<!DOCTYPE html>
<html lang="nb">
<head>
<meta charset="utf-8">
<title>Ordreskjema</title>
</head>
<body style="font-family: Arial, sans-serif">
<table width="100%" cellpadding="4" cellspacing="0" border="0">
<tr><td><h2 style="color:#1f5f99">Ringerike Miljøtilsyn IKS</h2></td>
<td align="right"><b>ORDRESKJEMA FOR LABORATORIEANALYSER</b></td></tr>
</table>
<hr>
<table width="100%" cellpadding="6" cellspacing="0" border="1">
<tr><td width="50%" valign="top"><b>Oppdragsgiver</b><br>&lt;%=oppdrag%&gt;</td>
<td width="50%" valign="top"><b>Prøvested / leverandør</b><br>&lt;%=leverand%&gt;</td></tr>
<tr><td valign="top"><b>Ordrenummer og dato</b><br>&lt;%=ordrenr%&gt;</td>
<td valign="top"><b>Saksbehandler</b><br>&lt;%=saksbeh%&gt;</td></tr>
<tr><td valign="top"><b>Type prøveuttak</b><br>&lt;%=type%&gt;</td>
<td valign="top"><b>Merket</b><br>&lt;%=merket%&gt;</td></tr>
<tr><td colspan="2" valign="top"><b>Merknader</b><br>&lt;%=merknader%&gt;</td></tr>
</table>
<p>Oppgi ordrenummeret på alle prøver og svar. Prøvene skal være merket og nedkjølt ved levering,
og leveres laboratoriet innen 24 timer etter uttak.</p>
<table width="100%" cellpadding="6" cellspacing="0" border="0">
<tr><td width="50%">Dato og signatur prøvetaker:<br><br>______________________________</td>
<td width="50%">Mottatt laboratoriet:<br><br>______________________________</td></tr>
</table>
</body>
</html>
)";

struct DemoLabOrder {
    const char* type;        // the kind: "1" an addressee's order, "3" an inspection's
    const char* rekv;        // the addressee
    const char* inspection;  // kind 3: days of the addressee's demo inspection
    const char* dato;        // days from today
    const char* gjelder;
    const char* prvtype;
    const char* oppdrag;
    const char* merket;
    const char* saksbeh;
    const char* utfort;      // days from today the laboratory finished it; "" under work
    const char* merknad;
};

inline const DemoLabOrder kDemoLabOrders[] = {
    {"1", "100101", "", "-95", "Månedlig kontroll av drikkevann", "V", "1", "VV-M01", "KBH", "-80",
     "Prøvene tas ved utløpet av behandlingsanlegget og på nettet i sentrum."},
    {"1", "100101", "", "-35", "Månedlig kontroll av drikkevann", "V", "1", "VV-M02", "KBH", "-20", ""},
    {"1", "100101", "", "-4", "Månedlig kontroll av drikkevann", "V", "1", "VV-M03", "KBH", "", ""},
    {"1", "100102", "", "-50", "Kvartalsprøve av drikkevann", "V", "1", "TV-Q2", "KBH", "-38",
     "Råvann fra inntaket i Tyrifjorden tas samtidig."},
    {"1", "100104", "", "-32", "Listeria i røkt og gravet laks", "I", "4", "VAM-2231", "OLS", "-22",
     "Partiene skal eksporteres og holdes tilbake til svar foreligger."},
    {"1", "100105", "", "-42", "Mikrobiologi i kaker og bakervarer", "P", "2", "BAK-17", "OLS", "-30", ""},
    {"1", "100111", "", "-12", "Badevann etter ny klorering", "V", "1", "BAD-04", "KBH", "", ""},
    {"1", "100112", "", "-26", "Mikrobiologi i tilberedt mat", "P", "2", "", "OLS", "", "Kylling og pizzafyll."},
    {"3", "100111", "-100", "-100", "Prøveuttak av bassengvann", "", "", "BAD-01", "KBH", "-92", ""},
    {"3", "100110", "-80", "-80", "Drikkevann fra privat brønn", "", "", "BRØNN", "KBH", "-72",
     "Prøven tas fra kranen i servicebygget etter gjennomskylling i fem minutter."},
    {"3", "100104", "-30", "-30", "Prøver før eksport", "", "", "NFS-2240", "OLS", "", ""},
    {"3", "100103", "-150", "-150", "Boblebad og kjøkkenvann", "", "", "", "OLS", "-140", ""},
};

inline void AddLabOrders(const QString& folder)
{
    QFile page(QDir(folder).filePath(QStringLiteral("ordre.htm")));
    if (!page.open(QIODevice::WriteOnly))
        throw std::runtime_error("kunne ikke skrive ordre.htm");
    page.write(kOrderSheetPage);

    int id = LastKey(folder, "NMKORDRE.DBF", "ORDREID") + 1;
    Rows orders(folder, QStringLiteral("NMKORDRE.DBF"));
    for (const DemoLabOrder& o : kDemoLabOrders) {
        const bool inspection = QByteArray(o.type) == "3";
        const QString link = inspection ? InspectionOf(folder, o.rekv, o.inspection) : AdrVirid(o.rekv);
        if (link.isEmpty())
            throw std::runtime_error(std::string("fant ikke tilsynet til ordren for ") + o.rekv);
        Row row{{"ORDREID", Key(id++)},
                {"DATO", QString::fromLatin1(o.dato)},
                {"GJELDER", QString::fromUtf8(o.gjelder)},
                {"TYPE", QString::fromLatin1(o.type)},
                {"PRVTYPE", QString::fromLatin1(o.prvtype)},
                {"LINKID", link},
                {"SAKSBEH", Key(CodeTabId(folder, "I", o.saksbeh))},
                {"MERKET", QString::fromUtf8(o.merket)},
                {"OPPDRAG", QString::fromLatin1(o.oppdrag)},
                {"STATUS", *o.utfort ? QStringLiteral("F") : QStringLiteral("U")},
                {"MERKNAD", QString::fromUtf8(o.merknad)}};
        if (*o.utfort)
            row.push_back({"UTFORT", QString::fromLatin1(o.utfort)});
        orders.add(row);
    }
}

inline void AddLabOrderDemo(const QString& folder, int firstTabId)
{
    AddLabCodeTables(folder, firstTabId);
    AddEuCodes(folder);
    AddLabOrders(folder);
}

} // namespace demo
