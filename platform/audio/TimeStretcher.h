#pragma once
// Rubber Band in real-time mode, stereo at the engine rate: tempo and pitch
// change live without a reset. A restart pads the input with the stretcher's
// preferred lead-in and drops its start delay from the output, so the first
// frame retrieved lines up with the first frame fed.

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/audio/StretcherQuality.h"

namespace platform::audio {

class TimeStretcher {
  public:
    explicit TimeStretcher(int quality);
    ~TimeStretcher();

    // Forgets everything fed so far and starts over at these ratios.
    // tempo: source seconds per output second; pitchScale: frequency ratio.
    // extraDrop: output frames dropped beyond the start delay (where the
    // output would otherwise come late, see StretcherTiming).
    void Restart(double tempo, double pitchScale, std::size_t extraDrop = 0);
    // Changes the ratios in flight; false when they are already these.
    bool SetRatios(double tempo, double pitchScale);
    // The pitch scale as given (the stretcher may play it a hair off, see
    // EngineScale).
    double PitchScale() const { return pitchScale_; }

    // Input frames the stretcher asks for before it gives more output.
    std::size_t InputWanted() const;
    void Feed(const float* left, const float* right, std::size_t frames);
    // Output frames ready to be retrieved.
    std::size_t Available() const;
    std::size_t Retrieve(float* left, float* right, std::size_t frames);

    // Output frames between a frame fed and the same frame retrieved, at the
    // current ratios.
    double OutputDelay() const;

    static constexpr std::size_t kMaxFeed = 4096;
    // The ratios it is given: tempo 0.1 .. 2, pitch two octaves either way.
    // Faster than twice the speed, the finest quality's engine (Rubber Band
    // 3.1's R3 with its standard window) reads past the end of one of its
    // own buffers, and the stray values it reads there can disturb the sound.
    static constexpr double kMinTempo = 0.1;
    static constexpr double kMaxTempo = 2.0;
    static constexpr double kMaxCents = 2400.0;

  private:
    // How far the pitch scale is moved off a stretch of exactly one
    // (0.017 cents).
    static constexpr double kUnityNudge = 1e-5;

    // The pitch scale handed to Rubber Band for these ratios.
    double EngineScale(double tempo, double pitchScale);
    void DropStartDelay();
    void FeedSilence(std::size_t frames);

    const StretcherQuality& quality_;
    std::unique_ptr<RubberBand::RubberBandStretcher> stretcher_;
    double tempo_ = 1.0;
    double pitchScale_ = 1.0;
    double engineScale_ = 1.0;
    // The side of one that the stretch (pitch scale over tempo) was last on.
    bool stretchAboveOne_ = true;
    std::size_t toDrop_ = 0;
    std::vector<float> scratchLeft_, scratchRight_;
};

}  // namespace platform::audio
