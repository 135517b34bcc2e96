// The streaming float decoder: exact samples, conversion of channels and
// rate, seeking, and a clean end.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/media/AudioDecoder.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TempFolder.h"

namespace {

using platform::AudioDecoder;
using testsupport::SongFormat;

// Reads to the end in blocks of 1000 frames: Read takes and returns a count of frames, and the
// samples are interleaved, so each call adds got × channels floats, and a return of 0 ends the
// loop.
std::vector<float> ReadAll(AudioDecoder& decoder) {
    std::vector<float> all;
    std::vector<float> block(1000 * static_cast<std::size_t>(decoder.channels()));
    while (std::size_t got = decoder.Read(block.data(), 1000)) {
        all.insert(all.end(), block.begin(),
                   block.begin() + static_cast<std::ptrdiff_t>(got) * decoder.channels());
    }
    return all;
}

// Root mean square of all the samples; an empty vector gives 0 rather than a division by zero.
double Rms(const std::vector<float>& samples) {
    double sum = 0;
    for (float s : samples) sum += static_cast<double>(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

TEST(AudioDecoder, GivesTheSongsOwnSamplesAsFloats) {
    testsupport::TempFolder folder;
    auto path = folder / "tone.wav";
    auto tone = testsupport::makeTone(1.0, 2, 44100, 440);
    testsupport::writeWav(path, tone, 2, 44100);
    std::string reason;
    auto decoder = AudioDecoder::Open(path, 0, 0, &reason);
    ASSERT_TRUE(decoder) << reason;
    EXPECT_EQ(decoder->channels(), 2);
    EXPECT_EQ(decoder->sampleRate(), 44100);
    // 44100 frames at 44100 Hz make exactly one second.
    EXPECT_DOUBLE_EQ(decoder->durationEstimate(), 1.0);
    auto all = ReadAll(*decoder);
    ASSERT_EQ(all.size(), tone.size());
    for (std::size_t i = 0; i < tone.size(); ++i) {
        // Each 16-bit sample is divided by 32768, so -32768 becomes -1.0 and 32767 just under 1.0.
        ASSERT_FLOAT_EQ(all[i], static_cast<float>(tone[i]) / 32768.0f) << i;
    }
    // Past the end every read gives nothing, the second as well as the first.
    float scratch[8];
    EXPECT_EQ(decoder->Read(scratch, 4), 0u);
    EXPECT_EQ(decoder->Read(scratch, 4), 0u);
}

TEST(AudioDecoder, ConvertsChannelsAndRateKeepingTheLevel) {
    testsupport::TempFolder folder;
    auto stereo = folder / "stereo.wav";
    auto mono = folder / "mono.wav";
    testsupport::writeWav(stereo, testsupport::makeTone(2.0, 2, 44100, 440), 2, 44100);
    testsupport::writeWav(mono, testsupport::makeTone(2.0, 1, 44100, 440), 1, 44100);
    struct {
        std::filesystem::path path;
        int channels, rate;
    } cases[] = {{stereo, 1, 48000}, {stereo, 2, 22050}, {mono, 2, 44100}, {mono, 6, 96000}};
    // The level a sine of peak 0.5 has, about 0.354.
    const double toneRms = 0.5 / std::sqrt(2.0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.filename().string() + " to " + std::to_string(c.channels) + " @ " +
                     std::to_string(c.rate));
        auto decoder = AudioDecoder::Open(c.path, c.channels, c.rate);
        ASSERT_TRUE(decoder);
        EXPECT_EQ(decoder->channels(), c.channels);
        EXPECT_EQ(decoder->sampleRate(), c.rate);
        auto all = ReadAll(*decoder);
        // Floats divided by channels is frames: two seconds at the new rate, e.g. 96000 frames at
        // 48000 Hz, give or take two frames at the edges of resampling.
        EXPECT_NEAR(static_cast<double>(all.size()) / c.channels, 2.0 * c.rate, 2);
        // Only the one- and two-channel cases have their level checked.
        if (c.channels <= 2) {
            EXPECT_NEAR(Rms(all), toneRms, 0.01);
        }
    }
    // A mono song spread over two channels is the same on both, at its own level.
    auto decoder = AudioDecoder::Open(mono, 2, 44100);
    auto all = ReadAll(*decoder);
    auto tone = testsupport::makeTone(2.0, 1, 44100, 440);
    ASSERT_EQ(all.size(), tone.size() * 2);
    // Every 97th frame is checked, a spread over the whole tone.
    for (std::size_t i = 0; i < tone.size(); i += 97) {
        ASSERT_FLOAT_EQ(all[2 * i], static_cast<float>(tone[i]) / 32768.0f);
        ASSERT_FLOAT_EQ(all[2 * i + 1], all[2 * i]);
    }
}

TEST(AudioDecoder, SeeksToAPositionAndBackToTheStart) {
    testsupport::TempFolder folder;
    auto path = folder / "tone.wav";
    auto tone = testsupport::makeTone(2.0, 2, 44100, 440);
    testsupport::writeWav(path, tone, 2, 44100);
    auto decoder = AudioDecoder::Open(path, 0, 0);
    ASSERT_TRUE(decoder);
    // Room for 100 frames of two channels.
    std::vector<float> block(2 * 100);
    for (double seconds : {0.5, 1.75, 0.0, 1.0}) {
        SCOPED_TRACE(seconds);
        ASSERT_TRUE(decoder->Seek(seconds));
        ASSERT_EQ(decoder->Read(block.data(), 100), 100u);
        // Index of the first float expected: 1.75 s gives frame 77175, float 154350.
        auto first = static_cast<std::size_t>(std::llround(seconds * 44100)) * 2;
        for (std::size_t i = 0; i < block.size(); ++i) {
            ASSERT_FLOAT_EQ(block[i], static_cast<float>(tone[first + i]) / 32768.0f) << i;
        }
    }
    // A seek past the end of the two-second song succeeds, and reading then gives nothing.
    ASSERT_TRUE(decoder->Seek(10));
    EXPECT_EQ(decoder->Read(block.data(), 100), 0u);
}

TEST(AudioDecoder, SeekingACompressedSongLandsWhereAsked) {
    testsupport::TempFolder folder;
    for (SongFormat format : {SongFormat::Mp3, SongFormat::M4a, SongFormat::OggVorbis}) {
        auto path = folder / (std::string("song.") + testsupport::extensionFor(format));
        SCOPED_TRACE(path.filename().string());
        testsupport::encodeSong(path, format, 8, 2, 44100, 440);
        auto decoder = AudioDecoder::Open(path, 2, 44100);
        ASSERT_TRUE(decoder);
        // Seconds read: floats over two channels over 44100 Hz.
        double whole = static_cast<double>(ReadAll(*decoder).size()) / 2 / 44100;
        ASSERT_TRUE(decoder->Seek(5.0));
        double rest = static_cast<double>(ReadAll(*decoder).size()) / 2 / 44100;
        // The rest after a seek to 5 s matches the whole less 5 s within 2048 frames, about 46 ms.
        EXPECT_NEAR(rest, whole - 5.0, 2048.0 / 44100);
    }
}

// An MP4 copied 2 s later (`ffmpeg -itsoffset 2 -c copy`) opens with
// silence: a seek into it gives the very frames a read from the start gives
// there, on into the sound.
TEST(AudioDecoder, SeekingIntoTheSilenceAnMp4OpensWithGivesTheFramesOfARead) {
    testsupport::TempFolder folder;
    const auto song = folder / "song.m4a";
    testsupport::encodeSong(song, SongFormat::M4a, 3, 1, 44100, 440);
    const auto later = folder / "later.m4a";
    testsupport::copySong(song, later, {.offsetSeconds = 2});
    auto decoder = AudioDecoder::Open(later, 0, 0);
    ASSERT_TRUE(decoder);
    const std::vector<float> whole = ReadAll(*decoder);
    // Three seconds of tone after two of silence: more than 4.9 s in all.
    ASSERT_GT(whole.size(), 49u * 44100 / 10);
    // Up to 1.9 s every sample is exactly zero, and from 2.1 s on the tone is there; the 0.1 s on
    // each side of 2 s is left unchecked.
    EXPECT_EQ(Rms({whole.begin(), whole.begin() + 44100 * 19 / 10}), 0.0) << "silence first";
    EXPECT_GT(Rms({whole.begin() + 44100 * 21 / 10, whole.end()}), 0.3) << "then the tone";
    for (double seconds : {1.0, 0.5}) {
        SCOPED_TRACE(seconds);
        ASSERT_TRUE(decoder->Seek(seconds));
        const auto first = static_cast<std::size_t>(std::llround(seconds * 44100));
        // The song is mono, so this many floats is this many frames: two seconds read from the
        // seek, through the silence on into the tone.
        std::vector<float> block(2 * 44100);
        ASSERT_EQ(decoder->Read(block.data(), block.size()), block.size());
        for (std::size_t i = 0; i < block.size(); ++i) {
            // Exact equality, not near: the frames after a seek are those a read from the start
            // gave.
            ASSERT_EQ(block[i], whole[first + i]) << i;
        }
    }
}

}  // namespace
