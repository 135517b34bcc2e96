// Songs and movies of every common format open as movies with the right
// tracks, sound format and duration.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// Gives the media type of every track, asking for indices 1 through TrackCountMBS inclusive
// because tracks are numbered from 1. A null track is recorded as "nil" rather than dereferenced,
// so a gap in the numbering shows up as a mismatch in the comparison instead of a crash. For a
// clip with video and then sound, the result is {"vide", "soun"}.
std::vector<std::string> TrackTypes(const Movie& movie) {
    std::vector<std::string> types;
    for (int i = 1; i <= movie.TrackCountMBS(); ++i) {
        auto track = movie.GetTrackIndexMBS(i);
        types.push_back(track ? track->MediaType() : "nil");
    }
    return types;
}

// One parameter set: the first five fields shape the encoded file and what its sample description
// must report, and the last four hold per-case exceptions. Each case leaves unset whichever of
// those exceptions it does not need, so they keep their defaults.
struct SongCase {
    const char* name;
    SongFormat format;
    int channels;
    int rate;
    double seconds;
    // Used only for the tolerance of cases that are not gapless: two frames at the rate. For
    // mp3_no_xing_mono that is 2 * 1152 / 32000 = 0.072 s. PCM formats give 1 because every sample
    // stands alone.
    int codecFrame;  // samples in one frame of the codec
    // The file records the encoder's delay and padding: its sound is
    // exactly what was encoded.
    bool gapless = true;
    // Handed to the encoder as its xingHeader option. Only the mp3_no_xing_mono case turns it off,
    // and that case also clears gapless, since its length is then checked only approximately.
    bool xingHeader = true;
    int bitsPerSample = 16;  // as made
    // As the description tells: the size made, for PCM and FLAC; the size of
    // the decoded samples (float) for lossy codecs.
    int sampleSize = 16;
};

// Lets GoogleTest print a failing parameter by its name instead of dumping the struct's raw bytes.
void PrintTo(const SongCase& c, std::ostream* out) { *out << c.name; }

class SongFormats : public ::testing::TestWithParam<SongCase> {};

TEST_P(SongFormats, OpenWithOneSoundTrackOfTheRightFormatAndLength) {
    const SongCase& c = GetParam();
    testsupport::TempFolder folder;
    // The file's extension comes from the format, so the opener sees the suffix each format
    // normally has.
    auto path = folder / (std::string("song.") + testsupport::extensionFor(c.format));
    testsupport::encodeSong(path, c.format, c.seconds, c.channels, c.rate, 440,
                            {.xingHeader = c.xingHeader, .bitsPerSample = c.bitsPerSample});

    std::string reason;
    // The reason string is filled by the opener and streamed into the assertion message, so a
    // failed open explains itself.
    auto movie = Movie::Open(FolderItem(path), 127, &reason);
    ASSERT_TRUE(movie) << reason;
    EXPECT_EQ(TrackTypes(*movie), std::vector<std::string>{"soun"});
    auto track = movie->GetTrackIndexMBS(1);
    // The movie's sound track must be the very track found at index 1, not merely a track of the
    // same type.
    EXPECT_EQ(movie->SoundTrack(), track);
    EXPECT_EQ(track->MediaSampleDescriptionCount(), 1);
    auto description = track->MediaSampleDescription(1);
    ASSERT_TRUE(description);
    EXPECT_EQ(description->ChannelCount, c.channels);
    EXPECT_EQ(description->SampleRate, c.rate);
    EXPECT_EQ(description->SampleSize, c.sampleSize);
    // A track holds exactly one description, so asking for the second returns nothing.
    EXPECT_FALSE(track->MediaSampleDescription(2));

    // Exactly the decoded sound, and the length encoded where the file
    // records its encoder's delay and padding (elsewhere close to it).
    const double duration = movie->DurationMBS();
    // An exact comparison works because both sides divide a whole frame count by the same rate.
    // For wav, 1.5 s at 44100 Hz decodes to 66150 frames, which gives 66150 / 44100 = 1.5.
    EXPECT_EQ(duration, static_cast<double>(DecodedFrames(path)) / c.rate);
    if (c.gapless) {
        // Gapless files must match the encoded length rounded to whole frames. For flac, 2.0 *
        // 48000 = 96000 frames, which gives exactly 2.0 s.
        EXPECT_EQ(duration, static_cast<double>(std::llround(c.seconds * c.rate)) / c.rate);
    } else {
        // For aac_adts the allowance is 2 * 1024 / 44100, which is about 0.046 s, for the
        // encoder's delay and padding.
        EXPECT_NEAR(duration, c.seconds, 2.0 * c.codecFrame / c.rate);
    }
    // A second call must give the same value, so the duration cannot drift once it has been read.
    EXPECT_EQ(movie->DurationMBS(), duration);
}

