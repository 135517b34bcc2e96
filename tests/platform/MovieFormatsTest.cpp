// Songs and movies of every common format open as movies with the right
// tracks, sound format and duration.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/media/AudioDecoder.h"
#include "platform/media/Movie.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ThreadReads.h"

namespace {

using platform::FolderItem;
using platform::Movie;
using testsupport::BytesReadByThisThread;
using testsupport::DecodedFrames;
using testsupport::SongFormat;

std::vector<std::string> TrackTypes(const Movie& movie) {
    std::vector<std::string> types;
    for (int i = 1; i <= movie.TrackCountMBS(); ++i) {
        auto track = movie.GetTrackIndexMBS(i);
        types.push_back(track ? track->MediaType() : "nil");
    }
    return types;
}

struct SongCase {
    const char* name;
    SongFormat format;
    int channels;
    int rate;
    double seconds;
    int codecFrame;  // samples in one frame of the codec
    // The file records the encoder's delay and padding: its sound is
    // exactly what was encoded.
    bool gapless = true;
    bool xingHeader = true;
    int bitsPerSample = 16;  // as made
    // As the description tells: the size made, for PCM and FLAC; the size of
    // the decoded samples (float) for lossy codecs.
    int sampleSize = 16;
};

void PrintTo(const SongCase& c, std::ostream* out) { *out << c.name; }

class SongFormats : public ::testing::TestWithParam<SongCase> {};

TEST_P(SongFormats, OpenWithOneSoundTrackOfTheRightFormatAndLength) {
    const SongCase& c = GetParam();
    testsupport::TempFolder folder;
    auto path = folder / (std::string("song.") + testsupport::extensionFor(c.format));
    testsupport::encodeSong(path, c.format, c.seconds, c.channels, c.rate, 440,
                            {.xingHeader = c.xingHeader, .bitsPerSample = c.bitsPerSample});

    std::string reason;
    auto movie = Movie::Open(FolderItem(path), 127, &reason);
    ASSERT_TRUE(movie) << reason;
    EXPECT_EQ(TrackTypes(*movie), std::vector<std::string>{"soun"});
    auto track = movie->GetTrackIndexMBS(1);
    EXPECT_EQ(movie->SoundTrack(), track);
    EXPECT_EQ(track->MediaSampleDescriptionCount(), 1);
    auto description = track->MediaSampleDescription(1);
    ASSERT_TRUE(description);
    EXPECT_EQ(description->ChannelCount, c.channels);
    EXPECT_EQ(description->SampleRate, c.rate);
    EXPECT_EQ(description->SampleSize, c.sampleSize);
    EXPECT_FALSE(track->MediaSampleDescription(2));

    // Exactly the decoded sound, and the length encoded where the file
    // records its encoder's delay and padding (elsewhere close to it).
    const double duration = movie->DurationMBS();
    EXPECT_EQ(duration, static_cast<double>(DecodedFrames(path)) / c.rate);
    if (c.gapless) {
        EXPECT_EQ(duration, static_cast<double>(std::llround(c.seconds * c.rate)) / c.rate);
    } else {
        EXPECT_NEAR(duration, c.seconds, 2.0 * c.codecFrame / c.rate);
    }
    EXPECT_EQ(movie->DurationMBS(), duration);
}

INSTANTIATE_TEST_SUITE_P(Songs, SongFormats,
                         ::testing::Values(SongCase{.name = "wav",
                                                    .format = SongFormat::Wav,
                                                    .channels = 2,
                                                    .rate = 44100,
                                                    .seconds = 1.5,
                                                    .codecFrame = 1},
                                           SongCase{.name = "aiff_mono",
                                                    .format = SongFormat::Aiff,
                                                    .channels = 1,
                                                    .rate = 22050,
                                                    .seconds = 1.25,
                                                    .codecFrame = 1},
                                           SongCase{.name = "wav_24_bit",
                                                    .format = SongFormat::Wav,
                                                    .channels = 2,
                                                    .rate = 96000,
                                                    .seconds = 1.0,
                                                    .codecFrame = 1,
                                                    .bitsPerSample = 24,
                                                    .sampleSize = 24},
                                           SongCase{.name = "flac",
                                                    .format = SongFormat::Flac,
                                                    .channels = 2,
                                                    .rate = 48000,
                                                    .seconds = 2.0,
                                                    .codecFrame = 4608},
                                           SongCase{.name = "flac_24_bit",
                                                    .format = SongFormat::Flac,
                                                    .channels = 2,
                                                    .rate = 48000,
                                                    .seconds = 2.0,
                                                    .codecFrame = 4608,
                                                    .bitsPerSample = 24,
                                                    .sampleSize = 24},
                                           SongCase{.name = "mp3",
                                                    .format = SongFormat::Mp3,
                                                    .channels = 2,
                                                    .rate = 44100,
                                                    .seconds = 3.0,
                                                    .codecFrame = 1152,
                                                    .sampleSize = 32},
                                           SongCase{.name = "mp3_no_xing_mono",
                                                    .format = SongFormat::Mp3,
                                                    .channels = 1,
                                                    .rate = 32000,
                                                    .seconds = 3.0,
                                                    .codecFrame = 1152,
                                                    .gapless = false,
                                                    .xingHeader = false,
                                                    .sampleSize = 32},
                                           SongCase{.name = "aac_adts",
                                                    .format = SongFormat::Aac,
                                                    .channels = 2,
                                                    .rate = 44100,
                                                    .seconds = 2.5,
                                                    .codecFrame = 1024,
                                                    .gapless = false,
                                                    .sampleSize = 32},
                                           SongCase{.name = "m4a_mono",
                                                    .format = SongFormat::M4a,
                                                    .channels = 1,
                                                    .rate = 44100,
                                                    .seconds = 2.0,
                                                    .codecFrame = 1024,
                                                    .sampleSize = 32},
                                           SongCase{.name = "ogg_vorbis",
                                                    .format = SongFormat::OggVorbis,
                                                    .channels = 2,
                                                    .rate = 44100,
                                                    .seconds = 2.0,
                                                    .codecFrame = 2048,
                                                    .sampleSize = 32},
                                           SongCase{.name = "opus",
                                                    .format = SongFormat::Opus,
                                                    .channels = 2,
                                                    .rate = 48000,
                                                    .seconds = 2.0,
                                                    .codecFrame = 960,
                                                    .sampleSize = 32}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MovieFiles, VideoTracksComeInStreamOrderBeforeOrAfterSound) {
    testsupport::TempFolder folder;
    struct {
        const char* name;
        testsupport::MovieContainer container;
    } cases[] = {{"clip.mkv", testsupport::MovieContainer::Matroska},
                 {"clip.mp4", testsupport::MovieContainer::Mp4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = folder / c.name;
        testsupport::encodeMovie(path, c.container, 2.0, true, 1, 48000);
        std::string reason;
        auto movie = Movie::Open(FolderItem(path), 127, &reason);
        ASSERT_TRUE(movie) << reason;
        EXPECT_EQ(TrackTypes(*movie), (std::vector<std::string>{"vide", "soun"}));
        EXPECT_EQ(movie->SoundTrack(), movie->GetTrackIndexMBS(2));
        EXPECT_FALSE(movie->GetTrackIndexMBS(1)->MediaSampleDescription(1));
        auto description = movie->GetTrackIndexMBS(2)->MediaSampleDescription(1);
        ASSERT_TRUE(description);
        EXPECT_EQ(description->ChannelCount, 1);
        EXPECT_EQ(description->SampleRate, 48000);
        EXPECT_NEAR(movie->DurationMBS(), 2.0, 2 * 1024.0 / 48000);
        EXPECT_FALSE(movie->GetTrackIndexMBS(0));
        EXPECT_FALSE(movie->GetTrackIndexMBS(3));
    }
}

TEST(MovieFiles, CoverArtIsNoVideoTrack) {
    testsupport::TempFolder folder;
    for (SongFormat format : {SongFormat::Mp3, SongFormat::M4a}) {
        auto path = folder / (std::string("covered.") + testsupport::extensionFor(format));
        SCOPED_TRACE(path.filename().string());
        testsupport::encodeSong(path, format, 1.0, 2, 44100, 440, {.coverArt = true});
        std::string reason;
        auto movie = Movie::Open(FolderItem(path), 127, &reason);
        ASSERT_TRUE(movie) << reason;
        EXPECT_EQ(TrackTypes(*movie), std::vector<std::string>{"soun"});
        auto span = movie->SoundRawDataMBS(0, 10, 2, 16, 44100);
        ASSERT_TRUE(span);
        EXPECT_GT(span->size(), 40000u * 2);
    }
}

// An MP4's and an AVI's index grow with the song (for an hour here, 675 KB
// of an MP4's packet sizes alone, 2.6 MB of an AVI's indexes, 1.4 MB of a
// fragmented MP4's fragment index, or 1800 fragments of 2 s, between whose
// packets FFmpeg reads the whole file): the opener reads a few kilobytes of the
// file, however long the song, and the readers of the sound, which open the
// file whole on their own threads, still reach its end. A fragmented MP4's
// movie header tells no length: the opener estimates it from the bit rate.
TEST(MovieFiles, IndexedContainersOpenFromTheirHeaderWhateverTheSongsLength) {
    testsupport::TempFolder folder;
    const struct {
        SongFormat second;
        const char* hour;
        const char* muxerOptions = nullptr;
        double estimateWithin = 0.05;  // seconds
    } cases[] = {
        {SongFormat::M4a, "hour.m4a"},
        {SongFormat::Mp3, "hour.avi"},
        {SongFormat::M4a, "hour-fragmented.m4a", testsupport::kFragmentedMp4Options, 36},
        {SongFormat::M4a, "hour-in-fragments.m4a", testsupport::kShortFragmentsMp4Options, 36}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hour);
        const auto second = folder / (std::string("second.") + testsupport::extensionFor(c.second));
        testsupport::encodeSong(second, c.second, 1.0, 1, 48000, 440, {.bitRate = 16000});
        const auto hour = folder / c.hour;
        testsupport::repeatSong(second, hour, 3600, c.muxerOptions);

        std::string reason;
        const std::uint64_t before = BytesReadByThisThread();
        auto movie = Movie::Open(FolderItem(hour), 127, &reason);
        ASSERT_TRUE(movie) << reason;
        movie->KnownDurationMBS();  // starts the measurement on its worker
        EXPECT_LE(BytesReadByThisThread() - before, 64 * 1024);

        auto description = movie->SoundTrack()->MediaSampleDescription(1);
        ASSERT_TRUE(description);
        EXPECT_EQ(description->ChannelCount, 1);
        EXPECT_EQ(description->SampleRate, 48000);
        EXPECT_EQ(description->SampleSize, 32);
        const double estimate = movie->EstimatedDurationMBS();
        const double length = movie->DurationMBS();
        EXPECT_GT(length, 3600);
        EXPECT_NEAR(estimate, length, c.estimateWithin);

        auto decoder = movie->OpenDecoder(0, 0, &reason);
        ASSERT_TRUE(decoder) << reason;
        ASSERT_TRUE(decoder->Seek(length - 1.0));
        std::vector<float> block(4096);
        std::size_t frames = 0;
        while (std::size_t got = decoder->Read(block.data(), 4096)) frames += got;
        EXPECT_NEAR(static_cast<double>(frames), 48000, 1152);
        auto span = movie->SoundRawDataMBS(length - 0.5, 0.25, 1, 16, 48000);
        ASSERT_TRUE(span);
        EXPECT_EQ(span->size(), 12000u);
    }
}

// An MP4's description of MPEG audio always claims two channels; the
// sound's own frames tell how many it has.
TEST(MovieFiles, MpegAudioInAnMp4HasTheChannelsItsFramesTell) {
    testsupport::TempFolder folder;
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        const auto mp3 = folder / ("sound" + std::to_string(channels) + ".mp3");
        testsupport::encodeSong(mp3, SongFormat::Mp3, 1.0, channels, 44100, 440);
        const auto mp4 = folder / ("sound" + std::to_string(channels) + ".mp4");
        testsupport::repeatSong(mp3, mp4, 1);
        std::string reason;
        auto movie = Movie::Open(FolderItem(mp4), 127, &reason);
        ASSERT_TRUE(movie) << reason;
        auto description = movie->SoundTrack()->MediaSampleDescription(1);
        ASSERT_TRUE(description);
        EXPECT_EQ(description->ChannelCount, channels);
        EXPECT_EQ(description->SampleRate, 44100);
    }
}

TEST(MovieFiles, NameExtensionIsTheSuffixWithoutItsDot) {
    EXPECT_EQ(platform::NameExtensionMBS(FolderItem("/music/Song.MP3")), "MP3");
    EXPECT_EQ(platform::NameExtensionMBS(FolderItem("/music/a.b/song.m4a")), "m4a");
    EXPECT_EQ(platform::NameExtensionMBS(FolderItem("/music/song")), "");
}

}  // namespace
