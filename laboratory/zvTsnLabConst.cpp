#include "zvTsnLabConst.h"

namespace {

constexpr TCodePair kAssessmentValues[] = {
    {"0", "Ikke vurdert"}, {"1", "Ingen anmerkning"}, {"2", "Anmerkning"}, {"3", "Avvik"}, {"4", "Avvik/virkemidler"},
};

constexpr TCodePair kConcernValues[] = {
    {"P", "Produktprøver"}, {"V", "Vannprøver"}, {"I", "Importprøver"}, {"R", "Renholdskontroll"}, {"A", "Annet"},
};

} // namespace

std::span<const TCodePair> AssessmentValues()
{
    return kAssessmentValues;
}

std::span<const TCodePair> SampleConcernValues()
{
    return kConcernValues;
}