// The lambda names each instance after its case, so failures read like Songs/SongFormats.….mp3.
// Every lossy case sets sampleSize 32 because it decodes to float.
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
        // The checks below expect this clip's sound to have one channel at 48000 Hz.
        testsupport::encodeMovie(path, c.container, 2.0, true, 1, 48000);
        std::string reason;
        auto movie = Movie::Open(FolderItem(path), 127, &reason);
        ASSERT_TRUE(movie) << reason;
        // The extra parentheses keep the comma inside the braced initializer from splitting the
        // macro's arguments.
        EXPECT_EQ(TrackTypes(*movie), (std::vector<std::string>{"vide", "soun"}));
        EXPECT_EQ(movie->SoundTrack(), movie->GetTrackIndexMBS(2));
        // A video track has no sound description.
        EXPECT_FALSE(movie->GetTrackIndexMBS(1)->MediaSampleDescription(1));
        auto description = movie->GetTrackIndexMBS(2)->MediaSampleDescription(1);
        ASSERT_TRUE(description);
        EXPECT_EQ(description->ChannelCount, 1);
        EXPECT_EQ(description->SampleRate, 48000);
        // The allowance is two 1024-sample frames at 48000 Hz, about 0.043 s.
        EXPECT_NEAR(movie->DurationMBS(), 2.0, 2 * 1024.0 / 48000);
        // Indices start at 1 and end at the track count, so index 0 and index 3 both give nothing.
        EXPECT_FALSE(movie->GetTrackIndexMBS(0));
        EXPECT_FALSE(movie->GetTrackIndexMBS(3));
    }
}

TEST(MovieFiles, CoverArtIsNoVideoTrack) {
    testsupport::TempFolder folder;
    for (SongFormat format : {SongFormat::Mp3, SongFormat::M4a}) {
        auto path = folder / (std::string("covered.") + testsupport::extensionFor(format));
        SCOPED_TRACE(path.filename().string());
        // The cover art option embeds a picture that a demuxer could otherwise report as a video
        // stream.
        testsupport::encodeSong(path, format, 1.0, 2, 44100, 440, {.coverArt = true});
        std::string reason;
        auto movie = Movie::Open(FolderItem(path), 127, &reason);
        ASSERT_TRUE(movie) << reason;
        EXPECT_EQ(TrackTypes(*movie), std::vector<std::string>{"soun"});
        // This asks for 10 s of stereo 16-bit sound at 44100 Hz from a 1 s song, so it returns no
        // more than the song holds. The size counts values (frames times channels), so more than
        // 80000 means more than 40000 stereo frames, which is over 0.9 s of the second.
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
    // Each case makes one second in the format named by second, then copies it 3600 times into the
    // container that the hour file's suffix selects.
    const struct {
        SongFormat second;
        const char* hour;
        const char* muxerOptions = nullptr;
        // The most that the estimated length may differ from the measured length.
        double estimateWithin = 0.05;  // seconds
    } cases[] = {
        {SongFormat::M4a, "hour.m4a"},
        {SongFormat::Mp3, "hour.avi"},
        {SongFormat::M4a, "hour-fragmented.m4a", testsupport::kFragmentedMp4Options, 0.05},
        {SongFormat::M4a, "hour-in-fragments.m4a", testsupport::kShortFragmentsMp4Options, 0.05}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hour);
        const auto second = folder / (std::string("second.") + testsupport::extensionFor(c.second));
        // The low bit rate keeps the hour file small while still giving it an hour-long index.
        testsupport::encodeSong(second, c.second, 1.0, 1, 48000, 440, {.bitRate = 16000});
        const auto hour = folder / c.hour;
        testsupport::repeatSong(second, hour, 3600, c.muxerOptions);

        std::string reason;
        // Only reads made on this thread are counted, so the sound readers working on their own
        // threads do not count against the limit.
        const std::uint64_t before = BytesReadByThisThread();
        auto movie = Movie::Open(FolderItem(hour), 127, &reason);
        ASSERT_TRUE(movie) << reason;
        // Called before the check, so whatever it reads on this thread is counted too.
        movie->KnownDurationMBS();  // starts the measurement on its worker
        // 64 KiB, far below the hundreds of kilobytes to megabytes that the indexes occupy.
        EXPECT_LE(BytesReadByThisThread() - before, 64 * 1024);

        auto description = movie->SoundTrack()->MediaSampleDescription(1);
        ASSERT_TRUE(description);
        EXPECT_EQ(description->ChannelCount, 1);
        EXPECT_EQ(description->SampleRate, 48000);
        // The decoded float size, as in the lossy song cases.
        EXPECT_EQ(description->SampleSize, 32);
        const double estimate = movie->EstimatedDurationMBS();
        const double length = movie->DurationMBS();
        EXPECT_GT(length, 3600);
        // With the default allowance this is within 0.05 s, even for the fragmented files whose
        // header tells no length.
        EXPECT_NEAR(estimate, length, c.estimateWithin);

        auto decoder = movie->OpenDecoder(0, 0, &reason);
        ASSERT_TRUE(decoder) << reason;
        // Seeking one second before the measured end proves that the decoder reaches the far end
        // of the file.
        ASSERT_TRUE(decoder->Seek(length - 1.0));
        std::vector<float> block(4096);
        std::size_t frames = 0;
        while (std::size_t got = decoder->Read(block.data(), 4096)) frames += got;
        // About one second of frames at 48000 Hz, give or take 1152 frames.
        EXPECT_NEAR(static_cast<double>(frames), 48000, 1152);
        // A quarter second of mono at 48000 Hz is 0.25 * 48000 * 1 = 12000 values.
        auto span = movie->SoundRawDataMBS(length - 0.5, 0.25, 1, 16, 48000);
        ASSERT_TRUE(span);
        EXPECT_EQ(span->size(), 12000u);
    }
}

