/*
 * Measures, and caches by quality tier, tempo and pitch, how a stretcher shifts sound in time:
 * when a click fed in is heard at the output, and how far input runs ahead of output once settled.
 * MeasureStretcherTiming does one measurement by running a fresh TimeStretcher on a synthetic
 * click. StretcherTimingTable keeps results in a bounded map under one mutex and answers by
 * measuring at once, by returning the nearest known result, or by asking one background worker and
 * returning only what is known already, the last way never waiting for the mutex. The free
 * functions all go to one table built on first use.
 */
#include "platform/audio/StretcherTiming.h"

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <numbers>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/audio/EngineFormat.h"
#include "platform/audio/StretcherQuality.h"
#include "platform/audio/TimeStretcher.h"
#include "platform/threads/ThreadPriority.h"

namespace platform::audio {

namespace {

// A table key: the quality tier, the tempo in thousandths, the pitch in cents.
using Key = std::tuple<int, int, int>;

// Tempo 0.75 is keyed as 750, so tempos closer than about 0.0005 share a measurement.
constexpr double kTempoSteps = 1000.0;

double TempoOf(const Key& key) { return std::get<1>(key) / kTempoSteps; }
// 100 cents gives 2^(1/12), about 1.0595.
double PitchScaleOf(const Key& key) { return std::exp2(std::get<2>(key) / 1200.0); }

// How far apart two keys of one tier lie, in cents of tempo and of pitch.
double Distance(const Key& a, const Key& b) {
    // Tempo counts as its ratio in cents: 1.0 against 1.059 is about 99, weighing like a semitone
    // of pitch.
    return std::fabs(1200.0 * std::log2(TempoOf(a) / TempoOf(b))) +
           std::abs(std::get<2>(a) - std::get<2>(b));
}

// The click: 200 frames of 1.5 kHz under a sine window, after a silent lead.
constexpr std::size_t kLeadFrames = 4096;
constexpr std::size_t kClickFrames = 200;
constexpr double kClickHz = 1500.0;
// Output frames until the stretcher has settled, then blocks averaged over.
constexpr double kSettleFrames = 8192;
constexpr std::size_t kAveragedBlocks = 16;

float ClickSample(std::size_t inputFrame) {
    // Input frames 0 to 4095 and from 4296 on are silent; the burst fills the 200 between.
    if (inputFrame < kLeadFrames || inputFrame >= kLeadFrames + kClickFrames) return 0.0f;
    double i = static_cast<double>(inputFrame - kLeadFrames);
    double window = std::sin(std::numbers::pi * i / kClickFrames);
    return static_cast<float>(0.5 * window *
                              std::sin(2.0 * std::numbers::pi * kClickHz * i / kEngineRate));
}

}  // namespace

StretcherTiming MeasureStretcherTiming(int quality, double tempo, double pitchScale) {
    // A fresh stretcher for every measurement, so no earlier state moves the timing.
    TimeStretcher stretcher(quality);
    stretcher.Restart(tempo, pitchScale);
    std::vector<float> left(TimeStretcher::kMaxFeed), right(TimeStretcher::kMaxFeed);
    double fed = 0, out = 0, lagSum = 0, energy = 0, weighted = 0;
    std::size_t averaged = 0;
    // At tempo 0.5 output must reach (4096 + 400) / 0.5 + 8192 = 17184 frames, past the whole
    // click and the settling span.
    const double clickEnd = (kLeadFrames + 2 * kClickFrames) / tempo + kSettleFrames;
    while (averaged < kAveragedBlocks || out < clickEnd) {
        // Feeds exactly what the stretcher asks for, carrying on the click from where the last
        // feed stopped, until a whole block can be taken.
        while (stretcher.Available() < kBlockFrames) {
            std::size_t wanted = stretcher.InputWanted();
            for (std::size_t i = 0; i < wanted; ++i) {
                left[i] = right[i] = ClickSample(static_cast<std::size_t>(fed) + i);
            }
            stretcher.Feed(left.data(), right.data(), wanted);
            fed += static_cast<double>(wanted);
        }
        std::size_t n = stretcher.Retrieve(left.data(), right.data(), kBlockFrames);
        for (std::size_t i = 0; i < n; ++i) {
            // The energy-weighted mean of output frame indices, left channel only, is where the
            // click is heard.
            double e = static_cast<double>(left[i]) * left[i];
            energy += e;
            weighted += e * (out + static_cast<double>(i));
        }
        out += static_cast<double>(n);
        // Once settled, each block records how far the input fed runs ahead of the output mapped
        // back to input time.
        if (out > kSettleFrames && averaged < kAveragedBlocks) {
            lagSum += fed - out * tempo;
            ++averaged;
        }
    }
    StretcherTiming timing;
    if (energy > 0) {
        double heard = weighted / energy;
        // The click's middle scaled to output: at tempo 0.5, (4096 + 100) / 0.5 = 8392; a positive
        // offset means it is heard earlier.
        double expected = (kLeadFrames + kClickFrames / 2.0) / tempo;
        timing.startOffset = expected - heard;
    }
    // The loop ends only after all 16 blocks, so the division is never by zero; the start offset
    // in input frames is taken out of the lag.
    timing.settledLag = lagSum / static_cast<double>(averaged) - timing.startOffset * tempo;
    return timing;
}

StretcherTimingTable::StretcherTimingTable(TimingMeasurer measure) : measure_(std::move(measure)) {}

StretcherTimingTable::~StretcherTimingTable() {
    // The worker is taken under the lock: a renderer still asking starts none
    // once quit_ is set.
    std::thread worker;
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        worker = std::move(worker_);
    }
    wake_.notify_all();
    // Joined outside the lock, since the worker needs the mutex to see quit_.
    if (worker.joinable()) worker.join();
}

