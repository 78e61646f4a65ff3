// The part of mkdemo for the laboratory import: the ties an outside
// laboratory's earlier imports left (Analysesenteret, "MATL", which answers
// the food inspection's samples): its addressees and its material and
// analysis codes tied to ours; and an exchange file of the office's own
// laboratory, its series with their answers, waiting in the folder of the
// setting LABDAT (the sub-folder "Labdata" of the data folder), so that
// "Les inn labdata" has something to import.
#pragma once

#include "DemoLaboratory.h"
#include "LabExchangeWriter.h"

namespace demo {

// The folder of the laboratory's exchange files; a path longer than TEKST
// stands whole in MERKNAD, as the program keeps long settings.
inline QString AddLabDataFolder(const QString& folder, int tabid)
{
    const QString labdat = QDir(folder).filePath(QStringLiteral("Labdata")) + QLatin1Char('/');
    if (!QDir().mkpath(labdat))
        throw std::runtime_error("kunne ikke lage mappen " + labdat.toStdString());
    Rows(folder, QStringLiteral("NMK50.DBF"))
        .add({{"T", "*"}, {"KODE", "LABDAT"}, {"TEKST", labdat.left(30)}, {"MERKNAD", labdat}, {"TABID", Key(tabid)}});
    return labdat;
}

inline void AddLabImportTies(const QString& folder)
{
    const struct {
        const char* fraid;
        const char* rekv;
        const char* navn;
        const char* adresse;
        const char* postnr;
    } addressees[] = {
        {"   5503", "100106", "KAFE ELVEBREDDEN", "Elvegata 18", "3513"},
        {"   5504", "100104", "NORDIC FJORD SEAFOOD AS", "Storgata 40", "3510"},
        {"   5505", "100103", "SUNDVOLLEN HOTELL", "Dronningveien 2", "3531"},
    };
    Rows ties51(folder, QStringLiteral("NMKK51.DBF"));
    for (const auto& a : addressees)
        ties51.add({{"LABID", "MATL"}, {"FRAID", a.fraid}, {"TILID", AdrVirid(a.rekv)}, {"REKV", a.rekv},
                    {"NAVN", QString::fromUtf8(a.navn)}, {"ADRESSE", QString::fromUtf8(a.adresse)},
                    {"POSTNR", a.postnr}});
    const struct {
        const char* fraid;
        const char* t;
        const char* kode;
        const char* tekst;
        const char* plsu;
        const char* ours;
    } codes[] = {
        {"    302", "D", "NM302", "Bakervarer med fyll", "", "BAKE"},
        {"    303", "D", "NM303", "Fisk, røkt eller gravet", "", "FISK"},
        {"    411", "E", "LMON", "Listeria monocytogenes", "/25 g", "1401"},
        {"    412", "E", "SALM", "Salmonella spp.", "/25 g", "1402"},
        {"    414", "E", "ECOL", "Escherichia coli", "/g", "1102"},
    };
    Rows ties50(folder, QStringLiteral("NMKK50.DBF"));
    for (const auto& c : codes)
        ties50.add({{"LABID", "MATL"}, {"FRAID", c.fraid}, {"TILID", Key(CodeTabId(folder, c.t, c.ours))}, {"T", c.t},
                    {"KODE", c.kode}, {"TEKST", QString::fromUtf8(c.tekst)}, {"PLSU", c.plsu}});
}

inline void AddLabImportDemo(const QString& folder, int firstTabId)
{
    AddLabImportTies(folder);
    const QString labdat = AddLabDataFolder(folder, firstTabId);
    labzip::WriteExchangeFile(folder, QDir(labdat).filePath(QStringLiteral("ZOR_DATA.001")), {});
}

} // namespace demo