// The bytes of a file, and big-endian numbers in them.
std::vector<unsigned char> FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
    // Truncates any earlier content, so each damaged copy replaces the last one completely.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Reads length bytes big-endian from at, with the first byte most significant. For the bytes 01 02
// at 0 with length 2, the result is 0x0102 = 258. Reading through at() throws std::out_of_range
// past the end, so a bad offset ends the test instead of reading stray memory.
std::uint64_t NumberAt(const std::vector<unsigned char>& bytes, std::size_t at, int length) {
    std::uint64_t value = 0;
    for (int i = 0; i < length; ++i)
        value = (value << 8) | bytes.at(at + static_cast<std::size_t>(i));
    return value;
}

// The inverse of NumberAt: it writes the lowest byte last and shifts value right by one byte for
// each position. Bits beyond length bytes are dropped, so 0x1234 written with length 1 leaves
// 0x34.
void SetNumberAt(std::vector<unsigned char>& bytes, std::size_t at, int length,
                 std::uint64_t value) {
    for (int i = length - 1; i >= 0; --i, value >>= 8) {
        bytes.at(at + static_cast<std::size_t>(i)) = static_cast<unsigned char>(value & 0xFF);
    }
}

// Where the parts of the index of a fragmented MP4's fragments lie, as
// FFmpeg writes it: the index ("mfra") holding one track's table ("tfra")
// and the closing box ("mfro"); the last entry's time and place (of the
// width version 1 gives), and the decode time of the fragment it points at
// (of its own width).
struct FragmentIndex {
    // Offset of the closing box. The other offsets point at field values, not box starts.
    std::size_t closing = 0;
    std::size_t table = 0;
    std::size_t lastTime = 0;
    std::size_t lastPlace = 0;
    // Byte width of the time and place in each table entry: 8 for version 1, otherwise 4.
    int width = 4;
    std::size_t fragmentTime = 0;
    int fragmentTimeWidth = 4;
};

