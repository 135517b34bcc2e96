#pragma once
// Drives a MoviePlayer's offline output for tests: loads a fake movie and
// waits for its decode, renders seconds of sound, renders until the Stop
// event.

#include <memory>

#include "platform/audio/MoviePlayer.h"
#include "tests/support/FakeMovie.h"
#include "tests/support/Signals.h"

namespace testsupport {

// Loads the sound into the player as a fake movie and waits until it is
// decoded whole.
std::shared_ptr<FakeMovie> LoadSound(platform::MoviePlayer& player, Stereo sound,
                                     int quality = 127);

Stereo Render(platform::MoviePlayer& player, double seconds);
Stereo RenderFrames(platform::MoviePlayer& player, std::size_t frames);

// Counts the player's Stop events (delivered by processing Qt's events).
class StopCounter {
  public:
    explicit StopCounter(platform::MoviePlayer& player);
    int Count();  // processes pending events first

  private:
    int count_ = 0;
};

// Renders in small steps until the Stop event arrives or maxSeconds of sound
// are rendered; the sound rendered so far.
Stereo RenderUntilStopped(platform::MoviePlayer& player, StopCounter& stops, double maxSeconds);

// Frames up to the last one louder than the threshold (the length of the
// sound before its trailing silence).
std::size_t SoundingFrames(const Stereo& sound, float threshold = 1e-4f);

}  // namespace testsupport
