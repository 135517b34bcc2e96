// A play far into a song while the decoding from its start has not got there
// (held back, as a long song's is in its first seconds): the player plays the
// song's own sound at once, frame for frame what a play of the song decoded
// from its start gives, forwards, backwards and in a loop, and the song ends
// up decoded whole exactly so. Where the decoders do not agree (a song whose
// times leave gaps that its sound does not), the song is decoded again from
// its start and ends up its own decoding all the same.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/audio/MoviePlayer.h"
#include "platform/audio/SongFill.h"
#include "platform/media/Movie.h"
#include "tests/support/HeldFrontMovie.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/PlayerRender.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using platform::MoviePlayer;
using testsupport::HeldFrontMovie;
using testsupport::SongFormat;
using testsupport::Stereo;

constexpr double kSongSeconds = 40;
constexpr double kHeldSeconds = 2;  // the decoding from the start waits there
constexpr auto kDecodeLimit = std::chrono::seconds(120);

std::int64_t FramesIn(double seconds) { return static_cast<std::int64_t>(seconds * 44100); }

std::shared_ptr<platform::Movie> OpenFarSong(const fs::path& path) {
    std::string why;
    auto movie = platform::Movie::Open(platform::FolderItem(path), 127, &why);
    EXPECT_TRUE(movie) << why;
    return movie;
}

bool WaitWhollyDecoded(const MoviePlayer& player) {
    const auto limit = std::chrono::steady_clock::now() + kDecodeLimit;
    while (!player.IsFullyDecoded() && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return player.IsFullyDecoded();
}

// How a play goes: from where, which way, and whether a section loops.
struct FarPlayRequest {
    double at;
    int direction = 1;
    double loopFrom = -1;  // a looped section [loopFrom, loopFrom + loopLength)
    double loopLength = 0;
};

Stereo PlayAndRender(MoviePlayer& player, const FarPlayRequest& play, double seconds) {
    if (play.direction < 0) player.SetRate(-1.0);
    if (play.loopFrom >= 0) {
        player.SetSelection(play.loopFrom, play.loopLength);
        player.SetPlaySelectionMBS(true);
        player.SetLoopSelection(true);
    }
    player.SetPosition(play.at);
    player.Play();
    return testsupport::Render(player, seconds);
}

// The same play of the song decoded whole from its start first.
Stereo WholeSongRender(const fs::path& path, const FarPlayRequest& play, double seconds) {
    MoviePlayer player(MoviePlayer::Output::Offline);
    auto movie = std::make_shared<HeldFrontMovie>(OpenFarSong(path), 0, false);
    movie->Release();
    EXPECT_TRUE(player.SetMovie(movie));
    EXPECT_TRUE(WaitWhollyDecoded(player));
    return PlayAndRender(player, play, seconds);
}

// The whole decoded song of a player whose song is decoded whole.
std::vector<float> DecodedSong(const MoviePlayer& player) {
    const platform::audio::SongBuffer& song = *player.Song();
    const std::int64_t frames = song.End().value_or(0);
    std::vector<float> left(static_cast<std::size_t>(frames)), right(left.size());
    song.Read(0, frames, left.data(), right.data());
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

// The whole song as decoded from its start only.
std::vector<float> DecodedFromItsStart(const fs::path& path) {
    MoviePlayer player(MoviePlayer::Output::Offline);
    auto movie = std::make_shared<HeldFrontMovie>(OpenFarSong(path), 0, false);
    movie->Release();
    EXPECT_TRUE(player.SetMovie(movie));
    EXPECT_TRUE(WaitWhollyDecoded(player));
    return DecodedSong(player);
}

// Where two renders part, in frames; -1 where they do not.
std::int64_t FirstFrameApart(const Stereo& a, const Stereo& b) {
    if (a.size() != b.size()) return 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) return static_cast<std::int64_t>(i / 2);
    }
    return -1;
}

struct FarPlayFormat {
    const char* name;
    SongFormat format;
    int rate;
};