FragmentIndex FindFragmentIndex(const std::vector<unsigned char>& bytes) {
    FragmentIndex index;
    // The closing box is the file's last 16 bytes: its size, its type, its version and flags, and
    // the size of the whole index. So its type is at +4 and the index size is at +12.
    index.closing = bytes.size() - 16;
    // NumberAt over the four letters gives the big-endian number that the box type should hold.
    EXPECT_EQ(NumberAt(bytes, index.closing + 4, 4), NumberAt({'m', 'f', 'r', 'o'}, 0, 4));
    // The index ends the file, so it starts at the file size minus its recorded size. The table is
    // taken to be its first child, just past its 8-byte header.
    const std::size_t start = bytes.size() - NumberAt(bytes, index.closing + 12, 4);
    index.table = start + 8;
    EXPECT_EQ(NumberAt(bytes, index.table + 4, 4), NumberAt({'t', 'f', 'r', 'a'}, 0, 4));
    index.width = bytes.at(index.table + 8) == 1 ? 8 : 4;
    // At +16, after the header, version and flags, and the track number, this field packs the byte
    // lengths minus one of each entry's three number fields in its low six bits.
    const std::uint64_t sizes = NumberAt(bytes, index.table + 16, 4);
    // An entry holds a time and a place of the table's width plus three fields of 1 to 4 bytes.
    // With version 1 and all lengths one byte, that is 8 + 8 + 0 + 0 + 0 + 3 = 19 bytes.
    const std::size_t entryBytes =
        2 * index.width + ((sizes >> 4) & 3) + ((sizes >> 2) & 3) + (sizes & 3) + 3;
    const std::size_t count = NumberAt(bytes, index.table + 20, 4);
    // Entries begin at +24, right after the entry count, so the last entry starts count − 1
    // entries later.
    index.lastTime = index.table + 24 + (count - 1) * entryBytes;
    index.lastPlace = index.lastTime + index.width;
    // The last entry's place is the file offset of that fragment's header box.
    const auto fragment = static_cast<std::size_t>(NumberAt(bytes, index.lastPlace, index.width));
    // The fragment's decode time box, after its header's.
    const std::size_t moofEnd = fragment + NumberAt(bytes, fragment, 4);
    // Scans the header box one byte at a time for the decode time box's type, stopping while 8
    // bytes still fit before its end.
    for (std::size_t at = fragment + 8; at + 8 <= moofEnd; ++at) {
        if (NumberAt(bytes, at, 4) == NumberAt({'t', 'f', 'd', 't'}, 0, 4)) {
            // The version byte follows the type: version 1 means an 8-byte time, which starts
            // after the version and flags.
            index.fragmentTimeWidth = bytes.at(at + 4) == 1 ? 8 : 4;
            index.fragmentTime = at + 8;
            // The index's last time must equal the fragment's own decode time, or the offsets
            // found here are not trusted.
            EXPECT_EQ(NumberAt(bytes, index.fragmentTime, index.fragmentTimeWidth),
                      NumberAt(bytes, index.lastTime, index.width));
            break;
        }
    }
    // An offset of 0 means no decode time box was found in the fragment.
    EXPECT_NE(index.fragmentTime, 0u);
    return index;
}

