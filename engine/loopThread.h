#pragma once
// The loop driver: while a song plays, every 40 ms it shows the position in
// the position label and moves the waveform's playhead; in play-marks mode,
// once the position is at or past the mark out, it loops back to the mark in
// (repeat), stops the player so that the playlist moves on, or pauses. Its
// first pass after Trainer.intPlaying stopped being 1 shows the exact
// position and ends it.
//
// The sound engine honours the marks itself (it wraps or holds in silence at
// the mark out), so no sound is heard past the mark out; this driver still
// makes the decisions that follow, and seeks back itself only for a section
// too short for the engine to wrap. Marks less than a frame apart play the
// whole song (engine/MarkSection.h).

#include "engine/PlaybackDriver.h"
#include "engine/PlaybackPorts.h"

namespace engine {

class loopThread : public PlaybackDriver {
  public:
    static constexpr int kPeriodMs = 40;

    loopThread(PlaybackWindow& window, PlaylistQueries& playlist);
    // Creates a driver and runs it on the GUI thread's event loop, ending the
    // one started before. It deletes itself when it ends.
    static loopThread* Start(PlaybackWindow& window, PlaylistQueries& playlist);

    bool Pass() override;

  protected:
    int NextPeriodMs() const override { return kPeriodMs; }

  private:
    void ActAtMarkOut();

    PlaybackWindow& window_;
    PlaylistQueries& playlist_;
};

}  // namespace engine
