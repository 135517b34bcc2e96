// Files that are no songs, or damaged songs: a clear refusal with a reason,
// or a clean end of the sound, never a crash, a hang or an endless read.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/media/AudioDecoder.h"
#include "platform/media/Movie.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TempFolder.h"

namespace {

using platform::FolderItem;
using platform::Movie;
using testsupport::SongFormat;

// A fixed seed gives std::mt19937 the same sequence on every platform, so the bytes are the same
// on every run. Only the low 8 bits of each 32-bit draw are kept.
std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& b : bytes) b = static_cast<char>(random() & 0xff);
    return bytes;
}

// Reads the sound in 10-second spans as the waveform does; the number of
// frames read, or -1 when the reading does not end.
long long FramesReadInSpans(Movie& movie) {
    // Each call asks for 10 s from t as 16-bit stereo at 44100 Hz, and size() counts interleaved
    // samples, two per frame. t advances by the frames actually returned, so a short span moves on
    // only as far as it reached. A null span ends the reading.
    long long frames = 0;
    double t = 0;
    for (int spans = 0; spans < 1000; ++spans) {
        auto span = movie.SoundRawDataMBS(t, 10, 2, 16, 44100);
        if (!span) return frames;
        frames += static_cast<long long>(span->size() / 2);
        t += static_cast<double>(span->size()) / 2 / 44100;
    }
    // 1000 spans of 10 s each (10000 s) without an end counts as a reading that never stops.
    return -1;
}

// One refusal case: its name, a maker of the bad path inside the temporary folder, and text the
// refusal reason must contain.
struct Refusal {
    const char* name;
    std::function<std::filesystem::path(const testsupport::TempFolder&)> make;
    const char* reasonHas;
};

// For every case Movie::Open must refuse with a reason containing the expected text.
// AudioDecoder::Open must refuse too, but its reason is only required to be non-empty.
TEST(MovieBadInput, FilesWithoutReadableSoundAreRefusedWithAReason) {
    testsupport::TempFolder folder;
    const Refusal cases[] = {
        {"missing file", [](auto& f) { return f / "missing.mp3"; }, "does not exist"},
        {"folder",
         [](auto& f) {
             // A folder whose name looks like a song file.
             std::filesystem::create_directory(f / "album.mp3");
             return f / "album.mp3";
         },
         "folder"},
        {"zero-byte file", [](auto& f) { return f.write("empty.mp3", ""); }, "empty"},
        {"text named .mp3",
         [](auto& f) {
             return f.write("notes.mp3", "These are my practice notes.\nBar 12: slow down.\n");
         },
         "not a song"},
        {"random bytes named .wav",
         [](auto& f) { return f.write("noise.wav", RandomBytes(20000, 7)); }, "not a song"},
        {"video without sound",
         [](auto& f) {
             testsupport::encodeMovie(f / "silent.mkv", testsupport::MovieContainer::Matroska, 1.0,
                                      false);
             return f / "silent.mkv";
         },
         "no sound"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = c.make(folder);
        std::string reason;
        EXPECT_FALSE(Movie::Open(FolderItem(path), 127, &reason));
        EXPECT_FALSE(reason.empty());
        EXPECT_NE(reason.find(c.reasonHas), std::string::npos) << reason;
        std::string decoderReason;
        EXPECT_FALSE(platform::AudioDecoder::Open(path, 2, 44100, &decoderReason));
        EXPECT_FALSE(decoderReason.empty());
    }
    std::string reason;
    // A FolderItem built with no path must also be refused with a reason.
    EXPECT_FALSE(Movie::Open(FolderItem(), 127, &reason));
    EXPECT_FALSE(reason.empty());
}

// Each 20-second song is cut to half its bytes. The duration must come out near 10 s, and the
// frames read must match it within two MP3 frames (2 × 1152 / 44100 ≈ 0.052 s).
TEST(MovieBadInput, ATruncatedSongEndsWhereItsDataEnds) {
    testsupport::TempFolder folder;
    // Their headers still count all 20 seconds.
    for (SongFormat format : {SongFormat::Mp3, SongFormat::Flac, SongFormat::Aiff}) {
        auto path = folder / (std::string("cut.") + testsupport::extensionFor(format));
        SCOPED_TRACE(path.filename().string());
        testsupport::encodeSong(path, format, 20, 2, 44100, 440);
        std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);

        std::string reason;
        auto movie = Movie::Open(FolderItem(path), 127, &reason);
        ASSERT_TRUE(movie) << reason;
        double duration = movie->DurationMBS();
        EXPECT_NEAR(duration, 10, 0.5);
        long long frames = FramesReadInSpans(*movie);
        EXPECT_NEAR(static_cast<double>(frames) / 44100, duration, 2 * 1152.0 / 44100);
    }
}

