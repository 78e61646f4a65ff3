// The constant code lists of inspections and their orders: the kinds of
// inspection (GJELDER of NMKMHT), the kinds of decision and of means (VEDTAK
// and MIDDEL of NMKMHP) and the results of an order (RESULTAT of NMKMHP).
// The record windows offer them in this order; the decision merge of the
// archive writes their texts. Lists show some of the codes with texts of
// their own (registers/MhvListTexts.h).
#pragma once

#include "uGlobals.h"

#include <span>

// R "Revisjon", I "Inspeksjon", B "Befaring", F "Feltarbeid", S
// "Saksbehandling", P "Prøveuttak", T "Telefon", V "Veiledning", A "Annet".
std::span<const TCodePair> MhvKindPairs();
// P "Pålegg", M "Mulkt", S "Stenging", T "Tilbaketrekking", N "Nekting av godkjenning".
std::span<const TCodePair> MhvDecisionPairs();
// F "Forhåndsvarsel etterkommet", N "Nytt pålegg/vedtak", E "Etterkommet",
// T "Trukket", P "Politianmeldt".
std::span<const TCodePair> MhvResultPairs();