// Qualities of one tier share their measurements.
StretcherTimingTable::Key StretcherTimingTable::KeyFor(int quality, double tempo,
                                                       double pitchScale) {
    // Tempo and pitch are clamped to 0.01..100 before rounding: tempo 0.75 with pitch 2^(1/12)
    // gives {tier, 750, 100}.
    return {StretcherQualityFor(quality).minQuality,
            static_cast<int>(std::lround(std::clamp(tempo, 0.01, 100.0) * kTempoSteps)),
            static_cast<int>(std::lround(1200.0 * std::log2(std::clamp(pitchScale, 0.01, 100.0))))};
}

StretcherTiming StretcherTimingTable::Measure(const Key& key) const {
    // Measures at the key's rounded values, so a kept result belongs to the key, not to the
    // caller's exact values.
    return measure_(std::get<0>(key), TempoOf(key), PitchScaleOf(key));
}

std::optional<StretcherTiming> StretcherTimingTable::Known(const Key& key) {
    std::lock_guard lock(mutex_);
    auto found = known_.find(key);
    if (found == known_.end()) return std::nullopt;
    return found->second;
}

StretcherTiming StretcherTimingTable::NowFor(const Key& key) {
    if (auto known = Known(key)) return *known;
    // Measuring runs without the lock; two threads may measure one key, and Keep keeps the first
    // result.
    StretcherTiming timing = Measure(key);
    std::lock_guard lock(mutex_);
    Keep(key, timing);
    return timing;
}

StretcherTiming StretcherTimingTable::Now(int quality, double tempo, double pitchScale) {
    return NowFor(KeyFor(quality, tempo, pitchScale));
}

StretcherTiming StretcherTimingTable::Nearest(int quality, double tempo, double pitchScale) {
    const Key key = KeyFor(quality, tempo, pitchScale);
    {
        std::lock_guard lock(mutex_);
        const StretcherTiming* nearest = nullptr;
        double best = 0;
        for (const auto& [known, timing] : known_) {
            if (std::get<0>(known) != std::get<0>(key)) continue;
            const double d = Distance(known, key);
            if (!nearest || d < best) {
                nearest = &timing;
                best = d;
            }
        }
        // An exact key comes back as is; otherwise the nearest comes back at once and the exact
        // key is asked for in the background.
        if (nearest && best == 0) return *nearest;
        if (nearest) {
            Ask(key);
            return *nearest;
        }
    }
    return NowFor(key);  // the first of its tier
}

