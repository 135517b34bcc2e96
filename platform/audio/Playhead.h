#pragma once
// Where the device is in the song, published by the consumer after every
// callback and read by the GUI thread: a sequence lock over atomic fields, so
// the consumer never waits and the reader never sees a torn record.

#include <atomic>
#include <cstdint>

namespace platform::audio {

struct Playhead {
    std::uint64_t epoch = 0;
    double position = 0;  // source frame of the next frame to be played
    // The same before folding into the loop: it runs on past the loop's end
    // (and before the loop's start when the play entered from outside).
    double unfolded = 0;
    // Counts the times the play's positions were anchored anew (a section
    // change the stretcher went on through); unfolded runs on steadily
    // within one anchoring.
    std::uint64_t anchor = 0;
    // The unfolded position of the first frame of an anchoring that started
    // afresh (a new start inside the play, as when the play had run past a new
    // section): the frames before it in the output are another place's sound,
    // so looking back stops there. NaN when the anchoring goes on seamlessly.
    double startedAt = 0;
    double step = 0;  // source frames per output frame
    double loopIn = 0, loopOut = 0;
    bool held = false;               // held at a mark
    std::uint64_t framesPlayed = 0;  // frames of this epoch given to the device
    std::int64_t timeNs = 0;         // steady-clock time of the publication
};

class PlayheadSnapshot {
  public:
    void Publish(const Playhead& p);
    Playhead Read() const;

  private:
    std::atomic<std::uint32_t> sequence_{0};
    std::atomic<std::uint64_t> epoch_{0};
    std::atomic<double> position_{0}, unfolded_{0}, startedAt_{0}, step_{0}, loopIn_{0},
        loopOut_{0};
    std::atomic<std::uint64_t> anchor_{0};
    std::atomic<bool> held_{false};
    std::atomic<std::uint64_t> framesPlayed_{0};
    std::atomic<std::int64_t> timeNs_{0};
};

}  // namespace platform::audio
