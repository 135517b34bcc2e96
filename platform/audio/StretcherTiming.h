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
// Measurements are kept per quality tier and ratio pair, the tempo rounded
// to a thousandth and the pitch to a cent (a few to a few tens of
// milliseconds of CPU each; the oldest go beyond a few hundred). A worker
// thread ("stretch timing", at the program's normal priority whichever
// thread started it) makes the ones asked for in the background, for as
// long as its table lives: the program's for the whole run. Any thread may
// ask; the device callback asks without waiting. The program keeps one table, which
// measures real stretchers; a table of its own takes any measurer.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>

namespace platform::audio {

struct StretcherTiming {
    // Output frames by which the first frame after a plain restart (start
    // pad, start delay dropped) comes too early; negative: too late.
    double startOffset = 0;
    // Settled lag, in source frames: input travel less the source frame
    // leaving, for a start lined up by this offset.
    double settledLag = 0;
};

// Measures the timing at these ratios; the quality is the lowest of its tier.
using TimingMeasurer = std::function<StretcherTiming(int quality, double tempo, double pitchScale)>;

// Measures a fresh stretcher of this quality (what the program's table does).
StretcherTiming MeasureStretcherTiming(int quality, double tempo, double pitchScale);

class StretcherTimingTable {
  public:
    // Measurements kept at most; the oldest go first.
    static constexpr std::size_t kMostKept = 512;

    explicit StretcherTimingTable(TimingMeasurer measure);
    ~StretcherTimingTable();
    StretcherTimingTable(const StretcherTimingTable&) = delete;
    StretcherTimingTable& operator=(const StretcherTimingTable&) = delete;

    // What the functions below do, on this table.
    StretcherTiming Now(int quality, double tempo, double pitchScale);
    StretcherTiming Nearest(int quality, double tempo, double pitchScale);
    std::optional<StretcherTiming> Soon(int quality, double tempo, double pitchScale);
    std::optional<StretcherTiming> SoonWithoutWaiting(int quality, double tempo, double pitchScale);

  private:
    // The quality tier, the tempo in thousandths and the pitch in whole
    // cents: ratios that close share a measurement.
    using Key = std::tuple<int, int, int>;
    enum class WorkerStart { Allowed, NotAllowed };

    static Key KeyFor(int quality, double tempo, double pitchScale);
    StretcherTiming Measure(const Key& key) const;
    std::optional<StretcherTiming> Known(const Key& key);
    StretcherTiming NowFor(const Key& key);
    // Under mutex_. Without the worker running, and not allowed to start it,
    // nothing is asked.
    void Ask(const Key& key, WorkerStart start = WorkerStart::Allowed);
    std::optional<StretcherTiming> KnownOrAsk(const Key& key, WorkerStart start);
    void Keep(const Key& key, const StretcherTiming& timing);
    void Work();

    const TimingMeasurer measure_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::map<Key, StretcherTiming> known_;
    std::deque<Key> order_;  // known_'s keys, oldest first
    std::optional<Key> wanted_;
    bool quit_ = false;
    std::thread worker_;
};

// The program's table:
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
