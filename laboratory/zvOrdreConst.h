// zvOrdreConst: the code lists of the laboratory orders, as (code, text)
// pairs for the combo boxes and the list texts: the order's status and who
// an order of kind 1 is for. The sample category of an order (PRVTYPE) has
// the values of what a sample concerns (SampleConcernValues, zvTsnLabConst).
#pragma once

#include "core/uGlobals.h"

#include <span>

// STATUS: "U" under work (every new order), "F" finished.
std::span<const TCodePair> OrderStatusValues();
inline constexpr const char* kOrderUnderWork = "U";

// OPPDRAG: whom an order of kind 1 is for, in the order the combo offers them.
std::span<const TCodePair> OrderCustomerValues();
