#include "platform/audio/StretcherTiming.h"

#include <cmath>
#include <condition_variable>
#include <map>
#include <mutex>
#include <numbers>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/audio/EngineFormat.h"
#include "platform/audio/StretcherQuality.h"
#include "platform/audio/TimeStretcher.h"

namespace platform::audio {

namespace {

using Key = std::tuple<int, double, double>;

// The click: 200 frames of 1.5 kHz under a sine window, after a silent lead.
constexpr std::size_t kLeadFrames = 4096;
constexpr std::size_t kClickFrames = 200;
constexpr double kClickHz = 1500.0;
// Output frames until the stretcher has settled, then blocks averaged over.
constexpr double kSettleFrames = 8192;
constexpr std::size_t kAveragedBlocks = 16;

float ClickSample(std::size_t inputFrame) {
    if (inputFrame < kLeadFrames || inputFrame >= kLeadFrames + kClickFrames) return 0.0f;
    double i = static_cast<double>(inputFrame - kLeadFrames);
    double window = std::sin(std::numbers::pi * i / kClickFrames);
    return static_cast<float>(0.5 * window *
                              std::sin(2.0 * std::numbers::pi * kClickHz * i / kEngineRate));
}

StretcherTiming Measure(const Key& key) {
    const auto [quality, tempo, pitchScale] = key;
    TimeStretcher stretcher(quality);
    stretcher.Restart(tempo, pitchScale);
    std::vector<float> left(TimeStretcher::kMaxFeed), right(TimeStretcher::kMaxFeed);
    double fed = 0, out = 0, lagSum = 0, energy = 0, weighted = 0;
    std::size_t averaged = 0;
    const double clickEnd = (kLeadFrames + 2 * kClickFrames) / tempo + kSettleFrames;
    while (averaged < kAveragedBlocks || out < clickEnd) {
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
            double e = static_cast<double>(left[i]) * left[i];
            energy += e;
            weighted += e * (out + static_cast<double>(i));
        }
        out += static_cast<double>(n);
        if (out > kSettleFrames && averaged < kAveragedBlocks) {
            lagSum += fed - out * tempo;
            ++averaged;
        }
    }
    StretcherTiming timing;
    if (energy > 0) {
        double heard = weighted / energy;
        double expected = (kLeadFrames + kClickFrames / 2.0) / tempo;
        timing.startOffset = expected - heard;
    }
    timing.settledLag = lagSum / static_cast<double>(averaged) - timing.startOffset * tempo;
    return timing;
}

class TimingCache {
  public:
    static TimingCache& Instance() {
        static TimingCache cache;
        return cache;
    }

    std::optional<StretcherTiming> Known(const Key& key) {
        std::lock_guard lock(mutex_);
        auto found = known_.find(key);
        if (found == known_.end()) return std::nullopt;
        return found->second;
    }

    StretcherTiming Now(const Key& key) {
        if (auto known = Known(key)) return *known;
        StretcherTiming timing = Measure(key);
        std::lock_guard lock(mutex_);
        known_[key] = timing;
        return timing;
    }

    std::optional<StretcherTiming> Soon(const Key& key) {
        std::lock_guard lock(mutex_);
        auto found = known_.find(key);
        if (found != known_.end()) return found->second;
        wanted_ = key;
        if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
        wake_.notify_one();
        return std::nullopt;
    }

    ~TimingCache() {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        if (worker_.joinable()) worker_.join();
    }

  private:
    void Work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return quit_ || wanted_; });
            if (quit_) return;
            Key key = *wanted_;
            wanted_.reset();
            if (known_.count(key)) continue;
            lock.unlock();
            StretcherTiming timing = Measure(key);
            lock.lock();
            known_[key] = timing;
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::map<Key, StretcherTiming> known_;
    std::optional<Key> wanted_;
    bool quit_ = false;
    std::thread worker_;
};

// Qualities of one tier share their measurements.
Key KeyFor(int quality, double tempo, double pitchScale) {
    return {StretcherQualityFor(quality).minQuality, tempo, pitchScale};
}

}  // namespace

StretcherTiming TimingNow(int quality, double tempo, double pitchScale) {
    return TimingCache::Instance().Now(KeyFor(quality, tempo, pitchScale));
}

std::optional<StretcherTiming> TimingSoon(int quality, double tempo, double pitchScale) {
    return TimingCache::Instance().Soon(KeyFor(quality, tempo, pitchScale));
}

}  // namespace platform::audio