std::optional<StretcherTiming> StretcherTimingTable::Soon(int quality, double tempo,
                                                          double pitchScale) {
    std::lock_guard lock(mutex_);
    // May start the worker; nothing comes back until the measurement is kept.
    return KnownOrAsk(KeyFor(quality, tempo, pitchScale), WorkerStart::Allowed);
}

std::optional<StretcherTiming> StretcherTimingTable::SoonWithoutWaiting(int quality, double tempo,
                                                                        double pitchScale) {
    std::unique_lock lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock()) return std::nullopt;
    // Starting the worker would allocate.
    return KnownOrAsk(KeyFor(quality, tempo, pitchScale), WorkerStart::NotAllowed);
}

void StretcherTimingTable::Ask(const Key& key, WorkerStart start) {
    // Only an ask allowed to start one creates the worker, and none after quit_; once it exists
    // every ask reaches it.
    if (!worker_.joinable()) {
        if (start == WorkerStart::NotAllowed || quit_) return;
        worker_ = std::thread([this] { Work(); });
    }
    // One slot: a newer key replaces one the worker has not taken yet.
    wanted_ = key;
    wake_.notify_one();
}

std::optional<StretcherTiming> StretcherTimingTable::KnownOrAsk(const Key& key, WorkerStart start) {
    auto found = known_.find(key);
    if (found != known_.end()) return found->second;
    Ask(key, start);
    return std::nullopt;
}

void StretcherTimingTable::Keep(const Key& key, const StretcherTiming& timing) {
    // A key already present keeps its first timing and is not queued twice.
    if (known_.emplace(key, timing).second) order_.push_back(key);
    // Eviction follows insertion order, not use: the oldest measured key goes first.
    while (known_.size() > kMostKept) {
        known_.erase(order_.front());
        order_.pop_front();
    }
}

void StretcherTimingTable::Work() {
    // Whichever thread asked first started this one: it takes neither that
    // thread's name nor its priority (the feeder's is raised), so that it
    // is never taken for a thread of the sound output and never competes
    // with one.
    pthread_setname_np(pthread_self(), "stretch timing");
    NormalCurrentThreadPriority();
    std::unique_lock lock(mutex_);
    for (;;) {
        // quit_ wins even while a key is pending.
        wake_.wait(lock, [this] { return quit_ || wanted_; });
        if (quit_) return;
        Key key = *wanted_;
        wanted_.reset();
        // Skips a key kept meanwhile, for instance one NowFor measured.
        if (known_.count(key)) continue;
        // Askers and readers are not held up during the measurement; a new ask meanwhile waits in
        // wanted_.
        lock.unlock();
        StretcherTiming timing = Measure(key);
        lock.lock();
        Keep(key, timing);
    }
}

namespace {

StretcherTimingTable& ProgramTable() {
    // Built on first use with the real measurer; as a function-local static it is destroyed at
    // exit, joining the worker.
    static StretcherTimingTable table(MeasureStretcherTiming);
    return table;
}

}  // namespace

StretcherTiming TimingNow(int quality, double tempo, double pitchScale) {
    return ProgramTable().Now(quality, tempo, pitchScale);
}

StretcherTiming TimingNearest(int quality, double tempo, double pitchScale) {
    return ProgramTable().Nearest(quality, tempo, pitchScale);
}

std::optional<StretcherTiming> TimingSoon(int quality, double tempo, double pitchScale) {
    return ProgramTable().Soon(quality, tempo, pitchScale);
}

std::optional<StretcherTiming> TimingSoonWithoutWaiting(int quality, double tempo,
                                                        double pitchScale) {
    return ProgramTable().SoonWithoutWaiting(quality, tempo, pitchScale);
}

}  // namespace platform::audio
