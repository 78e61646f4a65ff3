// The part of mkdemo that fills the laboratory's small registers: the
// customers that get their results online (with their e-mail addresses, one
// faulty, so "Valider epost" has something to report), the texts placed on
// reply letters and the laboratory's events.
#pragma once

#include "DemoReports.h"

namespace demo {

// Returns the next record id.
inline int AddLabRegisterDemo(const QString& folder, int firstTabId)
{
    Rows online(folder, QStringLiteral("NMK57.DBF"));
    // Columns are REKV, TYPE, ADRESSE, KOPIER, EKSTERN and MERKNAD. For type E, MERKNAD holds the
    // e-mail addresses separated by CRLF, and an empty first line is kept as it stands. For the
    // other types it is free text.
    const char* clients[][6] = {
        {"VV1001", "E", "", "J", "N", "drift@holevannverk.example.no\r\nlab@holevannverk.example.no"},
        {"VV0501", "E", "", "N", "N", "\r\npost@hallingby-vv.example.no"},
        {"VV1601", "F", "ftp.modum.example.no/lab", "N", "J", "Leveres hver mandag"},
        {"LA0501", "E", "", "J", "N", "kvalitet@ringerikskjokken.example.no\r\nkjokkensjef@ringerikskjokken"},
        {"LA1601", "N", "\\\\modumbad\\lab\\inn", "N", "J", ""},
        {"LA1201", "D", "Sendes i posten", "N", "N", "Diskett hver måned"},
    };
    for (const auto& c : clients)
        online.add({{"REKV", c[0]}, {"DATO", "-14"}, {"TYPE", c[1]}, {"ADRESSE", QString::fromUtf8(c[2])},
                    {"KOPIER", c[3]}, {"EKSTERN", c[4]}, {"UNDERARB", "N"}, {"MERKNAD", QString::fromUtf8(c[5])}});

    Rows codes(folder, QStringLiteral("NMK50.DBF"));
    int tabid = firstTabId;
    // Each call takes the next record id, right-justified to seven characters, so the ten calls
    // below leave tabid at firstTabId + 10.
    auto add = [&](const char* t, const char* kode, const char* tekst, const char* diverse, const char* plsu,
                   const char* korttekst, const char* merknad) {
        codes.add({{"T", t}, {"KODE", kode}, {"TEKST", QString::fromUtf8(tekst)}, {"DIVERSE", QString::fromUtf8(diverse)},
                   {"PLSU", plsu}, {"KORTTEKST", korttekst}, {"MERKNAD", QString::fromUtf8(merknad)},
                   {"TABID", QString::number(tabid++).rightJustified(7)}});
    };
    // Letter texts longer than TEKST's thirty characters continue in DIVERSE: "Ringerike
    // interkommunale labor" fills the thirty exactly, and "atorium" completes the word. PLSU holds
    // the font name and KORTTEKST a J/N flag.
    add("k", "0210", "Ringerike interkommunale labor", "atorium", "Arial", "N", "");
    add("k", "0310", "Miljørettet helsevern", "", "Arial", "N", "");
    add("k", "0423", "Akkreditert etter NS-EN ISO/IE", "C 17025", "Arial", "N", "");
    add("k", "5810", "Resultatene gjelder kun de prø", "vene som er analysert.", "Arial", "N", "");
    add("k", "6010", "Kopi sendes Mattilsynet", "", "Arial", "J", "");
    // Laboratory events have only a text and, for some, an explanation in MERKNAD. Their DIVERSE,
    // PLSU and KORTTEKST are stored empty.
    add("r", "MOTTAK", "Prøven mottatt", "", "", "", "Registreres når prøven kommer til laboratoriet.");
    add("r", "KASS", "Prøven kassert", "", "", "", "Prøven kunne ikke analyseres.");
    add("r", "TEMP", "For høy temperatur ved mottak", "", "", "", "");
    add("r", "FORS", "Forsinket levering", "", "", "", "Mer enn 24 timer fra uttak til mottak.");
    add("r", "NYPR", "Ny prøve bestilt", "", "", "", "");
    // This is the first unused id, so a caller can go on numbering NMK50 from here.
    return tabid;
}

} // namespace demo
