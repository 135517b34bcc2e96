#pragma once
// The level-meter driver: while a song plays, every Trainer.intVURes
// milliseconds it reads the level meter of the song's first sound track
// (switching its metering on first) and hands the left and right levels to
// the main window's VU meters. Its first pass after Trainer.intPlaying
// stopped being 1 switches metering on for the song's further sound tracks
// without reading them and ends it. A reading with an error is skipped.

#include <memory>

#include "engine/PlaybackDriver.h"
#include "engine/PlaybackPorts.h"

namespace platform {
class Movie;
class Track;
}  // namespace platform

namespace engine {

class playThread : public PlaybackDriver {
  public:
    explicit playThread(PlaybackWindow& window);
    // Creates a driver and runs it on the GUI thread's event loop, ending the
    // one started before. It deletes itself when it ends.
    static playThread* Start(PlaybackWindow& window);

    bool Pass() override;

  protected:
    int NextPeriodMs() const override;

  private:
    // The next sound track from trackIndex_ on, its metering switched on.
    std::shared_ptr<platform::Track> NextSoundTrack();

    PlaybackWindow& window_;
    std::shared_ptr<platform::Movie> movie_;
    std::shared_ptr<platform::Track> metered_;
    int trackIndex_ = 0;  // the last track looked at (1-based)
};

}  // namespace engine
