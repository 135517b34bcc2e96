#pragma once
// The render quality a song is opened with (0, 32, 64, 96 or 127) chooses how
// Rubber Band stretches it: 127 sounds best and costs the most CPU and
// latency, the lower values share the cheapest setting that keeps the level
// and the pitch. Read by the stretcher's owner (the feeder thread, or the
// caller of an offline render) and by the timing table's threads.

#include <rubberband/RubberBandStretcher.h>

namespace platform::audio {

struct StretcherQuality {
    int minQuality;                                    // this tier serves quality >= minQuality
    RubberBand::RubberBandStretcher::Options options;  // besides real-time, one thread
    const char* description;
};

// The tier for a quality value; values between the listed ones take the tier
// below them, anything under 0 the lowest.
const StretcherQuality& StretcherQualityFor(int quality);

}  // namespace platform::audio
