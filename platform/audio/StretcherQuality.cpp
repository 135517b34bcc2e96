#include "platform/audio/StretcherQuality.h"

#include <array>

namespace platform::audio {

namespace {

using RB = RubberBand::RubberBandStretcher;

// Measured on 44.1 kHz stereo at tempo 0.5 (one core): R3 standard about
// 80-95 ms of CPU per second of output, R3 short window 25-40 ms, R2 26-60 ms.
// R3 ignores the transient, phase and pitch-method options.
//
// R2's crisp transients (its default) reset the phases wherever its detector
// fires, and on a held note it fires often enough to move the played pitch by
// 5 to 20 cents; the cheap tiers keep smooth transients, which never reset,
// and play every pitch true.
const std::array<StretcherQuality, 5> kTiers = {{
    {127, RB::OptionEngineFiner | RB::OptionWindowStandard,
     "R3 (finer) engine, standard window: the best sound"},
    {96, RB::OptionEngineFiner | RB::OptionWindowShort,
     "R3 engine with the short window: less CPU and latency, a little less bass definition"},
    {64, RB::OptionEngineFaster | RB::OptionTransientsMixed | RB::OptionPitchHighConsistency,
     "R2 (faster) engine, mixed transients, pitch changes without discontinuities"},
    {32, RB::OptionEngineFaster | RB::OptionTransientsSmooth | RB::OptionPitchHighSpeed,
     "R2 engine, smooth transients, cheapest pitch shifter"},
    {0,
     RB::OptionEngineFaster | RB::OptionWindowShort | RB::OptionPhaseIndependent |
         RB::OptionTransientsSmooth | RB::OptionPitchHighSpeed,
     "R2 engine, short window, independent phases, smooth transients: the least CPU"},
}};

}  // namespace

const StretcherQuality& StretcherQualityFor(int quality) {
    for (const auto& tier : kTiers) {
        if (quality >= tier.minQuality) return tier;
    }
    return kTiers.back();
}

}  // namespace platform::audio
