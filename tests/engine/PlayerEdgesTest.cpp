// The song player at the edges of its promises: the true end of a song whose
// length was only estimated, every play ending with its Stop event whatever
// the decoding or the device does, and a playhead that never steps back or
// jumps to a mark it is not at. Rendered offline where the fault shows there;
// on the output's clock where it needs a device (never timed against the
// wall clock: readings are checked against each other and against the song).

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/audio/MoviePlayer.h"
#include "platform/audio/SoundOutput.h"
#include "tests/support/MisleadingMovie.h"
#include "tests/support/PlayerRender.h"
#include "tests/support/QtEventLoop.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ThreadNames.h"

namespace {

using platform::MoviePlayer;
using namespace testsupport;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr double kFrame = 1.0 / kTestRate;

// Waits (generously) until the song is decoded as far as it goes, and lets
// the player hear of it.
bool WaitForDecode(const MoviePlayer& player) {
    return ProcessEventsUntil([&] { return player.IsFullyDecoded(); }, seconds(30)) &&
           (ProcessEvents(), true);
}

std::shared_ptr<MisleadingMovie> Load(MoviePlayer& player, MisleadingSound sound) {
    ensureQtApp();
    auto movie = std::make_shared<MisleadingMovie>(std::move(sound));
    player.SetMovie(movie);
    return movie;
}

TEST(PlayerEdges, TheTrueEndReplacesTheEstimateInPositionsAndSelection) {
    struct Case {
        const char* name;
        bool selectAll;
        double selStart, selLength;
        double expectStart, expectLength;
    } cases[] = {
        {"a selection of the whole song stays whole", true, 0, 0, 0, 2.0},
        {"a selection past the end is cut there", false, 1.0, 2.5, 1.0, 1.0},
        {"a selection wholly past the end is empty at the end", false, 3.0, 0.5, 2.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoviePlayer player(MoviePlayer::Output::Offline);
        auto movie = Load(
            player,
            {.sound = Tone(440, 2.0), .claimedSeconds = 4.0, .gatedAfterFrames = kTestRate / 2});
        EXPECT_DOUBLE_EQ(player.Duration(), 4.0) << "the estimate while decoding";
        player.SetPosition(3.5);
        if (c.selectAll) {
            player.SelectAllMBS();
        } else {
            player.SetSelStart(c.selStart);
            player.SetSelLength(c.selLength);
        }
        movie->OpenGate();
        ASSERT_TRUE(WaitForDecode(player));
        EXPECT_DOUBLE_EQ(player.Duration(), 2.0);
        EXPECT_DOUBLE_EQ(player.Position(), 2.0);
        EXPECT_DOUBLE_EQ(player.SelStart(), c.expectStart);
        EXPECT_NEAR(player.SelLength(), c.expectLength, 1e-9);
    }
}

TEST(PlayerEdges, PlayingTheMarksAsLoadedEndsAtTheTrueEndWithItsStopEvent) {
    // The selection as loaded covers the estimate, 0.5 s past the sound.
    MoviePlayer player(MoviePlayer::Output::Offline);
    StopCounter stops(player);
    Load(player, {.sound = Tone(440, 2.0), .claimedSeconds = 2.5});
    ASSERT_TRUE(WaitForDecode(player));
    player.SetPlaySelectionMBS(true);
    player.SetPosition(1.7);
    player.Play();
    const Stereo sound = RenderUntilStopped(player, stops, 3.0);
    EXPECT_EQ(stops.Count(), 1) << "a playlist moves on only after the Stop event";
    EXPECT_LT(static_cast<double>(Frames(sound)) * kFrame, 0.6);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_DOUBLE_EQ(player.Position(), player.Duration());
}

TEST(PlayerEdges, ASeekPastTheTrueEndWhileDecodingEndsThePlayWithinTheSong) {
    MoviePlayer player(MoviePlayer::Output::Offline);
    StopCounter stops(player);
    auto movie = Load(
        player, {.sound = Tone(440, 2.0), .claimedSeconds = 4.0, .gatedAfterFrames = kTestRate});
    player.Play();
    RenderFrames(player, 4096);
    player.SetPosition(3.5);
    EXPECT_LE(player.Position(), player.Duration());
    movie->OpenGate();
    std::vector<double> outside;
    for (int step = 0; step < 400 && stops.Count() == 0; ++step) {
        RenderFrames(player, 512);
        if (player.Position() > player.Duration() || player.Position() < 0) {
            outside.push_back(player.Position());
        }
    }
    EXPECT_EQ(stops.Count(), 1);
    EXPECT_TRUE(outside.empty()) << outside.size() << " readings outside the song, first "
                                 << outside.front();
    EXPECT_DOUBLE_EQ(player.Position(), 2.0);
}

TEST(PlayerEdges, ReverseStartedBeforeTheDecodeEndsStartsAtTheTrueEnd) {
    // The song claims 4 s and holds 2 s; the play backwards is asked for
    // while only its first half second is decoded.
    MoviePlayer player(MoviePlayer::Output::Offline);
    StopCounter stops(player);
    auto movie =
        Load(player,
             {.sound = Tone(440, 2.0), .claimedSeconds = 4.0, .gatedAfterFrames = kTestRate / 2});
    player.SetRate(-1.0);
    player.Play();
    movie->OpenGate();
    const Stereo first = RenderFrames(player, kTestRate / 2);
    EXPECT_GT(Rms(Channel(first, 0, kTestRate / 10)), 0.2) << "sound from the start";
    EXPECT_NEAR(player.Position(), 1.5, 0.05) << "half a second back from the true end";
    const Stereo rest = RenderUntilStopped(player, stops, 5.0);
    EXPECT_EQ(stops.Count(), 1);
    EXPECT_NEAR(static_cast<double>(Frames(first) + Frames(rest)) * kFrame, 2.0, 0.1)
        << "no silence before the Stop event";
    EXPECT_DOUBLE_EQ(player.Position(), 0.0);
}

TEST(PlayerEdges, ADecoderThatThrowsEndsTheSongWhereItFailed) {
    MoviePlayer player(MoviePlayer::Output::Offline);
    StopCounter stops(player);
    Load(player, {.sound = Tone(440, 0.5), .claimedSeconds = 10.0, .throwsAtEnd = true});
    ASSERT_TRUE(WaitForDecode(player));
    EXPECT_DOUBLE_EQ(player.Duration(), 0.5);
    player.Play();
    const Stereo sound = RenderUntilStopped(player, stops, 5.0);
    EXPECT_EQ(stops.Count(), 1) << "the play ends with its Stop event";
    EXPECT_NEAR(static_cast<double>(SoundingFrames(sound)) * kFrame, 0.5, 0.05);
    EXPECT_FALSE(player.IsPlaying());
}

TEST(PlayerEdges, ThePlayheadNeverStepsBackThroughLiveChanges) {
    // Slow and two octaves up, changed while playing: the stretcher's lag
    // moves and the clock is pulled after it.
    MoviePlayer player(MoviePlayer::Output::Offline);
    auto movie = LoadSound(player, Chirp(200, 2000, 4.0), 127);
    player.Play();
    RenderFrames(player, kTestRate / 2);
    player.SetRate(0.2);
    movie->SetPitchMBS(2400);
    double last = player.Position();
    int stepsBack = 0;
    double worst = 0;
    for (int block = 0; block < 6 * kTestRate / 256; ++block) {
        RenderFrames(player, 256);
        const double now = player.Position();
        if (now < last) {
            ++stepsBack;
            worst = std::max(worst, last - now);
        }
        last = now;
    }
    EXPECT_EQ(stepsBack, 0) << "worst step back " << worst * 1000 << " ms";
    EXPECT_GT(last, 0.5 + 0.2 * 5.0) << "and it moves on";
}

TEST(PlayerEdges, EnteringARepeatingSectionFromOutsideReadsBeforeItsMarkIn) {
    // On the device the position looks back by the buffered sound; just
    // after the play enters the loop, looking back lands before the mark in,
    // not at the mark out.
    ensureQtApp();
    MoviePlayer player;
    LoadSound(player, Tone(440, 4.0), 0);
    player.SetSelStart(1.0);
    player.SetSelLength(2.0);
    player.SetPlaySelectionMBS(true);
    player.SetLoopSelection(true);
    player.SetRate(0.5);
    player.SetPosition(0.9);
    player.Play();
    ASSERT_TRUE(player.HasOutputDevice());
    // Every reading from the start until the play is well into the section
    // (1.3 s, a long way before its mark out at half speed) lies below it.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::vector<double> nearMarkOut;
    bool wellInside = false;
    while (!wellInside && std::chrono::steady_clock::now() < limit) {
        const double position = player.Position();
        if (position > 2.5) {
            nearMarkOut.push_back(position);
        } else if (position >= 1.3) {
            wellInside = true;
        }
        std::this_thread::sleep_for(milliseconds(1));
    }
    player.Stop();
    EXPECT_TRUE(wellInside) << "the play never got into its section";
    EXPECT_TRUE(nearMarkOut.empty()) << nearMarkOut.size() << " readings at " << nearMarkOut[0];
}

// SDL's audio let go, so that the driver named here is chosen afresh, and let
// go again at the end, so that the tests after this one choose theirs anew.
class FreshSoundSystem {
  public:
    explicit FreshSoundSystem(const char* driver) : driver_("SDL_AUDIODRIVER", driver) {
        EXPECT_TRUE(platform::audio::ReleaseSoundSystem()) << "no output open";
    }
    ~FreshSoundSystem() { platform::audio::ReleaseSoundSystem(); }
    FreshSoundSystem(const FreshSoundSystem&) = delete;
    FreshSoundSystem& operator=(const FreshSoundSystem&) = delete;

  private:
    ScopedEnv driver_;
};

TEST(PlayerEdges, APlayNoDeviceTakesEndsWithItsStopEvent) {
    ensureQtApp();
    // A driver of SDL's that opens devices without a sound card stands for a
    // real one: it writes the sound to a file at about real-time pace. Bring
    // it up as the player does, then take every device slot SDL has, as
    // other programs holding the only device would.
    FreshSoundSystem disk("disk");
    ScopedEnv diskFile("SDL_DISKAUDIOFILE", "/dev/null");
    ASSERT_TRUE(platform::IsRealSoundOutputAvailable());
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = [](void*, Uint8* stream, int length) { SDL_memset(stream, 0, length); };
    std::vector<SDL_AudioDeviceID> held;
    for (int i = 0; i < 64; ++i) {
        SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (id == 0) break;
        held.push_back(id);
    }
    ASSERT_FALSE(held.empty());

    MoviePlayer player;
    StopCounter stops(player);
    LoadSound(player, Tone(440, 2.0), 0);
    player.Play();
    EXPECT_FALSE(player.HasOutputDevice());
    EXPECT_TRUE(ProcessEventsUntil([&] { return stops.Count() == 1; }, seconds(30)));
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_DOUBLE_EQ(player.Position(), 0.0);
    for (SDL_AudioDeviceID id : held) SDL_CloseAudioDevice(id);

    // With a device free again, the next play plays.
    player.Play();
    EXPECT_TRUE(player.HasOutputDevice());
    EXPECT_TRUE(ProcessEventsUntil([&] { return player.Position() > 0.05; }, seconds(30)));
    player.Stop();
}

TEST(PlayerEdges, AnUnknownDriverInTheEnvironmentFallsBackToTheClock) {
    ensureQtApp();
    FreshSoundSystem unknown("no-such-driver");
    EXPECT_FALSE(platform::IsRealSoundOutputAvailable());
    MoviePlayer player;
    LoadSound(player, Tone(440, 2.0), 0);
    player.Play();
    EXPECT_TRUE(player.HasOutputDevice());
    EXPECT_TRUE(ProcessEventsUntil([&] { return player.Position() > 0.05; }, seconds(30)))
        << "the position moves";
    player.Stop();
}

TEST(PlayerEdges, ClosingTheOutputEndsItsThreadsAndTheNextPlayOpensItAgain) {
    ensureQtApp();
    MoviePlayer player;
    LoadSound(player, Tone(440, 4.0), 0);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        player.SetPosition(0);
        player.Play();
        ASSERT_TRUE(ProcessEventsUntil([&] { return player.Position() > 0.05; }, seconds(30)));
        EXPECT_EQ(SoundOutputThreads(), 2) << "the feeder and the output";
        player.CloseOutput();
        EXPECT_FALSE(player.IsPlaying());
        EXPECT_FALSE(player.HasOutputDevice());
        EXPECT_EQ(SoundOutputThreads(), 0);
    }
}

}  // namespace
