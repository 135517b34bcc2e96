#include "platform/audio/TimeStretcher.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "platform/audio/EngineFormat.h"

namespace platform::audio {

using RB = RubberBand::RubberBandStretcher;

namespace {

// Rubber Band's messages go to the error stream, except while the stretcher
// is being built: it allocates then on purpose, and says so.
class StretcherLog : public RB::Logger {
  public:
    bool building = true;
    void log(const char* message) override {
        if (!building) std::cerr << "RubberBand: " << message << "\n";
    }
    void log(const char* message, double a) override {
        if (!building) std::cerr << "RubberBand: " << message << ": " << a << "\n";
    }
    void log(const char* message, double a, double b) override {
        if (!building) std::cerr << "RubberBand: " << message << ": " << a << ", " << b << "\n";
    }
};

// Rubber Band sizes its windows and buffers for the ratios it is built with,
// and where a later ratio needs others it allocates them then, on the feeder
// in the middle of a play. Taken through the extremes it can be given while
// it is built, it holds them all from the start: the fastest tempo with the
// lowest pitch needs the longest window, the slowest tempo with the highest
// pitch the shortest one and the largest output buffer.
std::unique_ptr<RB> MakeStretcher(const StretcherQuality& quality) {
    const double lowest = std::exp2(-TimeStretcher::kMaxCents / 1200.0);
    const double highest = std::exp2(TimeStretcher::kMaxCents / 1200.0);
    auto log = std::make_shared<StretcherLog>();
    auto stretcher =
        std::make_unique<RB>(kEngineRate, kEngineChannels, log,
                             RB::OptionProcessRealTime | RB::OptionThreadingNever | quality.options,
                             1.0 / TimeStretcher::kMaxTempo, lowest);
    stretcher->setMaxProcessSize(TimeStretcher::kMaxFeed);
    stretcher->setTimeRatio(1.0 / TimeStretcher::kMinTempo);
    stretcher->setPitchScale(highest);
    stretcher->setTimeRatio(1.0);
    stretcher->setPitchScale(1.0);
    log->building = false;
    return stretcher;
}

}  // namespace

TimeStretcher::TimeStretcher(int quality)
    : quality_(StretcherQualityFor(quality)),
      stretcher_(MakeStretcher(quality_)),
      scratchLeft_(kMaxFeed),
      scratchRight_(kMaxFeed) {}

TimeStretcher::~TimeStretcher() = default;

void TimeStretcher::Restart(double tempo, double pitchScale, std::size_t extraDrop) {
    stretcher_->reset();
    tempo_ = tempo;
    pitchScale_ = pitchScale;
    stretcher_->setTimeRatio(1.0 / tempo);
    stretcher_->setPitchScale(pitchScale);
    toDrop_ = 0;
    FeedSilence(stretcher_->getPreferredStartPad());
    toDrop_ = stretcher_->getStartDelay() + extraDrop;
    DropStartDelay();
}

void TimeStretcher::FeedSilence(std::size_t frames) {
    std::fill(scratchLeft_.begin(), scratchLeft_.end(), 0.0f);
    std::fill(scratchRight_.begin(), scratchRight_.end(), 0.0f);
    while (frames > 0) {
        std::size_t n = std::min(frames, kMaxFeed);
        Feed(scratchLeft_.data(), scratchRight_.data(), n);
        frames -= n;
    }
}

bool TimeStretcher::SetRatios(double tempo, double pitchScale) {
    if (tempo == tempo_ && pitchScale == pitchScale_) return false;
    if (tempo != tempo_) stretcher_->setTimeRatio(1.0 / tempo);
    if (pitchScale != pitchScale_) stretcher_->setPitchScale(pitchScale);
    tempo_ = tempo;
    pitchScale_ = pitchScale;
    return true;
}

std::size_t TimeStretcher::InputWanted() const {
    // The engines sometimes answer 0 while they still owe output; a small
    // feed keeps them going.
    std::size_t wanted = stretcher_->getSamplesRequired();
    return std::clamp<std::size_t>(wanted, 64, kMaxFeed);
}

void TimeStretcher::Feed(const float* left, const float* right, std::size_t frames) {
    const float* channels[2] = {left, right};
    stretcher_->process(channels, frames, false);
    DropStartDelay();
}

void TimeStretcher::DropStartDelay() {
    while (toDrop_ > 0) {
        int available = stretcher_->available();
        if (available <= 0) return;
        std::size_t n = std::min({toDrop_, static_cast<std::size_t>(available), kMaxFeed});
        float* channels[2] = {scratchLeft_.data(), scratchRight_.data()};
        toDrop_ -= stretcher_->retrieve(channels, n);
    }
}

std::size_t TimeStretcher::Available() const {
    if (toDrop_ > 0) return 0;
    int available = stretcher_->available();
    return available > 0 ? static_cast<std::size_t>(available) : 0;
}

std::size_t TimeStretcher::Retrieve(float* left, float* right, std::size_t frames) {
    float* channels[2] = {left, right};
    return stretcher_->retrieve(channels, std::min(frames, Available()));
}

double TimeStretcher::OutputDelay() const {
    return static_cast<double>(stretcher_->getStartDelay());
}

}  // namespace platform::audio
