// A song's sound read from any frame on: the samples of one decoding of the
// whole song from its start, wherever a run starts and however the song is
// stored (to a step of a 16-bit sample where a float decoder started
// elsewhere rounds its last bit the other way; where an AAC song codes noise,
// the same sound with the noise drawn anew), up to the same last frame; and
// songs that cannot be read so are read from their start only.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/media/AudioDecoder.h"
#include "platform/media/SoundIndex.h"
#include "platform/media/SoundLikeness.h"
#include "tests/support/JudgedDecodings.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::SongFormat;

constexpr int kIndexRate = 44100;
constexpr int kIndexChannels = 2;
constexpr double kIndexSongSeconds = 45;

// Every frame one decoding from the start gives, as the player decodes.
std::vector<float> WholeDecoding(const fs::path& path) {
    auto decoder = platform::AudioDecoder::Open(path, kIndexChannels, kIndexRate);
    std::vector<float> all;
    if (!decoder) return all;
    std::vector<float> piece(8192 * kIndexChannels);
    while (const std::size_t got = decoder->Read(piece.data(), 8192)) {
        all.insert(all.end(), piece.begin(),
                   piece.begin() + static_cast<std::ptrdiff_t>(got * kIndexChannels));
    }
    return all;
}

struct RunOutcome {
    std::vector<float> frames;
    bool atEnd = false;
    bool failed = false;
};

// A run's frames from first to the sound's end.
RunOutcome RunToTheEnd(platform::SoundIndex& index, std::int64_t first) {
    RunOutcome outcome;
    auto run = index.RunFrom(first, {});
    if (!run) return outcome;
    std::vector<float> piece(4096 * kIndexChannels);
    while (const std::size_t n = run->Read(piece.data(), 4096)) {
        outcome.frames.insert(outcome.frames.end(), piece.begin(),
                              piece.begin() + static_cast<std::ptrdiff_t>(n * kIndexChannels));
    }
    outcome.atEnd = run->AtEnd();
    outcome.failed = run->Failed();
    return outcome;
}

struct IndexCase {
    const char* name;
    SongFormat format;
    int rate;
    int channels;
    bool seekable = true;
    // A tone under noise that the encoder codes as noise (AAC): a run from
    // anywhere draws that noise afresh, so its frames are the same sound as
    // the whole decoding's, not the same samples.
    bool noisy = false;
};

class SoundIndexFormats : public ::testing::TestWithParam<IndexCase> {
  protected:
    testsupport::TempFolder folder;
};