// The header claims 44100 × 3600 × 5 = 793,800,000 frames, five hours, which is computed unsigned
// and fits in 32 bits. The file holds only two seconds of tone.
TEST(MovieBadInput, AWavWhoseHeaderClaimsHoursHoldsOnlyItsSeconds) {
    testsupport::TempFolder folder;
    auto path = folder / "liar.wav";
    auto tone = testsupport::makeTone(2.0, 2, 44100, 440);
    testsupport::writeWavClaiming(path, tone, 2, 44100, 44100u * 3600 * 5);

    std::string reason;
    auto movie = Movie::Open(FolderItem(path), 127, &reason);
    ASSERT_TRUE(movie) << reason;
    EXPECT_DOUBLE_EQ(movie->DurationMBS(), 2.0);
    // A 10-second request from 0 must return exactly the tone. A request from 2.0 s, the end, must
    // return nothing.
    auto span = movie->SoundRawDataMBS(0, 10, 2, 16, 44100);
    ASSERT_TRUE(span);
    EXPECT_EQ(*span, tone);
    EXPECT_FALSE(movie->SoundRawDataMBS(2.0, 10, 2, 16, 44100));
}

// Each 20-second song gets 4 KB of seeded junk overwritten at half its file size. Reading must
// continue past it, losing between none and 5 s, and the duration must stay within 1 s of 20.
TEST(MovieBadInput, DamagedPacketsInsideASongAreSkipped) {
    testsupport::TempFolder folder;
    for (SongFormat format : {SongFormat::Mp3, SongFormat::Aac, SongFormat::OggVorbis}) {
        auto path = folder / (std::string("damaged.") + testsupport::extensionFor(format));
        SCOPED_TRACE(path.filename().string());
        testsupport::encodeSong(path, format, 20, 2, 44100, 440);
        // 4 KB of junk in the middle of the sound data.
        {
            // Opening with in|out neither truncates nor appends, so the junk overwrites bytes in
            // place. The enclosing block closes the file before it is opened as a movie.
            std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
            file.seekp(static_cast<std::streamoff>(std::filesystem::file_size(path) / 2));
            std::string junk = RandomBytes(4096, 11);
            file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
        }
        std::string reason;
        auto movie = Movie::Open(FolderItem(path), 127, &reason);
        ASSERT_TRUE(movie) << reason;
        long long frames = FramesReadInSpans(*movie);
        // The reading goes on past the damage: what is lost is the packets
        // (in Ogg the pages) that the junk hit.
        EXPECT_GT(frames, 44100LL * 15);
        EXPECT_LE(frames, 44100LL * 21);
        EXPECT_NEAR(movie->DurationMBS(), 20, 1.0);
    }
}

// 200000 random bytes are appended after a 5-second MP3. At least the 5 s must be read, and the
// frames must agree with the reported duration within 0.5 s.
TEST(MovieBadInput, JunkAfterAValidStartEndsTheSoundCleanly) {
    testsupport::TempFolder folder;
    auto path = folder / "tail.mp3";
    testsupport::encodeSong(path, SongFormat::Mp3, 5, 2, 44100, 440);
    {
        std::ofstream file(path, std::ios::binary | std::ios::app);
        file << RandomBytes(200000, 3);
    }
    std::string reason;
    auto movie = Movie::Open(FolderItem(path), 127, &reason);
    ASSERT_TRUE(movie) << reason;
    long long frames = FramesReadInSpans(*movie);
    EXPECT_GE(frames, 44100LL * 5);
    EXPECT_NEAR(static_cast<double>(frames) / 44100, movie->DurationMBS(), 0.5);
}

}  // namespace
