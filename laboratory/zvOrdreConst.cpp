/*
 * Returns each order code list as a span over a constant array, in array order, so the customer
 * codes come as 1, 2, 4, 3.
 */
#include "zvOrdreConst.h"

namespace {

constexpr TCodePair kStatusValues[] = {{"U", "Under arbeid"}, {"F", "Ferdig behandlet"}};

constexpr TCodePair kCustomerValues[] = {{"1", "Oppdrag"}, {"2", "Tilsyn"}, {"4", "Import"}, {"3", "MHV"}};

} // namespace

std::span<const TCodePair> OrderStatusValues()
{
    return kStatusValues;
}

std::span<const TCodePair> OrderCustomerValues()
{
    return kCustomerValues;
}
