#include "platform/audio/StretcherQuality.h"

#include <array>

namespace platform::audio {

namespace {

using RB = RubberBand::RubberBandStretcher;

// Measured on 44.1 kHz stereo at tempo 0.5 (one core), without the pitch
// option below: R3 standard about 80-95 ms of CPU per second of output, R3
// short window 25-40 ms, R2 about as much as the short window (with a start
// delay of 12 ms against 29).
//
// R2 is no tier: its phase vocoder keeps no fixed phase relation between
// the bins of one partial below 600 Hz, so from the moment a tone starts
// until a phase reset its bins partly cancel, and a held tone plays 5 to
// 23 dB quieter, by an amount that depends on how it started. Only a
// transient resets the phases, and resetting them on a held note moves its
// pitch by 5 to 25 cents. The R3 engine keeps both the level and the pitch
// at every ratio; its short window is the cheapest way to run it, so every
// quality under 127 takes it.
//
// Every tier resamples the stretched sound for the pitch all the time, at
// no transposition too (Rubber Band's pitch option for changing pitch, which
// the R3 engine takes only when it is built). With the other pitch options
// the engine resamples before stretching to raise the pitch, after it to
// lower it, and not at all without transposition, and a change that moves
// it from one way to another (into or out of no transposition, or across
// it) gives a 2 to 10 ms burst of every frequency, 13 to 50 dB below the
// sound. The cost: twice the CPU at the short window, a quarter more at the
// standard one untransposed and three quarters more seven semitones up (the
// resampler's share); the same start delay, and a pitch change is heard
// sooner (5 ms after it at the standard window against 89, 12 against 37 at
// the short one): the resampler at the output takes the new pitch at once.
constexpr auto kForChangingPitch = RB::OptionPitchHighConsistency;
const std::array<StretcherQuality, 2> kTiers = {{
    {127, RB::OptionEngineFiner | RB::OptionWindowStandard | kForChangingPitch,
     "R3 (finer) engine, standard window: the best sound"},
    {0, RB::OptionEngineFiner | RB::OptionWindowShort | kForChangingPitch,
     "R3 engine with the short window: less CPU and latency, a little less bass definition"},
}};

}  // namespace

const StretcherQuality& StretcherQualityFor(int quality) {
    for (const auto& tier : kTiers) {
        if (quality >= tier.minQuality) return tier;
    }
    return kTiers.back();
}

}  // namespace platform::audio
