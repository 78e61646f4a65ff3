// zvTsnLabConst: the code lists of the inspection samples, as (code, text)
// pairs for the combo boxes and the list texts: the five assessment fields
// and their values, the decision flag and what a sample concerns.
#pragma once

#include "core/uGlobals.h"

#include <array>
#include <span>

// The assessment fields V1 to V5 of a sample and their labels.
struct TAssessmentField {
    const char* Field;   // "V1"
    const char* Label;   // UTF-8
};
inline constexpr std::array<TAssessmentField, 5> kAssessmentFields{{
    {"V1", "Mikrobiologisk kontaminasjon:"},
    {"V2", "Annen kontaminasjon:"},
    {"V3", "Sammensetning:"},
    {"V4", "Merking (%):"},
    {"V5", "Annen overtredelse:"},
}};

// The values of every assessment field; a new own sample has "0" in all five.
std::span<const TCodePair> AssessmentValues();
inline constexpr const char* kNotAssessed = "0";

// VEDTAK: "J" when the deviation led to a decision.
inline constexpr const char* kDecisionCaption = "Avviket førte til vedtak";
inline constexpr const char* kDecisionMade = "J";

// GJELDER: what the sample concerns.
std::span<const TCodePair> SampleConcernValues();
