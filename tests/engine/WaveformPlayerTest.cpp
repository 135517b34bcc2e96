// The hidden waveform player: its start values and its position.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/WaveformPlayer.h"
#include "platform/media/Movie.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TempFolder.h"

namespace {

TEST(WaveformPlayer, StartsWithItsDesignedValues) {
    WaveformPlayer player;
    EXPECT_EQ(player.BitSize, 8);
    EXPECT_FALSE(player.isPlaying);
    EXPECT_FALSE(player.m);
    EXPECT_FALSE(player.SoundMemoryBlock);
    EXPECT_EQ(player.lastError, "");
    EXPECT_EQ(player.SoundSampleRate, 0);
    EXPECT_FALSE(player.Movie());
    EXPECT_EQ(player.Position(), 0);
    EXPECT_EQ(player.Duration(), 0);
}

TEST(WaveformPlayer, PositionFollowsAFractionOfTheSongPlayersDuration) {
    testsupport::TempFolder folder;
    auto path = folder / "song.wav";
    testsupport::writeWav(path, testsupport::makeTone(4.0, 2, 44100, 440), 2, 44100);
    auto movie = platform::Movie::Open(platform::FolderItem(path));
    ASSERT_TRUE(movie);

    WaveformPlayer player;
    player.SetPlayerPosition(0.5, 4.0);
    EXPECT_EQ(player.Position(), 0);  // no movie installed

    player.m = movie;
    player.SetMovie(movie);
    EXPECT_DOUBLE_EQ(player.Duration(), 4.0);
    player.SetPlayerPosition(0.25, 4.0);
    EXPECT_DOUBLE_EQ(player.Position(), 1.0);
    player.SetPlayerPosition(0.5, 6.0);  // the song player may hold a longer song
    EXPECT_DOUBLE_EQ(player.Position(), 3.0);
    player.SetPlayerPosition(2.0, 4.0);
    EXPECT_DOUBLE_EQ(player.Position(), 4.0);
    player.SetPosition(-3);
    EXPECT_EQ(player.Position(), 0);
    player.SetPosition(2.5);
    player.SetMovie(movie);
    EXPECT_EQ(player.Position(), 0);
}

// The waveform view asks the duration on the GUI thread: it takes the
// container's figure while the song is still being measured, never waiting
// for the measurement, and the measured length once it is known.
TEST(WaveformPlayer, DurationIsTheContainersFigureUntilTheMeasuredLengthIsKnown) {
    testsupport::TempFolder folder;
    auto path = folder / "song.mp3";
    // Ten seconds of zero bytes after the sound: the estimate is far off.
    testsupport::encodeSong(path, testsupport::SongFormat::Mp3, 2.5, 2, 44100, 440,
                            {.xingHeader = false, .trailingZeroBytes = 160000});
    auto movie = platform::Movie::Open(platform::FolderItem(path));
    ASSERT_TRUE(movie);
    ASSERT_GT(movie->EstimatedDurationMBS(), 10.0);

    WaveformPlayer player;
    player.SetMovie(movie);
    EXPECT_DOUBLE_EQ(player.Duration(), movie->EstimatedDurationMBS());
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!movie->KnownDurationMBS() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(movie->KnownDurationMBS());
    EXPECT_NEAR(player.Duration(), 2.5, 0.05);
    player.SetPosition(20);
    EXPECT_NEAR(player.Position(), 2.5, 0.05);
}

}  // namespace
