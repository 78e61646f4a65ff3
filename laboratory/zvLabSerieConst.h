// zvLabSerieConst: the choice lists of a laboratory series, as (code, text)
// pairs in the order the series window offers them: the invoicing type, what
// the series is, the sampling procedure, the language and the type of the
// reply letter.
#pragma once

#include "core/uGlobals.h"

#include <span>

std::span<const TCodePair> InvoicingTypes();     // FAKTURA
std::span<const TCodePair> SeriesKinds();        // GJELDER
std::span<const TCodePair> SamplingProcedures(); // PROSEDYRE
std::span<const TCodePair> LetterLanguages();    // SPRACHE
std::span<const TCodePair> ReplyLetterTypes();   // SVARBREV

// The invoicing type of a series that is not invoiced: the invoice panel is
// hidden for it.
inline constexpr const char* kNoInvoicing = "I";
// GJELDER of a series from outside ("Eksternt/Ekstraprøve"); only users
// allowed to see them see such series in the list.
inline constexpr const char* kExternalSeries = "E";
