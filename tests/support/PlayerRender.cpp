/*
 * Drives a MoviePlayer's offline renderer for tests. It loads a FakeMovie and polls until the
 * decode is whole, then pulls interleaved stereo frames in one block or in 512-frame steps until a
 * counted Stopped signal. It also measures how much of a sound comes before its trailing silence.
 */
#include "tests/support/PlayerRender.h"

#include <cmath>
#include <thread>

#include "tests/support/QtEventLoop.h"
#include "tests/support/QtTestApp.h"

namespace testsupport {

std::shared_ptr<FakeMovie> LoadSound(platform::MoviePlayer& player, Stereo sound, int quality) {
    ensureQtApp();
    auto movie = std::make_shared<FakeMovie>(std::move(sound), quality);
    player.SetMovie(movie);
    while (!player.IsFullyDecoded()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    player.SelectAllMBS();
    return movie;
}

Stereo RenderFrames(platform::MoviePlayer& player, std::size_t frames) {
    Stereo out(frames * 2);
    player.RenderOffline(out.data(), frames);
    return out;
}

Stereo Render(platform::MoviePlayer& player, double seconds) {
    // The seconds are rounded to the nearest whole number of frames.
    return RenderFrames(player, static_cast<std::size_t>(std::lround(seconds * kTestRate)));
}

StopCounter::StopCounter(platform::MoviePlayer& player) {
    ensureQtApp();
    // The connection has no context object and captures this, so the counter must outlive every
    // emission of Stopped.
    QObject::connect(&player, &platform::MoviePlayer::Stopped, [this] { ++count_; });
}

int StopCounter::Count() {
    ProcessEvents();
    return count_;
}

Stereo RenderUntilStopped(platform::MoviePlayer& player, StopCounter& stops, double maxSeconds) {
    const int before = stops.Count();
    Stereo sound;
    const std::size_t step = 512;
    // The check comes before each 512-frame step, so the sound can run up to 511 frames past
    // maxSeconds.
    while (stops.Count() == before && Frames(sound) < maxSeconds * kTestRate) {
        Stereo part = RenderFrames(player, step);
        sound.insert(sound.end(), part.begin(), part.end());
    }
    return sound;
}

std::size_t SoundingFrames(const Stereo& sound, float threshold) {
    // Scans from the last frame backwards. Frame i-1 has its left sample at 2(i-1) and its right
    // at 2i-1. For example, four frames where only frame 1 is loud give 2.
    for (std::size_t i = Frames(sound); i > 0; --i) {
        if (std::fabs(sound[2 * (i - 1)]) > threshold || std::fabs(sound[2 * i - 1]) > threshold) {
            return i;
        }
    }
    return 0;
}

}  // namespace testsupport
