#pragma once
// Where a stretcher's output lies against its input, measured.
//
// Rubber Band's start pad and start delay line the output up with the input
// at most ratios, but with the R3 engine and the pitch raised the output runs
// ahead (30 ms at an octave up, over 100 ms at two octaves), and live changes
// of tempo or pitch shift the alignment by amounts it does not report. What
// holds is that after a change the stretcher settles to the same lag, input
// fed minus source frame leaving, as a fresh one at the new ratios. So both
// figures are measured on a fresh stretcher of the same quality, fed and
// emptied the way the render chain does it: a click in silence gives the
// start offset, the counts of frames in and out the settled lag.
//
// Measurements are kept for the program per quality tier and ratio pair,
// the tempo rounded to a thousandth and the pitch to a cent (a few to a few
// tens of milliseconds of CPU each; the oldest go beyond a few hundred). A
// worker thread makes the ones asked for in the background. Any thread may
// ask; the device callback asks without waiting.

#include <optional>

namespace platform::audio {

struct StretcherTiming {
    // Output frames by which the first frame after a plain restart (start
    // pad, start delay dropped) comes too early; negative: too late.
    double startOffset = 0;
    // Settled lag, in source frames: input travel less the source frame
    // leaving, for a start lined up by this offset.
    double settledLag = 0;
};

// The timing at these ratios, measured now unless it is known.
StretcherTiming TimingNow(int quality, double tempo, double pitchScale);
// The timing when known; otherwise the nearest known one of the quality's
// tier while the worker measures it (measured now only when none of the
// tier is known yet). For the live feeder, which must not stall.
StretcherTiming TimingNearest(int quality, double tempo, double pitchScale);
// The timing when known; otherwise the worker is asked to measure it (the
// newest request wins) and nothing is returned yet.
std::optional<StretcherTiming> TimingSoon(int quality, double tempo, double pitchScale);
// As TimingSoon, but never waits for the table (nothing while another thread
// holds it): for the device callback.
std::optional<StretcherTiming> TimingSoonWithoutWaiting(int quality, double tempo,
                                                        double pitchScale);

}  // namespace platform::audio
