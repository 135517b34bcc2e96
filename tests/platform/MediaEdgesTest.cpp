// The media layer at the edges of what files hold: a sound that changes its
// format midway, a container that claims less sound than it holds, headers
// that claim impossible rates, channel counts or frame sizes, an export of
// nothing, names holding a colon, and figures beyond every range.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "platform/media/AudioDecoder.h"
#include "platform/media/FfmpegInput.h"
#include "platform/media/Movie.h"
#include "platform/media/MovieExporter.h"
#include "platform/media/ParallelSoundSpans.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TempFolder.h"

namespace {

using platform::FolderItem;
using platform::Movie;
using testsupport::DecodedFrames;
using testsupport::SongFormat;
using testsupport::TempFolder;

// Appends value lowest byte first and keeps only the lowest `bytes` bytes. For example, 44100
// (0xAC44) with bytes 2 appends 0x44 and then 0xAC, and any higher bytes are dropped.
void PutLe(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A WAV file built field by field, for headers no encoder writes.
struct WavFields {
    std::uint16_t format = 1;  // 1 PCM, 3 float, 0x11 IMA ADPCM
    std::uint16_t channels = 1;
    std::uint32_t rate = 44100;
    // Bytes per frame. WavBytes also multiplies it by the rate to fill in the byte-rate field, so
    // the two always agree.
    std::uint16_t blockAlign = 2;
    std::uint16_t bits = 16;
    std::string extension = {};  // bytes after the basic fmt fields (with their size)
};

// Lays out a RIFF/WAVE file with exactly one fmt chunk followed by one data chunk, taking each
// header field as given even when no real encoder would write it.
std::string WavBytes(const WavFields& f, const std::string& data) {
    std::string fmt;
    PutLe(fmt, f.format, 2);
    PutLe(fmt, f.channels, 2);
    PutLe(fmt, f.rate, 4);
    // The byte rate is computed in 64 bits so rate × blockAlign cannot overflow before the cast.
    // Even the 2147483647 Hz case gives 4294967294 with blockAlign 2, which still fits in 32 bits.
    PutLe(fmt, static_cast<std::uint32_t>(std::uint64_t{f.rate} * f.blockAlign), 4);
    PutLe(fmt, f.blockAlign, 2);
    PutLe(fmt, f.bits, 2);
    // The extension is appended untouched, with its own size field, so the fmt chunk size below
    // grows with it. For example, the ADPCM case's 4 extension bytes make it 20 instead of 16.
    fmt += f.extension;
    std::string out = "RIFF";
    // The RIFF size counts everything after this field: "WAVE" (4), the fmt header (8) and body,
    // and the data header (8) and data. A 16-byte fmt with 4096 data bytes gives 4 + 8 + 16 + 8 +
    // 4096 = 4132.
    PutLe(out, static_cast<std::uint32_t>(4 + 8 + fmt.size() + 8 + data.size()), 4);
    out += "WAVEfmt ";
    PutLe(out, static_cast<std::uint32_t>(fmt.size()), 4);
    out += fmt;
    out += "data";
    PutLe(out, static_cast<std::uint32_t>(data.size()), 4);
    return out + data;
}

// Holds the outcome of one DecodeSoundSpans call and the sum of frames it handed out.
struct SpanTotals {
    platform::SoundSpanResult result = platform::SoundSpanResult::NotPossible;
    std::int64_t frames = 0;
};

// Asks for stereo spans of one second each at the given rate, at most 1000 spans, using the given
// number of decoders. The second callback always returns true.
SpanTotals ReadAllSpans(const std::filesystem::path& path, int rate, int decoders) {
    platform::SoundSpanRequest request;
    request.channels = 2;
    request.rate = rate;
    request.spanFrames = rate;  // a second a span
    request.maxSpans = 1000;
    request.decoders = decoders;
    std::vector<std::int64_t> frames(static_cast<std::size_t>(request.maxSpans), 0);
    SpanTotals totals;
    totals.result = platform::DecodeSoundSpans(
        path, request,
        [&](std::int64_t index, const std::int16_t*, std::size_t n) {
            // Each span's count goes into its own slot by index and is summed only afterwards, so
            // the total does not depend on the order in which spans arrive. The index must stay
            // below maxSpans.
            frames[static_cast<std::size_t>(index)] = static_cast<std::int64_t>(n);
        },
        [] { return true; });
    for (std::int64_t n : frames) totals.frames += n;
    return totals;
}

// Encodes one second of 32 kHz stereo and one of mono MP3, then joins the bytes in both orders.
// Each joined file must decode, read in spans with one or two decoders, and report a duration of
// about two seconds.
TEST(MediaEdges, SoundThatSwitchesBetweenStereoAndMonoIsReadToItsEnd) {
    // Two songs joined byte for byte, as joined downloads and radio
    // recordings are: the frames switch their channel count midway.
    TempFolder folder;
    constexpr int kRate = 32000;
    const auto stereo = folder / "st.mp3";
    const auto mono = folder / "mo.mp3";
    // Without a Xing header, neither piece carries a frame total of its own inside the joined
    // file.
    testsupport::encodeSong(stereo, SongFormat::Mp3, 1.0, 2, kRate, 440, {.xingHeader = false});
    testsupport::encodeSong(mono, SongFormat::Mp3, 1.0, 1, kRate, 440, {.xingHeader = false});
    auto bytes = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string st = bytes(stereo), mo = bytes(mono);
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {{"stereo then mono", st + mo}, {"mono then stereo", mo + st}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto joined = folder.write("joined.mp3", c.bytes);
        const std::int64_t decoded = DecodedFrames(joined);
        // Expects 2 × 32000 = 64000 frames, with four MP3 frames of slack (4 × 1152 = 4608). This
        // allows for samples each separate encoding may add at its start and end.
        EXPECT_NEAR(static_cast<double>(decoded), 2.0 * kRate, 4 * 1152);
        for (int decoders : {1, 2}) {
            SCOPED_TRACE(decoders);
            const SpanTotals spans = ReadAllSpans(joined, kRate, decoders);
            EXPECT_EQ(spans.result, platform::SoundSpanResult::Done);
            EXPECT_NEAR(static_cast<double>(spans.frames), static_cast<double>(decoded), 1152);
        }
        auto movie = Movie::Open(FolderItem(joined));
        ASSERT_TRUE(movie);
        // The same four-frame slack in seconds is 4608 / 32000 = 0.144 s.
        EXPECT_NEAR(movie->DurationMBS(), 2.0, 4 * 1152.0 / kRate);
    }
}

// A Matroska file with its segment's duration field (milliseconds, an
// eight-byte big-endian float) multiplied by factor.
std::string WithMatroskaDurationScaled(std::string bytes, double factor) {
    const std::string id("\x44\x89\x88", 3);  // Duration, 8 bytes of data
    const std::size_t at = bytes.find(id);
    // Returns an empty string when the ID is missing or fewer than 8 bytes follow it, and the
    // caller treats empty as a failure. Only the first match of the three bytes is changed.
    if (at == std::string::npos || at + id.size() + 8 > bytes.size()) return {};
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) {
        // Reads the 8 bytes big-endian, so the first byte ends up as the most significant.
        bits = (bits << 8) | static_cast<unsigned char>(bytes[at + id.size() + i]);
    }
    // Reinterprets the bits as a double. For example, a field of 4000.0 ms scaled by 0.5 becomes
    // 2000.0.
    double value = std::bit_cast<double>(bits) * factor;
    bits = std::bit_cast<std::uint64_t>(value);
    // Writes the bits back big-endian: the lowest byte goes to the last position, and the shift
    // moves the next byte down.
    for (int i = 7; i >= 0; --i, bits >>= 8) {
        bytes[at + id.size() + i] = static_cast<char>(bits & 0xFF);
    }
    return bytes;
}

// Encodes a 4-second Matroska file and runs it as written and with its duration field halved to
// claim 2 s. Decoding must still give 4 × 44100 = 176400 frames, the duration must match them
// within 1 ms, and the spans must match exactly.
TEST(MediaEdges, AContainerClaimingLessThanItsSoundGivesTheSoundsLength) {
    // The duration, the spans and the player's decode agree on the sound's
    // length, also when the container's figure falls short of it.
    TempFolder folder;
    constexpr int kRate = 44100;
    const auto written = folder / "written.mka";
    testsupport::encodeSong(written, SongFormat::Matroska, 4.0, 2, kRate, 440);
    std::ifstream in(written, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    struct Case {
        const char* name;
        double factor;
    } cases[] = {{"as written", 1.0}, {"duration field halved", 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string changed = WithMatroskaDurationScaled(bytes, c.factor);
        ASSERT_FALSE(changed.empty()) << "no duration field found";
        const auto path = folder.write("song.mka", changed);
        const std::int64_t decoded = DecodedFrames(path);
        EXPECT_EQ(decoded, 4 * kRate);
        auto movie = Movie::Open(FolderItem(path));
        ASSERT_TRUE(movie);
        EXPECT_NEAR(movie->DurationMBS(), static_cast<double>(decoded) / kRate, 1e-3);
        const SpanTotals spans = ReadAllSpans(path, kRate, 1);
        EXPECT_EQ(spans.result, platform::SoundSpanResult::Done);
        EXPECT_EQ(spans.frames, decoded);
    }
}

TEST(MediaEdges, AFrameAtTheLowestRateIsConvertedInBoundedPieces) {
#if defined(__SANITIZE_THREAD__)
    // Under ThreadSanitizer the peak memory measured below would include its shadow memory, so the
    // bound could not hold.
    GTEST_SKIP() << "ThreadSanitizer's shadow memory is anonymous memory too";
#endif
    // One IMA ADPCM block of 64 KB holds 131057 samples; at 1 kHz they last
    // over two minutes, 100 million frames (800 MB) at the highest rate.
    TempFolder folder;
    // 65532 bytes per block. After the 4 header bytes, 65528 bytes of 4-bit samples give 131056
    // samples, plus one more counts 131057.
    constexpr std::uint16_t kBlock = 65532;
    // The highest rate the media layer accepts; the refusal test below opens 768000 Hz and refuses
    // 768001.
    constexpr int kHighest = 768000;
    std::string extension;
    PutLe(extension, 2, 2);                                // extension size
    // The samples-per-block field has only 16 bits, so 131057 & 0xFFFF stores 65521.
    PutLe(extension, ((kBlock - 4) * 2 + 1) & 0xFFFF, 2);  // samples per block (cut)
    std::string block(kBlock, '\x35');
    block[0] = block[1] = block[2] = block[3] = 0;  // predictor 0, step index 0
    const auto path = folder.write("slow.wav", WavBytes({.format = 0x11,
                                                         .channels = 1,
                                                         .rate = 1000,
                                                         .blockAlign = kBlock,
                                                         .bits = 4,
                                                         .extension = extension},
                                                        block));

    // ru_maxrss is a peak that only grows. Converting the whole block at once (about 800 MB) would
    // therefore show up in the difference, which is divided by 1024 as kilobytes into megabytes.
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    std::string reason;
    auto decoder = platform::AudioDecoder::Open(path, 2, kHighest, &reason);
    ASSERT_TRUE(decoder) << reason;
    std::vector<float> out(std::size_t{kHighest} * 2);
    std::size_t frames = 0;
    // Ten reads of one second each, at 768000 Hz, into a buffer sized for one second of stereo
    // floats. That gives 7,680,000 frames, a small part of the block's roughly 100 million.
    for (int second = 0; second < 10; ++second) frames += decoder->Read(out.data(), kHighest);
    EXPECT_EQ(frames, std::size_t{kHighest} * 10) << "the sound is there, only slow";
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    const long grownMb = (after.ru_maxrss - before.ru_maxrss) / 1024;
    EXPECT_LT(grownMb, 200) << "reading ten seconds must not convert the whole frame";
}

// Each case writes 4096 silent bytes under a header with one impossible field. Movie::Open and
// AudioDecoder::Open must both refuse, with a reason naming the figure, and span decoding must be
// NotPossible. The 255-channel case sets blockAlign to 510 so that only the channel count is odd.
// The two files at the end show that 1000 Hz and 768000 Hz are still accepted.
TEST(MediaEdges, HeadersThatClaimImpossibleRatesOrChannelCountsAreRefusedAtOpen) {
    TempFolder folder;
    const std::string data(4096, '\0');
    struct Case {
        const char* name;
        WavFields fields;
        const char* reasonPart;
    } cases[] = {
        {"rate of 2^31-1 Hz", {.rate = 2147483647u}, "2147483647 Hz"},
        {"rate just over the largest", {.rate = 768001}, "768001 Hz"},
        // A few bytes would last for hours.
        {"rate of 1 Hz", {.rate = 1}, "1 Hz"},
        {"rate just under the lowest", {.rate = 999}, "999 Hz"},
        {"255 channels", {.channels = 255, .blockAlign = 510}, "255 channels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = folder.write("odd.wav", WavBytes(c.fields, data));
        std::string reason;
        EXPECT_FALSE(Movie::Open(FolderItem(path), 127, &reason));
        EXPECT_NE(reason.find(c.reasonPart), std::string::npos) << reason;
        reason.clear();
        EXPECT_FALSE(platform::AudioDecoder::Open(path, 2, 44100, &reason));
        EXPECT_NE(reason.find(c.reasonPart), std::string::npos) << reason;
        EXPECT_EQ(ReadAllSpans(path, 44100, 1).result, platform::SoundSpanResult::NotPossible);
    }
    // The largest and the lowest rate still open.
    const auto highest = folder.write("highest.wav", WavBytes({.rate = 768000}, data));
    EXPECT_TRUE(Movie::Open(FolderItem(highest)));
    const auto lowest = folder.write("lowest.wav", WavBytes({.rate = 1000}, data));
    EXPECT_TRUE(Movie::Open(FolderItem(lowest)));
}

// A WAV with an empty data chunk opens as a movie, but its export to AIFF must fail with
// kCannotReadMovie and leave no file at the target.
TEST(MediaEdges, AnExportThatWritesNothingIsAnError) {
    TempFolder folder;
    const auto empty = folder.write("empty.wav", WavBytes({}, ""));
    std::string reason;
    auto movie = Movie::Open(FolderItem(empty), 127, &reason);
    ASSERT_TRUE(movie) << reason;
    platform::QTMovieExporterMBS exporter;
    const FolderItem target(folder / "out.aif");
    EXPECT_FALSE(exporter.ConvertMovieToFile(*movie, target, "AIFF", "", 0));
    EXPECT_EQ(exporter.Lasterror, platform::QTMovieExporterMBS::kCannotReadMovie);
    EXPECT_FALSE(std::filesystem::exists(target.path())) << "nothing is put in place";
}

// Names with a colon, such as "http:song.wav", must open as relative files in the working folder.
// This must hold for Movie, the decoder and the span reader alike.
TEST(MediaEdges, NamesWithAColonOpenAsLocalFiles) {
    TempFolder folder;
    const auto tone = testsupport::makeTone(1.0, 1, 8000, 440);
    struct WorkingFolder {
        std::filesystem::path was = std::filesystem::current_path();
        explicit WorkingFolder(const std::filesystem::path& p) { std::filesystem::current_path(p); }
        ~WorkingFolder() { std::filesystem::current_path(was); }
    } inFolder(folder.path());
    for (const char* name : {"take:2.wav", "http:song.wav", "file:odd.wav", "a:b:c.wav"}) {
        SCOPED_TRACE(name);
        testsupport::writeWav(folder / name, tone, 1, 8000);
        // Relative, as the command line gives names.
        std::string reason;
        auto movie = Movie::Open(FolderItem(name), 127, &reason);
        ASSERT_TRUE(movie) << reason;
        // 8000 frames at 8000 Hz make exactly 1.0 s.
        EXPECT_NEAR(movie->DurationMBS(), 1.0, 1e-9);
        EXPECT_EQ(DecodedFrames(name), 8000);
        EXPECT_EQ(ReadAllSpans(name, 8000, 1).frames, 8000);
    }
}

// SaturatingInt64 truncates toward zero (2.9 → 2, −2.9 → −2), maps NaN to 0 and clamps anything
// beyond the int64 range. 9223372036854775808.0 is exactly 2^63, one past the int64 maximum, so it
// clamps. 2^63 − 1024 is the largest double below it and converts exactly.
TEST(MediaEdges, FiguresFromFilesBecomeWholeNumbersWithinRange) {
    using platform::ffmpeg::SaturatingInt64;
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    struct Case {
        double value;
        std::int64_t expected;
    } cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {std::nan(""), 0},
        {1e20, kMax},
        {-1e20, kMin},
        {std::numeric_limits<double>::infinity(), kMax},
        {9223372036854775808.0, kMax},
        {9223372036854774784.0, 9223372036854774784},  // the largest double below 2^63
    };
    for (const Case& c : cases) EXPECT_EQ(SaturatingInt64(c.value), c.expected) << c.value;
}

}  // namespace
