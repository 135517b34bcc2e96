#pragma once
// Tells, for each frame that leaves the stretcher, how far into the song it
// lies, as "travel": source frames covered in the play direction since the
// start, with loop wraps not folded back (the caller folds them).
//
// After a restart the stretcher's output lines up with its input, and at a
// steady tempo each output frame covers `tempo` source frames. A tempo change
// reaches the output only after the frames already on their way (those ready
// to be retrieved and the stretcher's output delay); the clock switches the
// step there. Rubber Band does not keep the alignment exactly through live
// changes (the pitch especially moves its internal delay), so once the
// stretcher has settled after a change the clock is pulled gently towards
// the input side: the input travel less the stretcher's settled lag at the
// current ratios (StretcherLag).
//
// Part of a render chain: used on the thread that renders (the feeder, the
// device callback, or the caller of the offline render). It never allocates.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace platform::audio {

class OutputClock {
  public:
    void Start(double tempo);
    // New ratios set on the stretcher now, with `pendingOutput` frames already
    // retrievable and `outputDelay` the stretcher's delay at the new ratios.
    void Change(double tempo, double outputDelay, std::size_t pendingOutput);
    // The travel of the next output frame; then moves past it.
    double Next();
    // After each block: the input travel fed so far and, when known, the
    // stretcher's settled lag at the current ratios. The correction is spread
    // over the next block's frames and never takes back more than half of a
    // frame's advance, so the travel keeps growing from frame to frame.
    void Correct(double inputTravel, std::optional<double> settledLag);

    double Travel() const { return travel_; }

  private:
    struct PendingChange {
        std::uint64_t atFrame;
        double tempo;
    };

    double travel_ = 0;
    double tempo_ = 1;
    std::uint64_t framesOut_ = 0;
    // The last correction, spread over the frames that follow it.
    double nudge_ = 0;
    std::size_t nudgeFramesLeft_ = 0;
    std::uint64_t settledAt_ = 0;  // output frame from which the lag holds
    // Changes on their way to the output, oldest first. Changes come at most
    // once a block, and reach the output within the stretcher's delay; were
    // more on their way, the newest takes the place of the one before it.
    static constexpr std::size_t kMostPending = 64;
    std::array<PendingChange, kMostPending> pending_{};
    std::size_t pendingFirst_ = 0;
    std::size_t pendingCount_ = 0;
};

}  // namespace platform::audio
