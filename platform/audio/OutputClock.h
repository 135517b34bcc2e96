#pragma once
// Tells, for each frame that leaves the stretcher, how far into the song it
// lies, as "travel": source frames covered in the play direction since the
// start, with loop wraps not folded back (the caller folds them).
//
// After a restart the stretcher's output lines up with its input, and at a
// steady tempo each output frame covers `tempo` source frames. A tempo or
// pitch change reaches the output only after the frames already on their way
// (the stretcher's output delay), and a pitch change also moves that delay;
// the clock applies both at the frame where they are heard. Rubber Band's R2
// engine in addition shifts its output a little at every change; for it the
// clock is pulled gently towards an estimate from the input side (input
// travel minus the stretcher's lag, whose constant part is measured once the
// play has settled).

#include <cstdint>
#include <deque>

namespace platform::audio {

class OutputClock {
public:
    void Start(double tempo, double outputDelay, bool correctDrift);
    // New ratios set on the stretcher now, with `pendingOutput` frames already
    // retrievable; outputDelay is the stretcher's delay at the new ratios.
    void Change(double tempo, double outputDelay, std::size_t pendingOutput);
    // The travel of the next output frame; then moves past it.
    double Next();
    // After each block: the input travel fed to the stretcher so far.
    void NoteInputTravel(double inputTravel);

    double Travel() const { return travel_; }

private:
    struct PendingChange {
        std::uint64_t atFrame;
        double tempo;
        double delay;
    };

    double travel_ = 0;
    double tempo_ = 1;
    double delay_ = 0;
    std::uint64_t framesOut_ = 0;
    std::deque<PendingChange> pending_;
    bool correctDrift_ = false;
    bool changedBeforeSettled_ = false;
    bool haveLagConstant_ = false;
    double lagConstant_ = 0;
    double lagSum_ = 0;
    int lagSamples_ = 0;
};

}  // namespace platform::audio