class FarPlay : public ::testing::TestWithParam<FarPlayFormat> {
  protected:
    void SetUp() override {
        testsupport::ensureQtApp();
        const FarPlayFormat& f = GetParam();
        song = folder / (std::string("song.") + testsupport::extensionFor(f.format));
        testsupport::encodeSong(song, f.format, kSongSeconds, 2, f.rate, 440);
    }
    testsupport::TempFolder folder;
    fs::path song;
};

TEST_P(FarPlay, PlaysTheSongsOwnSoundBeforeTheDecodingFromItsStartGetsThere) {
    const double length = OpenFarSong(song)->DurationMBS();
    const std::vector<float> wholeSong = DecodedFromItsStart(song);
    const FarPlayRequest plays[] = {
        {.at = 30.0},
        {.at = 35.0, .direction = -1},
        {.at = length, .direction = -1},
        {.at = 31.0, .loopFrom = 31.0, .loopLength = 0.7},
    };
    for (const FarPlayRequest& play : plays) {
        SCOPED_TRACE(::testing::Message() << "at " << play.at << " direction " << play.direction
                                          << " loop " << play.loopFrom);
        const Stereo expected = WholeSongRender(song, play, 2.5);
        MoviePlayer player(MoviePlayer::Output::Offline);
        auto movie = std::make_shared<HeldFrontMovie>(OpenFarSong(song), FramesIn(kHeldSeconds));
        ASSERT_TRUE(player.SetMovie(movie));
        const Stereo heard = PlayAndRender(player, play, 2.5);
        EXPECT_EQ(FirstFrameApart(heard, expected), -1);
        EXPECT_LE(movie->FrontFrames(), FramesIn(kHeldSeconds)) << "the start's decoding was held";

        // Let go, the song ends up decoded whole, every meeting of the two
        // decoders agreeing, exactly as it is decoded from its start.
        movie->Release();
        ASSERT_TRUE(WaitWhollyDecoded(player));
        const platform::audio::SongFill::Joins joins = player.Fill()->JoinCounts();
        EXPECT_EQ(joins.broken, 0u);
        EXPECT_GE(joins.exact + joins.withinAStep, 1u);
        EXPECT_FALSE(player.Fill()->InOrderOnly());
        EXPECT_TRUE(DecodedSong(player) == wholeSong);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, FarPlay,
                         ::testing::Values(FarPlayFormat{"mp3", SongFormat::Mp3, 44100},
                                           FarPlayFormat{"m4a_48k", SongFormat::M4a, 48000},
                                           FarPlayFormat{"flac", SongFormat::Flac, 44100}),
                         [](const auto& info) { return std::string(info.param.name); });

// A song whose times jump at each joint of the parts it was joined from while
// its sound goes on: a decoder started after a joint places its frames by the
// times, and where the decoding from the start meets them they do not agree.
// From there the song is decoded again from its start, and ends up its own
// decoding, frame for frame.
TEST(FarPlayRepair, ASongWhoseDecodersDoNotAgreeEndsUpDecodedFromItsStart) {
    testsupport::ensureQtApp();
    testsupport::TempFolder folder;
    const fs::path part = folder / "part.m4a";
    const fs::path song = folder / "joined.m4a";
    testsupport::encodeSong(part, SongFormat::M4a, 8.0, 2, 44100, 440);
    testsupport::repeatSong(part, song, 5, nullptr, 3);
    MoviePlayer player(MoviePlayer::Output::Offline);
    auto movie = std::make_shared<HeldFrontMovie>(OpenFarSong(song), FramesIn(kHeldSeconds));
    ASSERT_TRUE(player.SetMovie(movie));
    const FarPlayRequest far{.at = 30.0};
    (void)PlayAndRender(player, far, 1.0);
    movie->Release();
    ASSERT_TRUE(WaitWhollyDecoded(player));
    EXPECT_TRUE(player.Fill()->InOrderOnly());
    EXPECT_TRUE(DecodedSong(player) == DecodedFromItsStart(song));
}

}  // namespace
