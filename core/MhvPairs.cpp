/*
 * Holds the three code lists as constexpr arrays of TCodePair in the order they are offered, and
 * hands each out as a span over static storage. Callers thus read them without copying, and the
 * spans stay valid for the whole run.
 */
#include "MhvPairs.h"

namespace {

constexpr TCodePair kKinds[] = {
    {"R", "Revisjon"},   {"I", "Inspeksjon"}, {"B", "Befaring"},   {"F", "Feltarbeid"}, {"S", "Saksbehandling"},
    {"P", "Prøveuttak"}, {"T", "Telefon"},    {"V", "Veiledning"}, {"A", "Annet"},
};

constexpr TCodePair kDecisions[] = {
    {"P", "Pålegg"}, {"M", "Mulkt"}, {"S", "Stenging"}, {"T", "Tilbaketrekking"}, {"N", "Nekting av godkjenning"},
};

constexpr TCodePair kResults[] = {
    {"F", "Forhåndsvarsel etterkommet"}, {"N", "Nytt pålegg/vedtak"}, {"E", "Etterkommet"},
    {"T", "Trukket"},                    {"P", "Politianmeldt"},
};

} // namespace

std::span<const TCodePair> MhvKindPairs() { return kKinds; }
std::span<const TCodePair> MhvDecisionPairs() { return kDecisions; }
std::span<const TCodePair> MhvResultPairs() { return kResults; }