TEST_P(SoundIndexFormats, RunsFromAnyFrameGiveTheWholeDecodingsFrames) {
    const IndexCase& c = GetParam();
    const fs::path path = folder / (std::string("song.") + testsupport::extensionFor(c.format));
    if (c.noisy) {
        testsupport::encodeNoisySong(path, c.format, kIndexSongSeconds);
    } else {
        testsupport::encodeSong(path, c.format, kIndexSongSeconds, c.channels, c.rate, 440);
    }
    const std::vector<float> whole = WholeDecoding(path);
    const auto total = static_cast<std::int64_t>(whole.size() / kIndexChannels);
    ASSERT_GT(total, 0);
    platform::SoundIndex index(path, kIndexChannels, kIndexRate);
    ASSERT_EQ(index.Seekable({}), c.seekable);
    if (!c.seekable) {
        EXPECT_FALSE(index.RunFrom(kIndexRate * 30, {})) << "read from its start only";
        return;
    }
    int otherDraws = 0;
    for (const std::int64_t first : {std::int64_t{0}, std::int64_t{1000}, std::int64_t{7 * 16384},
                                     std::int64_t{kIndexRate * 30 + 17}, total - 3000}) {
        SCOPED_TRACE(first);
        const RunOutcome run = RunToTheEnd(index, first);
        EXPECT_TRUE(run.atEnd);
        EXPECT_FALSE(run.failed);
        ASSERT_EQ(static_cast<std::int64_t>(run.frames.size() / kIndexChannels), total - first)
            << "the same last frame";
        const testsupport::JudgedDecodings judged =
            testsupport::JudgeDecodings(run.frames.data(), &whole[first * kIndexChannels],
                                        total - first, kIndexChannels, kIndexRate, c.noisy);
        if (c.noisy) {
            EXPECT_EQ(judged.different, 0);
            otherDraws += judged.otherDraws;
        } else {
            EXPECT_LE(judged.steps, platform::kSameSteps);
        }
    }
    if (c.noisy) {
        EXPECT_TRUE(index.DrawsNoise());
        EXPECT_GT(otherDraws, 0) << "the noise was drawn anew (else the song shows nothing)";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SoundIndexFormats,
    ::testing::Values(IndexCase{"mp3", SongFormat::Mp3, 44100, 2},
                      IndexCase{"mp3_48k_resampled", SongFormat::Mp3, 48000, 2},
                      IndexCase{"mp3_mono", SongFormat::Mp3, 44100, 1},
                      IndexCase{"m4a", SongFormat::M4a, 44100, 2},
                      IndexCase{"m4a_48k_resampled", SongFormat::M4a, 48000, 2},
                      IndexCase{"adts_aac", SongFormat::Aac, 44100, 2},
                      IndexCase{"fragmented_m4a", SongFormat::FragmentedMp4, 44100, 2},
                      IndexCase{"flac", SongFormat::Flac, 44100, 2},
                      IndexCase{"flac_96k_resampled", SongFormat::Flac, 96000, 2},
                      IndexCase{"wav", SongFormat::Wav, 44100, 2},
                      IndexCase{"wav_22k_mono", SongFormat::Wav, 22050, 1},
                      IndexCase{"vorbis", SongFormat::OggVorbis, 44100, 2},
                      IndexCase{"opus", SongFormat::Opus, 48000, 2},
                      IndexCase{"mp3_in_avi", SongFormat::AviMp3, 44100, 2},
                      IndexCase{"noisy_m4a", SongFormat::M4a, 44100, 1, true, true},
                      IndexCase{"noisy_fragmented_m4a", SongFormat::FragmentedMp4, 44100, 1, true,
                                true},
                      // Their packets' times do not place their frames where
                      // the decoding from the start has them.
                      IndexCase{"mp2", SongFormat::Mp2, 44100, 2, false},
                      IndexCase{"flac_in_matroska", SongFormat::Matroska, 44100, 2, false},
                      IndexCase{"opus_in_webm", SongFormat::OpusWebm, 48000, 2, false},
                      IndexCase{"screen_recording", SongFormat::ScreenRecording, 44100, 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Another draw of a song's coded noise is told from decodings that are not
// the same sound: misplaced, too short to judge, louder above, or of a codec
// that draws no noise.
TEST(SoundLikeness, AnotherDrawOfTheNoiseIsToldFromADifferentSound) {
    testsupport::TempFolder folder;
    const fs::path path = folder / "noisy.m4a";
    testsupport::encodeNoisySong(path, SongFormat::M4a, 20.0);
    const std::vector<float> whole = WholeDecoding(path);
    platform::SoundIndex index(path, kIndexChannels, kIndexRate);
    ASSERT_EQ(index.Seekable({}), true);
    constexpr std::int64_t kFirst = kIndexRate * 5;
    const RunOutcome run = RunToTheEnd(index, kFirst);
    const std::vector<std::int16_t> drawn = platform::StoredSamples(run.frames);
    const std::vector<std::int16_t> own = platform::StoredSamples(
        std::vector<float>(whole.begin() + kFirst * kIndexChannels, whole.end()));
    // A window where the run drew other noise than the whole decoding.
    constexpr std::int64_t kWindow = 4096;
    std::int64_t at = 0;
    auto compare = [](const std::int16_t* a, const std::int16_t* b, std::int64_t frames,
                      bool drawsNoise) {
        return platform::CompareDecodings(a, b, frames, kIndexChannels, kIndexRate, drawsNoise)
            .likeness;
    };
    while ((at + 2 * kWindow) * kIndexChannels < static_cast<std::int64_t>(own.size()) &&
           compare(&drawn[at * kIndexChannels], &own[at * kIndexChannels], kWindow, true) !=
               platform::Likeness::OtherDraw) {
        at += kWindow;
    }
    const std::int16_t* a = &own[at * kIndexChannels];
    const std::int16_t* b = &drawn[at * kIndexChannels];
    ASSERT_EQ(compare(a, b, kWindow, true), platform::Likeness::OtherDraw) << "no noise drawn";
    const std::size_t values = kWindow * kIndexChannels;
    std::vector<std::int16_t> rounded(a, a + values);
    for (std::size_t i = 0; i < values; ++i) {
        rounded[i] = static_cast<std::int16_t>(rounded[i] + (i % 3 == 0 ? 1 : 0));
    }
    // A low tone under a high one: the high one moved in phase is the same
    // sound as a draw is; 2 dB louder it is not.
    auto tones = [&](double highPhase, double highLevel) {
        std::vector<std::int16_t> v(values);
        for (std::size_t i = 0; i < values; ++i) {
            const double t = static_cast<double>(i / kIndexChannels) / kIndexRate;
            v[i] = static_cast<std::int16_t>(
                8000 * std::sin(2 * std::numbers::pi * 300 * t) +
                highLevel * std::sin(2 * std::numbers::pi * 8000 * t + highPhase));
        }
        return v;
    };
    const std::vector<std::int16_t> high = tones(0, 3000);
    const std::vector<std::int16_t> moved = tones(std::numbers::pi / 2, 3000);
    const std::vector<std::int16_t> louder = tones(0, 3000 * 1.26);
    struct Case {
        const char* name;
        const std::int16_t* other;
        std::int64_t frames;
        bool drawsNoise;
        platform::Likeness likeness;
    };
    const Case cases[] = {
        {"the same frames", a, kWindow, true, platform::Likeness::Same},
        {"rounded a step", rounded.data(), kWindow, false, platform::Likeness::Same},
        {"another draw", b, kWindow, true, platform::Likeness::OtherDraw},
        {"another draw, a codec without noise", b, kWindow, false, platform::Likeness::Different},
        {"too few frames to judge", b, platform::kFewestJudgedFrames / 2, true,
         platform::Likeness::Different},
        {"a frame late", b + kIndexChannels, kWindow, true, platform::Likeness::Different},
        {"a packet late", b + 1024 * kIndexChannels, kWindow, true, platform::Likeness::Different},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(compare(a, c.other, c.frames, c.drawsNoise), c.likeness);
    }
    EXPECT_EQ(compare(high.data(), moved.data(), kWindow, true), platform::Likeness::OtherDraw);
    EXPECT_EQ(compare(high.data(), louder.data(), kWindow, true), platform::Likeness::Different);
}

// A song joined from parts whose times leave a gap at each joint (the sound
// goes on): where a gap lies before the frames the check decodes, the song is
// read from its start only.
TEST(SoundIndex, ASongWhoseTimesLeaveAGapEarlyIsReadFromItsStartOnly) {
    testsupport::TempFolder folder;
    const fs::path part = folder / "part.m4a";
    const fs::path song = folder / "joined.m4a";
    testsupport::encodeSong(part, SongFormat::M4a, 2.0, 2, 44100, 440);
    testsupport::repeatSong(part, song, 10, nullptr, 5);
    platform::SoundIndex index(song, kIndexChannels, kIndexRate);
    EXPECT_EQ(index.Seekable({}), false);
    EXPECT_EQ(index.SeekableNow(), false);
}

// The index's reading ends at once when the song is put away, also while a
// run waits for its packets.
TEST(SoundIndex, StoppingEndsTheReadingAndTheRunsWaitingForIt) {
    testsupport::TempFolder folder;
    const fs::path path = folder / "song.mp3";
    testsupport::encodeSong(path, SongFormat::Mp3, 20.0, 2, 44100, 440);
    platform::SoundIndex index(path, kIndexChannels, kIndexRate);
    ASSERT_EQ(index.Seekable({}), true);
    auto run = index.RunFrom(kIndexRate * 15, {});
    ASSERT_TRUE(run);
    index.Stop();
    std::vector<float> piece(4096 * kIndexChannels);
    while (run->Read(piece.data(), 4096) > 0) {
    }
    EXPECT_TRUE(run->Failed());
}

}  // namespace
