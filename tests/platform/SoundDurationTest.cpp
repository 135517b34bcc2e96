// A song's length without decoding it: the packets' durations, less what the
// decoder drops at the start and the end, give the decoded length sample for
// sample; and a measurement that is no longer wanted ends at once.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "platform/media/Movie.h"
#include "platform/media/SoundDuration.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using platform::ffmpeg::MeasureSoundDuration;
using platform::ffmpeg::SoundSamplesDecoded;
using platform::ffmpeg::SoundSamplesFromPackets;
using testsupport::SongFormat;
using Clock = std::chrono::steady_clock;

std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SoundDuration, PacketDurationsGiveTheDecodedLengthSampleForSample) {
    testsupport::TempFolder folder;
    struct Case {
        const char* name;
        SongFormat format;
        int channels = 2;
        int rate = 44100;
        double seconds = 3.3;
        bool xing = true;
    } cases[] = {
        {.name = "mp3 with a frame-count header", .format = SongFormat::Mp3},
        {.name = "mp3 without one", .format = SongFormat::Mp3, .xing = false},
        {.name = "mp3 mono at 22050", .format = SongFormat::Mp3, .channels = 1, .rate = 22050},
        {.name = "mp2", .format = SongFormat::Mp2, .rate = 48000},
        {.name = "raw aac", .format = SongFormat::Aac},
        {.name = "opus", .format = SongFormat::Opus, .rate = 48000},
        {.name = "vorbis", .format = SongFormat::OggVorbis},
        {.name = "flac", .format = SongFormat::Flac},
        {.name = "wav", .format = SongFormat::Wav, .channels = 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = folder / (std::string("song.") + testsupport::extensionFor(c.format));
        testsupport::encodeSong(path, c.format, c.seconds, c.channels, c.rate, 440,
                                {.xingHeader = c.xing});
        const auto decoded = SoundSamplesDecoded(path);
        ASSERT_TRUE(decoded);
        EXPECT_NEAR(static_cast<double>(*decoded), c.seconds * c.rate, 0.2 * c.rate);
        EXPECT_EQ(SoundSamplesFromPackets(path), decoded);
        const auto measured = MeasureSoundDuration(path);
        ASSERT_TRUE(measured);
        EXPECT_NEAR(*measured * c.rate, static_cast<double>(*decoded), 0.5);
        fs::remove(path);
    }

    // Two MPEG songs joined byte for byte: the frames switch from stereo to
    // mono midway, and the second song's header is sound for the decoder.
    const fs::path stereo = folder / "st.mp3";
    const fs::path mono = folder / "mo.mp3";
    testsupport::encodeSong(stereo, SongFormat::Mp3, 1.0, 2, 32000, 440);
    testsupport::encodeSong(mono, SongFormat::Mp3, 1.0, 1, 32000, 440, {.xingHeader = false});
    const fs::path joined = folder.write("joined.mp3", Bytes(stereo) + Bytes(mono));
    const auto decoded = SoundSamplesDecoded(joined);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(SoundSamplesFromPackets(joined), decoded);
    EXPECT_NEAR(MeasureSoundDuration(joined).value_or(-1) * 32000, static_cast<double>(*decoded),
                0.5);
}

// The caller gives up after a few packets: the step ends at the next one.
TEST(SoundDuration, AMeasurementNoLongerWantedEndsAtTheNextPacket) {
    testsupport::TempFolder folder;
    const fs::path path = folder / "long.mp3";
    testsupport::encodeSong(path, SongFormat::Mp3, 60.0, 1, 22050, 440, {.xingHeader = false});
    struct Step {
        const char* name;
        std::function<bool(const platform::ffmpeg::StillWanted&)> run;  // true: a result came
    } steps[] = {
        {"the whole measurement",
         [&](const auto& wanted) { return MeasureSoundDuration(path, wanted).has_value(); }},
        {"the packet listing",
         [&](const auto& wanted) { return SoundSamplesFromPackets(path, wanted).has_value(); }},
        {"the decoding",
         [&](const auto& wanted) { return SoundSamplesDecoded(path, wanted).has_value(); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        int asked = 0;
        int askedAfter = 0;
        Clock::time_point gaveUp{};
        auto wanted = [&] {
            if (++asked < 20) return true;
            if (asked == 20) gaveUp = Clock::now();
            ++askedAfter;
            return false;
        };
        EXPECT_FALSE(step.run(wanted));
        EXPECT_EQ(askedAfter, 1) << "no work after the first no";
        // The count above is the measure; the clock only catches a hang (the
        // limit leaves room for a loaded machine).
        EXPECT_LT(Clock::now() - gaveUp, std::chrono::seconds(1));
    }
}

// The check of an MP3's claimed length seeks to its last seconds, which reads
// every packet before them: a measurement no longer wanted stops inside that
// seek too, not after it.
TEST(SoundDuration, TheCheckOfAClaimedLengthStopsOnceNoLongerWanted) {
    testsupport::TempFolder folder;
    const fs::path path = folder / "long-with-header.mp3";
    testsupport::encodeSong(path, SongFormat::Mp3, 120.0, 1, 22050, 440);
    ASSERT_TRUE(MeasureSoundDuration(path)) << "the claim holds";
    int asked = 0;
    int askedAfter = 0;
    auto wanted = [&] {
        if (++asked < 20) return true;
        ++askedAfter;
        return false;
    };
    EXPECT_FALSE(MeasureSoundDuration(path, wanted));
    EXPECT_GE(askedAfter, 1);
    EXPECT_LE(askedAfter, 4) << "the seek ends at the first no";
}

// Letting a movie go while its length is being measured, or asking for the
// length and giving up, waits for no pass through the file.
TEST(SoundDuration, AMovieGoingAwayOrAnAskerGivingUpEndsTheWait) {
    testsupport::TempFolder folder;
    const fs::path path = folder / "long.mp3";
    testsupport::encodeSong(path, SongFormat::Mp3, 60.0, 1, 22050, 440, {.xingHeader = false});
    const platform::FolderItem file(path);

    auto movie = platform::Movie::Open(file);
    ASSERT_TRUE(movie);
    EXPECT_FALSE(movie->KnownDurationMBS()) << "an estimate from the bit rate is no length";
    // Each ends within a packet's work (well under 50 ms); the limit leaves
    // room for a loaded machine.
    constexpr auto kSoon = std::chrono::seconds(1);
    std::atomic<bool> wanted{false};
    const auto askedAt = Clock::now();
    EXPECT_FALSE(movie->DurationMBS([&] { return wanted.load(); }));
    EXPECT_LT(Clock::now() - askedAt, kSoon);
    const auto goneAt = Clock::now();
    movie.reset();
    EXPECT_LT(Clock::now() - goneAt, kSoon);

    // Once measured, every asker gets the same figure without a second pass.
    movie = platform::Movie::Open(file);
    const double length = movie->DurationMBS();
    EXPECT_NEAR(length, 60.0, 0.1);
    EXPECT_EQ(movie->KnownDurationMBS(), length);
    EXPECT_EQ(movie->DurationMBS([] { return true; }), length);
}

// An asker that measures the length itself and gives up halfway leaves the
// measurement to the next asker, which gets the whole length: the player and
// the window, after a waveform build that was cancelled.
TEST(SoundDuration, AMeasurementGivenUpHalfwayGivesTheNextAskerTheLength) {
    testsupport::TempFolder folder;
    const fs::path path = folder / "long.mp3";
    testsupport::encodeSong(path, SongFormat::Mp3, 60.0, 1, 22050, 440, {.xingHeader = false});
    struct Later {
        const char* what;
        std::function<std::optional<double>(platform::Movie&)> ask;
    };
    const Later askers[] = {
        {.what = "an asker that waits", .ask = [](platform::Movie& m) { return m.DurationMBS(); }},
        {.what = "the window, which never waits",
         .ask =
             [](platform::Movie& m) {
                 const auto limit = Clock::now() + std::chrono::seconds(60);
                 std::optional<double> known;
                 while (!(known = m.KnownDurationMBS()) && Clock::now() < limit)
                     std::this_thread::sleep_for(std::chrono::milliseconds(5));
                 return known;
             }},
    };
    for (const Later& later : askers) {
        SCOPED_TRACE(later.what);
        auto movie = platform::Movie::Open(platform::FolderItem(path));
        ASSERT_TRUE(movie);
        int asked = 0;
        EXPECT_FALSE(movie->DurationMBS([&] { return ++asked < 10; }));
        ASSERT_GE(asked, 10) << "given up halfway, not before it began";
        const std::optional<double> length = later.ask(*movie);
        ASSERT_TRUE(length);
        EXPECT_NEAR(*length, 60.0, 0.1);
    }
}

}  // namespace
