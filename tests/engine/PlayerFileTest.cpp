// The player end to end on real files: songs generated on the spot, opened
// through the FFmpeg movie layer, played offline.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/media/Movie.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/PlayerRender.h"
#include "tests/support/TempFolder.h"

namespace {

using platform::MoviePlayer;
using namespace testsupport;

// Opens the song through Movie::Open at the given quality, 127 unless told otherwise; a failure is
// recorded with its reason, and the null movie is still returned so the caller's ASSERT on
// SetMovie ends the test.
std::shared_ptr<platform::Movie> OpenSong(const std::filesystem::path& path, int quality = 127) {
    std::string reason;
    auto movie = platform::Movie::Open(platform::FolderItem(path), quality, &reason);
    EXPECT_TRUE(movie) << reason;
    return movie;
}

// Polls every millisecond with no time limit, so a song that never finishes decoding hangs the
// test rather than failing it.
void WaitDecoded(MoviePlayer& player) {
    while (!player.IsFullyDecoded()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(PlayerFile, AWavWithDifferentChannelsPlaysThroughAtHalfTempo) {
    // 48 kHz stereo, 440 Hz left and 660 Hz right: resampled to the engine
    // rate, each channel keeps its own tone.
    const int rate = 48000;
    const double seconds = 1.0;
    std::vector<std::int16_t> samples;
    // 48000 frames for one second, each pushing a left then a right sample, so the WAV is
    // interleaved stereo.
    for (int i = 0; i < rate * seconds; ++i) {
        double t = static_cast<double>(i) / rate;
        samples.push_back(static_cast<std::int16_t>(12000 * std::sin(2 * M_PI * 440 * t)));
        samples.push_back(static_cast<std::int16_t>(12000 * std::sin(2 * M_PI * 660 * t)));
    }
    TempFolder folder;
    writeWav(folder / "song.wav", samples, 2, rate);

    MoviePlayer player(MoviePlayer::Output::Offline);
    StopCounter stops(player);
    ASSERT_TRUE(player.SetMovie(OpenSong(folder / "song.wav")));
    WaitDecoded(player);
    EXPECT_NEAR(player.Duration(), seconds, 0.001);
    // At half tempo the 1 s song lasts 2 s, which is why the sounding frames are expected near 2 ×
    // kTestRate, within 1%.
    player.SetRate(0.5);
    player.Play();
    Stereo out = RenderUntilStopped(player, stops, 4 * seconds);

    ASSERT_EQ(stops.Count(), 1);
    std::size_t frames = SoundingFrames(out);
    EXPECT_NEAR(frames, 2 * seconds * kTestRate, 0.01 * 2 * seconds * kTestRate);
    EXPECT_NEAR(ZeroCrossingFrequency(Channel(out, 0, frames / 4, frames / 2)), 440, 2);
    EXPECT_NEAR(ZeroCrossingFrequency(Channel(out, 1, frames / 4, frames / 2)), 660, 3);
}

TEST(PlayerFile, AnMp3PlaysBackwardsTransposed) {
    TempFolder folder;
    encodeSong(folder / "song.mp3", SongFormat::Mp3, 1.5, 2, 44100, 500.0);
    MoviePlayer player(MoviePlayer::Output::Offline);
    StopCounter stops(player);
    // Opened at quality 64, not the default 127.
    auto movie = OpenSong(folder / "song.mp3", 64);
    ASSERT_TRUE(player.SetMovie(movie));
    WaitDecoded(player);
    // -1200 cents is one octave down, so the 500 Hz tone should be heard at 250 Hz.
    movie->SetPitchMBS(-1200);
    player.SetRate(-1.0);
    player.Play();
    Stereo out = RenderUntilStopped(player, stops, 3.0);

    ASSERT_EQ(stops.Count(), 1);
    // Played backwards at rate -1, the player stops at the song's start, so its position ends at
    // exactly 0.
    EXPECT_EQ(player.Position(), 0.0);
    std::size_t frames = SoundingFrames(out);
    EXPECT_NEAR(frames, player.Duration() * kTestRate, 0.01 * player.Duration() * kTestRate);
    EXPECT_NEAR(ZeroCrossingFrequency(Channel(out, 0, frames / 4, frames / 2)), 250, 2);
}

}  // namespace
