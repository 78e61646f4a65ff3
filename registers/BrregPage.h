// The business register's pages: their addresses, and the values read from
// a details page as text - the organisation number, name, business address
// and postcode, telephones, e-mail, web address, general manager and the
// industry and sector codes - by the labels the page shows them under.
#pragma once

#include <QString>
#include <QStringList>

// The register's address when the settings name none.
QString DefaultBrregAddress();
// The register's address from the settings (section "Brreg", name "Adresse").
QString BrregAddress();

// The details page of an organisation number; the search page of a name in
// a municipality. The values are encoded into the query.
QString BrregDetailsUrl(const QString& base, const QString& orgnr);
QString BrregSearchUrl(const QString& base, const QString& navn, const QString& kommunenr);
// True for the details page of the register at `base` with an organisation number.
bool IsBrregDetailsUrl(const QString& base, const QString& url);

struct TBrregValues {
    QString Orgnr, Navn, Adresse, Postnr, Telefon, Mobil, Telefaks, Epost, Internett, DagligLeder;
    QStringList Merknader;   // "Næringskode(r) ..." and "Sektorkode ..." lines
    // True when the page had the organisation number's label.
    bool Found() const { return foundOrgnr; }
    bool foundOrgnr = false;
};

// The lines of the page that hold the enterprise: those from the last line
// with "Organisasjonsnummer" up to the line with "Også registrert", without
// it; none without that line.
QStringList ReduceBrregLines(const QStringList& lines);
// The values of the reduced lines: the text after the first ":" of the line
// that holds each label; the line after the business address is the postcode
// line; the industry and sector code lines are kept whole.
TBrregValues ReadBrregValues(const QStringList& reducedLines);
// The page's text (HTML) as lines of plain text.
QStringList BrregPageLines(const QString& html);

// MERKNAD with the line "* label=value" added at its end.
QString AppendRemark(const QString& merknad, const QString& label, const QString& value);
