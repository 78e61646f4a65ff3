// The constant code lists of the post journal: the kinds of document a card
// records (INNUT), the statuses of a card (STATUS) and the journals an earlier
// entry may belong to (ARKTYP). Every window that shows or chooses these codes
// reads them here, in this order.
#pragma once

#include "uGlobals.h"

#include <span>

// G "Gjenpart/Kopi", I "Inngående brev", ... M "Utgående dok".
std::span<const TCodePair> ArchiveDocKinds();
// U "Under arbeid" ... B "Behandlet".
std::span<const TCodePair> ArchiveStatuses();
// P "Postjournal", L "Labjournal".
std::span<const TCodePair> ArchiveJournals();
