/*
 * Keeps each choice list of a series as a fixed array visible only in this file and hands it out
 * as a read-only span over that array. Callers therefore get the pairs in array order, and the
 * spans stay valid for the whole run.
 */
#include "zvLabSerieConst.h"

namespace {

// The code "I" here is the one kNoInvoicing names.
constexpr TCodePair kInvoicing[] = {
    {"I", "Ingen fakturering"}, {"F", "Faktureres vanlig"}, {"U", "Uten MVA"},
    {"D", "Daglig ved svar"},   {"P", "Prosjektslutt"},     {"K", "Kontant betaling"},
    {"O", "Områderabatt"},      {"R", "Rabattsats 2"},      {"S", "Spesialrabatt"},
    {"E", "Enkeltsvar"},        {"H", "Hvert kvartal"},     {"%", "%-rabatt uten mva"},
};

// The code "E" here is the one kExternalSeries names.
constexpr TCodePair kKinds[] = {
    {"R", "Rutine/tilsynsprøve"},
    {"E", "Eksternt/Ekstraprøve"},
};

constexpr TCodePair kProcedures[] = {
    {"E", "Enkel stikkprøve"},       {"S", "Samleprøve"}, {"B", "Blandeprøve"},
    {"O", "Omfattende stikkprøve"}, {"H", "Hele prøven"},
};

constexpr TCodePair kLanguages[] = {
    {"B", "Bokmål"}, {"N", "Nynorsk"}, {"E", "Engelsk"}, {"F", "Fransk"}, {"S", "Spansk"},
};

constexpr TCodePair kLetters[] = {
    {"1", "En og en m/normer ikke akkreditert"},
    {"2", "Fem i bredden ikke akkreditert"},
    {"7", "Attest for fjørfe"},
    {"8", "Sju analyser/uttakssted"},
    {"C", "Sju analyser/materiale"},
    {"E", "Fem i bredden, akkreditert"},
    {"I", "En og en, akkreditert"},
    {"J", "En og en, ikke akkreditert"},
    {"K", "Deklarasjon"},
    {"L", "Som I, uten grenser/usikkerhet"},
};

} // namespace

// Each span's length is its array's, e.g. 12 invoicing types, 2 kinds, 5 procedures, 5 languages
// and 10 letter types.
std::span<const TCodePair> InvoicingTypes() { return kInvoicing; }
std::span<const TCodePair> SeriesKinds() { return kKinds; }
std::span<const TCodePair> SamplingProcedures() { return kProcedures; }
std::span<const TCodePair> LetterLanguages() { return kLanguages; }
std::span<const TCodePair> ReplyLetterTypes() { return kLetters; }
