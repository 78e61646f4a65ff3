/*
 * Serves the post journal's fixed code lists as code and text pairs, each from a constant array
 * kept in the order the windows show them.
 */
#include "ArchiveCodes.h"

namespace {

constexpr TCodePair kDocKinds[] = {
    {"G", "Gjenpart/Kopi"},  {"I", "Inngående brev"},       {"P", "Perm, bok"},
    {"R", "Rundskriv, inng."}, {"T", "Tidsskrift"},         {"X", "Inng. E-Post"},
    {"Y", "Utg. E-Post"},    {"N", "Internt notat"},        {"U", "Utg.(benyttes ikke)"},
    {"M", "Utgående dok"},
};

constexpr TCodePair kStatuses[] = {
    {"U", "Under arbeid"},     {"S", "Saksbehandling"},     {"T", "Til etterretning"},
    {"O", "Til orientering"},  {"P", "Besvart pr telefon"}, {"B", "Behandlet"},
};

constexpr TCodePair kJournals[] = {
    {"P", "Postjournal"},
    {"L", "Labjournal"},
};

} // namespace

// The span views a namespace-scope array, so it stays valid for the whole run and the caller owns
// nothing.
std::span<const TCodePair> ArchiveDocKinds()
{
    return kDocKinds;
}

std::span<const TCodePair> ArchiveStatuses()
{
    return kStatuses;
}

std::span<const TCodePair> ArchiveJournals()
{
    return kJournals;
}