// A fragmented MP4 closed by the index of its fragments is estimated from
// there as long as it is, even though its first fragment, quiet, holds far
// fewer bytes a second than the rest. An index that is missing, or that
// does not hold together with the file, leaves the estimate at the bytes'
// rate.
TEST(MovieFiles, AFragmentedMp4IsEstimatedFromTheIndexOfItsFragments) {
    testsupport::TempFolder folder;
    constexpr int kRate = 44100;
    constexpr double kPacketSeconds = 1024.0 / kRate;
    // Twenty seconds whose first six stay zero (silence) before a 440 Hz tone. The silence gives
    // the first fragment far fewer bytes per second than the rest.
    std::vector<std::int16_t> samples(static_cast<std::size_t>(20 * kRate));
    for (std::size_t i = 6 * kRate; i < samples.size(); ++i) {
        samples[i] = static_cast<std::int16_t>(12000 * std::sin(2 * M_PI * 440.0 * i / kRate));
    }
    const auto source = folder / "quiet-start.m4a";
    testsupport::encodeSamples(source, SongFormat::M4a, samples, kRate);
    const auto intact = folder / "fragments.m4a";
    // Three copies make about 60 s, cut into short fragments that are closed by an index.
    testsupport::repeatSong(source, intact, 3, testsupport::kShortFragmentsMp4Options);
    const std::vector<unsigned char> bytes = FileBytes(intact);
    const FragmentIndex index = FindFragmentIndex(bytes);
    // Stops here if FindFragmentIndex reported a mismatch, since every damage below writes at the
    // offsets it found.
    ASSERT_FALSE(HasFailure());

    using Damage = void (*)(std::vector<unsigned char>&, const FragmentIndex&);
    const struct {
        const char* name;
        Damage damage;
    } damaged[] = {
        {"no index",
         [](auto& b, const FragmentIndex& i) { SetNumberAt(b, i.closing + 4, 4, 0x66726565); }},
        {"index larger than the file",
         [](auto& b, const FragmentIndex& i) { SetNumberAt(b, i.closing + 12, 4, b.size() + 64); }},
        {"index size pointing inside it",
         [](auto& b, const FragmentIndex& i) { SetNumberAt(b, i.closing + 12, 4, 64); }},
        {"more entries than the table holds",
         [](auto& b, const FragmentIndex& i) { SetNumberAt(b, i.table + 20, 4, 0xFFFFFFFF); }},
        {"another track's table",
         [](auto& b, const FragmentIndex& i) { SetNumberAt(b, i.table + 12, 4, 7); }},
        {"last fragment's time unlike its own",
         [](auto& b, const FragmentIndex& i) {
             // Moves the last entry's time one second's worth of units later, so it no longer
             // matches the fragment's decode time.
             SetNumberAt(b, i.lastTime, i.width, NumberAt(b, i.lastTime, i.width) + 44100);
         }},
        // Held by the fragment too: more time than its bytes could hold.
        {"last fragment's time far too large",
         [](auto& b, const FragmentIndex& i) {
             // Both times are set alike so they agree, yet they claim more time than the file's
             // bytes could hold.
             SetNumberAt(b, i.lastTime, i.width, 0x7FFFFFFF);
             SetNumberAt(b, i.fragmentTime, i.fragmentTimeWidth, 0x7FFFFFFF);
         }},
        {"last fragment's place not a fragment",
         [](auto& b, const FragmentIndex& i) {
             // Eight bytes on from a fragment's start, the place no longer names a fragment.
             SetNumberAt(b, i.lastPlace, i.width, NumberAt(b, i.lastPlace, i.width) + 8);
         }},
        {"last fragment's place past the file",
         [](auto& b, const FragmentIndex& i) {
             SetNumberAt(b, i.lastPlace, i.width, b.size() + 1000);
         }},
    };

    std::string reason;
    auto movie = Movie::Open(FolderItem(intact), 127, &reason);
    ASSERT_TRUE(movie) << reason;
    const double length = movie->DurationMBS();
    // Three 20 s copies, each of which brings its own coding delay.
    EXPECT_NEAR(length, 60, 0.5);  // with each copy's coding delay
    // The intact index must give the length to within one packet, 1024 / 44100, which is about
    // 0.023 s.
    EXPECT_NEAR(movie->EstimatedDurationMBS(), length, kPacketSeconds);

    // The first damaged case records the fallback estimate; every later case must give that same
    // value.
    double byRate = -1;
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> copy = bytes;
        c.damage(copy, index);
        const auto path = folder / "damaged.m4a";
        WriteFileBytes(path, copy);
        auto opened = Movie::Open(FolderItem(path), 127, &reason);
        ASSERT_TRUE(opened) << reason;
        const double estimate = opened->EstimatedDurationMBS();
        if (byRate < 0) {
            // The quiet first fragment's rate makes far too much of it.
            byRate = estimate;
            // The silent first fragment's low byte rate makes the whole file look longer than it
            // is.
            EXPECT_GT(byRate, length + 10);
        }
        // Equal within a few ULPs, so every kind of damage must fall back to the same bytes' rate.
        EXPECT_DOUBLE_EQ(estimate, byRate);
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
        // Copies the MP3 sound, once, into an MP4 container.
        testsupport::repeatSong(mp3, mp4, 1);
        std::string reason;
        auto movie = Movie::Open(FolderItem(mp4), 127, &reason);
        ASSERT_TRUE(movie) << reason;
        auto description = movie->SoundTrack()->MediaSampleDescription(1);
        ASSERT_TRUE(description);
        // Must match the channel count that was encoded, not the container's claim.
        EXPECT_EQ(description->ChannelCount, channels);
        EXPECT_EQ(description->SampleRate, 44100);
    }
}

// Only the last dot of the file name counts, since dots in folder names are ignored, and the
// suffix keeps its case. A name without a dot gives an empty string.
TEST(MovieFiles, NameExtensionIsTheSuffixWithoutItsDot) {
    EXPECT_EQ(platform::NameExtensionMBS(FolderItem("/music/Song.MP3")), "MP3");
    EXPECT_EQ(platform::NameExtensionMBS(FolderItem("/music/a.b/song.m4a")), "m4a");
    EXPECT_EQ(platform::NameExtensionMBS(FolderItem("/music/song")), "");
}

}  // namespace
