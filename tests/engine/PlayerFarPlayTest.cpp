// A play far into a song while the decoding from its start has not got there
// (held back, as a long song's is in its first seconds): the player plays the
// song's own sound at once, frame for frame what a play of the song decoded
// from its start gives, forwards, backwards and in a loop, and the song ends
// up decoded whole exactly so (an AAC song that codes noise: the same sound,
// with that noise drawn anew where a decoder started). Where the decoders do
// not agree (a song whose
// times leave gaps that its sound does not), the song is decoded again from
// its start and ends up its own decoding all the same.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "platform/audio/MoviePlayer.h"
#include "platform/audio/SongFill.h"
#include "platform/media/AudioDecoder.h"
#include "platform/media/Movie.h"
#include "platform/media/SoundLikeness.h"
#include "tests/support/HeldFrontMovie.h"
#include "tests/support/JudgedDecodings.h"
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
// Two draws of a song's coded noise: how far their levels may lie apart in
// any 5 ms (far below what an ear tells apart).
constexpr double kLevelStepDb = 0.5;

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

// Where two draws meet: the most the sound moves below the noise bands, for
// the few ms of the filter's reach (-54 dB).
constexpr int kJoinLowSteps = 64;

// Two renders or decoded songs (interleaved stereo) judged as sound in
// windows from frame `from` on. Windows from a multiple of kJudgedFrames in
// the song lie within its chunks, which the decoders start and meet on:
// where one decoder's frames follow another's, their draws of the noise meet
// in one sample, which a window over the join sees as a brief difference
// below the noise bands.
static_assert(platform::audio::SongBuffer::kChunkFrames % testsupport::kJudgedFrames == 0);
testsupport::JudgedDecodings JudgeSound(const std::vector<float>& a, const std::vector<float>& b,
                                        std::int64_t from = 0) {
    if (a.size() != b.size()) return {.different = 1};
    return testsupport::JudgeDecodings(a.data(), b.data(), static_cast<std::int64_t>(a.size() / 2),
                                       2, 44100, true, from);
}

// The largest difference of two renders' levels in 5 ms windows, in dB.
double LargestLevelStep(const Stereo& a, const Stereo& b) {
    constexpr std::size_t kWindowValues = 2 * 220;
    double largest = 0;
    for (std::size_t at = 0; at + kWindowValues <= std::min(a.size(), b.size());
         at += kWindowValues) {
        double ea = 1e-12;
        double eb = 1e-12;
        for (std::size_t i = at; i < at + kWindowValues; ++i) {
            ea += double{a[i]} * a[i];
            eb += double{b[i]} * b[i];
        }
        largest = std::max(largest, std::abs(10 * std::log10(ea / eb)));
    }
    return largest;
}

// Left and right of DecodedSong, one frame after another.
std::vector<float> Interleaved(const std::vector<float>& leftThenRight) {
    const std::size_t frames = leftThenRight.size() / 2;
    std::vector<float> both(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        both[2 * i] = leftThenRight[i];
        both[2 * i + 1] = leftThenRight[frames + i];
    }
    return both;
}

// An AAC song part of whose noise is coded as noise, which a decoder draws
// anew from where it starts: a far play is heard at once, the same sound as
// the decoding from the start gives (the same samples below that noise, the
// same level above it, no step in level where the decoders meet), and the
// decoders' meetings all agree so.
TEST(FarPlayNoisyAac, PlaysTheSameSoundWithTheCodedNoiseDrawnAnew) {
    testsupport::ensureQtApp();
    testsupport::TempFolder folder;
    const fs::path song = folder / "noisy.m4a";
    testsupport::encodeNoisySong(song, SongFormat::M4a, kSongSeconds);
    const std::vector<float> wholeSong = Interleaved(DecodedFromItsStart(song));
    const FarPlayRequest play{.at = 11.5};
    const Stereo expected = WholeSongRender(song, play, 2.5);
    MoviePlayer player(MoviePlayer::Output::Offline);
    auto movie = std::make_shared<HeldFrontMovie>(OpenFarSong(song), FramesIn(kHeldSeconds));
    ASSERT_TRUE(player.SetMovie(movie));
    const Stereo heard = PlayAndRender(player, play, 2.5);
    EXPECT_LE(movie->FrontFrames(), FramesIn(kHeldSeconds)) << "the start's decoding was held";
    const std::int64_t firstInAChunk =
        (testsupport::kJudgedFrames - FramesIn(play.at) % testsupport::kJudgedFrames) %
        testsupport::kJudgedFrames;
    EXPECT_EQ(JudgeSound(heard, expected, firstInAChunk).different, 0);
    EXPECT_LE(LargestLevelStep(heard, expected), kLevelStepDb);

    movie->Release();
    ASSERT_TRUE(WaitWhollyDecoded(player));
    const platform::audio::SongFill::Joins joins = player.Fill()->JoinCounts();
    EXPECT_EQ(joins.broken, 0u);
    EXPECT_GE(joins.otherDraw, 1u) << "the decoders met where the noise is drawn";
    EXPECT_FALSE(player.Fill()->InOrderOnly());
    const std::vector<float> decoded = Interleaved(DecodedSong(player));
    const testsupport::JudgedDecodings likenesses = JudgeSound(decoded, wholeSong);
    EXPECT_EQ(likenesses.different, 0);
    EXPECT_GT(likenesses.otherDraws, 0) << "the noise was drawn anew (else this shows nothing)";
    EXPECT_LE(JudgeSound(decoded, wholeSong, testsupport::kJudgedFrames / 2).lowSteps,
              kJoinLowSteps)
        << "windows across the joins";
    EXPECT_LE(LargestLevelStep(decoded, wholeSong), kLevelStepDb);
}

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
