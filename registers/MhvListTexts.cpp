/*
 * Maps the inspection and order lists' one-letter codes to their column texts: each public
 * function trims the code and looks it up through DecodePair in its own constant table.
 */
#include "MhvListTexts.h"

#include "core/uGlobals.h"

namespace {

constexpr TCodePair kKinds[] = {
    {"B", "Befaring"},   {"F", "Feltarbeid"}, {"I", "Inspeksjon"},     {"M", "Møte"},       {"P", "Prøveuttak"},
    {"R", "Revisjon"},   {"S", "Saksbehandling"}, {"T", "Telefon"},    {"V", "Veiledning"},
};

// Decisions and means share their codes but spell their texts differently; each column reads only
// its own table.
constexpr TCodePair kDecisions[] = {
    {"M", "Mulkt"}, {"N", "Nektet godkjent"}, {"S", "Stegning"}, {"T", "Tilbaketrekning"},
};

constexpr TCodePair kMeans[] = {
    {"M", "Mulkt"}, {"N", "Nektet godkjenning"}, {"S", "Stengning"}, {"T", "Tilbaketrekking"},
};

constexpr TCodePair kResults[] = {
    {"E", "Etterkommet"},   {"F", "Fhv. etterkommet"}, {"N", "Nytt pålegg/vedtak"},
    {"P", "Politianmeldt"}, {"T", "Trukket"},
};

QString Decode(const QString& code, std::span<const TCodePair> pairs)
{
    // Trimming lets a padded code such as "B " find its pair.
    return DecodePair(code.trimmed(), pairs);
}

} // namespace

QString MhvKindListText(const QString& code) { return Decode(code, kKinds); }
QString MhvDecisionListText(const QString& code) { return Decode(code, kDecisions); }
QString MhvMeansListText(const QString& code) { return Decode(code, kMeans); }
QString MhvResultListText(const QString& code) { return Decode(code, kResults); }
