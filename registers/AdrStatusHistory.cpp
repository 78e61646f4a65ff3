/*
 * Holds the business approval status codes and picks which stored status record the addressee
 * copies.
 */
#include "AdrStatusHistory.h"

namespace {

const TCodePair kStatuses[] = {
    {"M", "Meldt"},          {"G", "Godkjent"},        {"O", "Opphørt"},
    {"S", "Stengt"},         {"P", "Plangodkjent"},    {"N", "Nektet godkjent"},
    {"F", "Foreløpig registrering"},
};

} // namespace

std::span<const TCodePair> AdrStatusPairs()
{
    return kStatuses;
}

QString AdrStatusCodeText(const QString& code)
{
    return DecodePair(code.trimmed(), kStatuses);
}

std::optional<TStatusRecord> MirroredStatus(const std::vector<TStatusRecord>& records)
{
    std::optional<TStatusRecord> newest;
    for (const TStatusRecord& r : records)
        if (r.uehid.trimmed().isEmpty() && (!newest || !(r.dato < newest->dato))) newest = r;
    return newest;
}
