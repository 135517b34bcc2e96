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

// Rubber Band's R3 engine treats a stretch (time ratio times pitch scale) of
// exactly one apart: it then sets the phase of every bin to the input's,
// sweeping down from the top over about 35 hops. Wherever the output's
// phases had drifted from the input's, and they have after any other
// ratio, a held note falls by 5 to 17 dB for 10 to 20 ms when the sweep
// passes it. That is no transposition at 100 %, and so 200 % an octave up
// and 50 % an octave down. A pitch scale a hair off keeps the engine out of
// that state; the tempo, and with it every length and loop, stays exact.
//
// With the short window the engine analyses a hop ahead only while the
// stretch is above one (its hops get too long below), and when it starts
// doing so again the phases of held notes are reset as well, with the same
// dip. Going the other way is harmless. So the hair goes to the side that
// the stretch was last on: a return to no transposition or to 100 % never
// starts the look-ahead. (A change that takes the stretch from below one
// to above it, from 105 % to 95 % say, still can: the engine gives no way
// round that.)
constexpr double kUnityTolerance = 1e-6;

}  // namespace

double TimeStretcher::EngineScale(double tempo, double pitchScale) {
    const double stretch = pitchScale / tempo;
    if (std::fabs(stretch - 1.0) >= kUnityTolerance) {
        stretchAboveOne_ = stretch > 1.0;
        return pitchScale;
    }
    return pitchScale * (stretchAboveOne_ ? 1.0 + kUnityNudge : 1.0 - kUnityNudge);
}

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
    // A fresh start has nothing to keep; it takes the side that leaves the
    // start delay as it is without the hair, as the timing table measures it.
    stretchAboveOne_ = true;
    engineScale_ = EngineScale(tempo, pitchScale);
    stretcher_->setTimeRatio(1.0 / tempo);
    stretcher_->setPitchScale(engineScale_);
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
    const double engineScale = EngineScale(tempo, pitchScale);
    if (tempo != tempo_) stretcher_->setTimeRatio(1.0 / tempo);
    if (engineScale != engineScale_) stretcher_->setPitchScale(engineScale);
    tempo_ = tempo;
    pitchScale_ = pitchScale;
    engineScale_ = engineScale;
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
