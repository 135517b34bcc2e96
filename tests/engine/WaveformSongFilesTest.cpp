// The waveform of real song files: generated songs read by the media layer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/Trainer.h"
#include "engine/WavePictures.h"
#include "engine/WaveformCache.h"
#include "engine/WaveformColumns.h"
#include "engine/WaveformExtraction.h"
#include "engine/WaveformLoader.h"
#include "engine/WaveformReading.h"
#include "platform/media/Movie.h"
#include "tests/support/FakeWaveMovie.h"
#include "tests/support/FakeWaveformHost.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/QtEventLoop.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TrainerScope.h"

namespace {

namespace fs = std::filesystem;
using testsupport::SongFormat;
using wave::WaveOutcome;

class WaveformSongFiles : public ::testing::Test {
  protected:
    fs::path song(const std::string& name, SongFormat format, double seconds, int channels = 2) {
        const fs::path path = folder / name;
        testsupport::encodeSong(path, format, seconds, channels, 44100, 440);
        return path;
    }
    wave::WaveBuildResult build(const fs::path& file, int decoders) {
        wave::WaveBuildRequest r;
        r.file = platform::FolderItem(file);
        r.generation = 1;
        r.scratchFolder = platform::FolderItem(folder / "Cache");
        r.decoders = decoders;
        return Trainer::getWaveForm(r, wave::programWaveformMedia(), testsupport::AlwaysWanted);
    }
    // The picture of the rule itself: ten-second spans read one after another
    // through the movie, then the columns.
    static QImage sequentialRule(const fs::path& file) {
        auto movie = platform::Movie::Open(platform::FolderItem(file));
        const int rate =
            static_cast<int>(movie->SoundTrack()->MediaSampleDescription(1)->SampleRate);
        auto m = wave::readMagnitudes({movie, movie->File(), movie->DurationMBS(), rate},
                                      testsupport::AlwaysWanted);
        auto lines = wave::waveColumns(m->values, m->peak, testsupport::AlwaysWanted);
        return wave::drawWavePicture(*lines)->image();
    }

    testsupport::TempFolder folder;
};

TEST_F(WaveformSongFiles, ParallelDecodersDrawTheSequentialRulesPicture) {
    struct Case {
        const char* name;
        SongFormat format;
        int channels;
    } cases[] = {{"song.mp3", SongFormat::Mp3, 2},
                 {"mono.mp3", SongFormat::Mp3, 1},
                 {"song.m4a", SongFormat::M4a, 2},
                 {"song.flac", SongFormat::Flac, 2},
                 {"song.wav", SongFormat::Wav, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = song(c.name, c.format, 47, c.channels);
        const QImage expected = sequentialRule(file);
        for (int decoders : {1, 4}) {
            auto result = build(file, decoders);
            ASSERT_EQ(result.outcome, WaveOutcome::Complete) << decoders;
            EXPECT_TRUE(result.picture->image() == expected) << decoders << " decoders";
        }
    }
}

// The decoders read each value once, as it is decoded; what they make of a
// song is the rule's magnitudes to the value: each the loudest of its block
// of 300 values, the blocks starting anew in each ten-second span, the spans
// read one after another through the movie. Songs of decoders with frames
// of different lengths, of two whole spans and a short one.
TEST_F(WaveformSongFiles, ParallelDecodersReadTheRulesMagnitudes) {
    struct Case {
        const char* name;
        SongFormat format;
    } cases[] = {{"song.mp3", SongFormat::Mp3},
                 {"song.m4a", SongFormat::M4a},
                 {"song.flac", SongFormat::Flac},
                 {"song.wav", SongFormat::Wav}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = song(c.name, c.format, 23.3);
        auto movie = platform::Movie::Open(platform::FolderItem(file));
        ASSERT_TRUE(movie);
        const int rate = 44100;
        std::vector<std::int32_t> rule;
        std::int32_t rulePeak = 0;
        for (double t = 0; t < movie->DurationMBS(); t += wave::kSpanSeconds) {
            auto span = movie->SoundRawDataMBS(t, wave::kSpanSeconds, 2, 16, rate);
            ASSERT_TRUE(span);
            for (std::size_t first = 0; first < span->size(); first += wave::kStride) {
                std::int32_t loudest = 0;
                for (std::size_t i = first; i < std::min(span->size(), first + wave::kStride); ++i)
                    loudest = std::max(loudest, std::abs(static_cast<std::int32_t>((*span)[i])));
                rule.push_back(loudest);
                rulePeak = std::max(rulePeak, loudest);
            }
        }
        ASSERT_GT(rule.size(), 2u * 2940u) << "two whole spans and a short one";
        const wave::SongSound sound{movie, movie->File(), movie->DurationMBS(), rate};
        for (int decoders : {1, 4}) {
            auto m = wave::readMagnitudesInParallel(sound, decoders, testsupport::AlwaysWanted);
            ASSERT_TRUE(m);
            EXPECT_TRUE(m->complete);
            EXPECT_TRUE(m->values == rule) << decoders << " decoders";
            EXPECT_EQ(m->peak, rulePeak) << decoders << " decoders";
        }
    }
}

// A song of silence with loud bursts at known times: one at the very start,
// one ending at the very end, and `inner` evenly spaced between them.
struct BurstSong {
    const char* name;
    double seconds;
    int rate;
    int channels;
    double burst;  // seconds each burst lasts
    int inner;
};

struct Burst {
    double from;
    double to;
};

std::vector<Burst> burstsOf(const BurstSong& song) {
    std::vector<Burst> bursts{{0, song.burst}};
    for (int i = 1; i <= song.inner; ++i) {
        const double middle = song.seconds * i / (song.inner + 1);
        bursts.push_back({middle - song.burst / 2, middle + song.burst / 2});
    }
    bursts.push_back({song.seconds - song.burst, song.seconds});
    return bursts;
}

// Written as a 16-bit WAV: every burst a square wave of 20000 (each value's
// magnitude is exactly 20000), silence 0.
void writeBurstSong(const fs::path& path, const BurstSong& song) {
    const auto frames = static_cast<std::int64_t>(std::llround(song.seconds * song.rate));
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames * song.channels), 0);
    for (const Burst& b : burstsOf(song)) {
        const auto first = static_cast<std::int64_t>(std::llround(b.from * song.rate));
        const auto end = std::min<std::int64_t>(frames, std::llround(b.to * song.rate));
        for (std::int64_t f = first; f < end; ++f) {
            for (int ch = 0; ch < song.channels; ++ch) {
                samples[static_cast<std::size_t>(f * song.channels + ch)] =
                    static_cast<std::int16_t>(f % 2 ? 20000 : -20000);
            }
        }
    }
    testsupport::writeWav(path, samples, song.channels, song.rate);
}

// The runs of picture columns that show more than the midline, as the middle
// of each run in columns (column x spans x .. x + 1).
std::vector<double> tickMiddles(const platform::Picture& pic) {
    std::vector<double> middles;
    int runStart = -1;
    for (int x = 0; x <= pic.Width(); ++x) {
        const bool raised =
            x < pic.Width() && pic.PixelAt(x, wave::kMidlineY - 1) == wave::kWaveColor;
        if (raised && runStart < 0) runStart = x;
        if (!raised && runStart >= 0) {
            middles.push_back((runStart + x) / 2.0);
            runStart = -1;
        }
    }
    return middles;
}

// The 836 columns stand for the song from its first to its last sample, for
// short and long songs alike: every burst shows at 836 * t / length, and the
// bursts at the very start and the very end reach the picture's edges.
TEST_F(WaveformSongFiles, BurstsShowWhereTheyAreInTheSong) {
    const BurstSong songs[] = {
        {.name = "1s.wav", .seconds = 1, .rate = 44100, .channels = 2, .burst = 0.01, .inner = 3},
        {.name = "4s.wav", .seconds = 4, .rate = 44100, .channels = 2, .burst = 0.01, .inner = 7},
        {.name = "20s.wav",
         .seconds = 20,
         .rate = 44100,
         .channels = 2,
         .burst = 0.01,
         .inner = 19},
        {.name = "5min.wav",
         .seconds = 300,
         .rate = 8000,
         .channels = 1,
         .burst = 0.1,
         .inner = 14},
        // Two hours at a low rate stay small and quick to read.
        {.name = "2h.wav", .seconds = 7200, .rate = 1000, .channels = 1, .burst = 2, .inner = 11},
    };
    for (const BurstSong& song : songs) {
        SCOPED_TRACE(song.name);
        const fs::path file = folder / song.name;
        writeBurstSong(file, song);
        const auto result = build(file, 4);
        ASSERT_EQ(result.outcome, WaveOutcome::Complete);
        const std::vector<double> ticks = tickMiddles(*result.picture);
        const std::vector<Burst> bursts = burstsOf(song);
        EXPECT_EQ(result.picture->PixelAt(0, wave::kMidlineY - 1), wave::kWaveColor);
        EXPECT_EQ(result.picture->PixelAt(835, wave::kMidlineY - 1), wave::kWaveColor)
            << "no empty stretch on the right";
        fs::remove(file);
        EXPECT_EQ(ticks.size(), bursts.size()) << ::testing::PrintToString(ticks);
        if (ticks.size() != bursts.size()) continue;
        for (std::size_t i = 0; i < bursts.size(); ++i) {
            const double middle = (bursts[i].from + bursts[i].to) / 2;
            EXPECT_NEAR(ticks[i], 836 * middle / song.seconds, 2) << "burst at " << middle << " s";
        }
    }
}

// The half height of every picture column: how far above the midline its
// line reaches.
std::vector<int> columnHeights(const platform::Picture& pic) {
    std::vector<int> heights;
    for (int x = 0; x < pic.Width(); ++x) {
        int h = 0;
        while (h < wave::kMidlineY && pic.PixelAt(x, wave::kMidlineY - 1 - h) == wave::kWaveColor)
            ++h;
        heights.push_back(h);
    }
    return heights;
}

// A steady tone is as loud at every moment: its waveform is an even band,
// whatever its pitch (also a pitch whose period fits a whole number of times
// into the stretch of sound each magnitude stands for).
TEST_F(WaveformSongFiles, ASteadyToneDrawsAnEvenBand) {
    for (double hz : {147.0, 440.0, 550.0, 1000.0}) {
        SCOPED_TRACE(hz);
        const fs::path file = folder / "tone.wav";
        testsupport::writeWav(file, testsupport::makeTone(12, 2, 44100, hz), 2, 44100);
        const auto result = build(file, 4);
        ASSERT_EQ(result.outcome, WaveOutcome::Complete);
        const std::vector<int> heights = columnHeights(*result.picture);
        const auto [lowest, highest] = std::minmax_element(heights.begin(), heights.end());
        EXPECT_GT(*highest, 0) << "a tone shows";
        const double spread =
            *highest > 0 ? static_cast<double>(*highest - *lowest) / *highest : 1.0;
        EXPECT_LE(spread, 0.15) << ::testing::PrintToString(heights);
        fs::remove(file);
    }
}

TEST_F(WaveformSongFiles, VideosAndJunkGetTheirPlaceholders) {
    const fs::path movie = folder / "clip.mkv";
    testsupport::encodeMovie(movie, testsupport::MovieContainer::Matroska, 2, true);
    const fs::path junk = folder.write("junk.mp3", std::string(4000, 'j'));
    const fs::path video = folder / "clip.m4v";
    fs::copy_file(song("tone.wav", SongFormat::Wav, 1), video);  // sound only, video's name

    auto placeholder = [](wave::Placeholder p) { return wave::makePlaceholder(p)->image(); };
    auto r = build(movie, 4);
    EXPECT_EQ(r.outcome, WaveOutcome::Video);
    EXPECT_TRUE(r.picture->image() == placeholder(wave::Placeholder::Flat));
    EXPECT_EQ(build(video, 4).outcome, WaveOutcome::Video);
    r = build(junk, 4);
    EXPECT_EQ(r.outcome, WaveOutcome::Failure);
    EXPECT_TRUE(r.picture->image() == placeholder(wave::Placeholder::Failure));
}

TEST_F(WaveformSongFiles, ExportFallbackWritesAnAiffThatReadsBack) {
    const fs::path file = song("song.flac", SongFormat::Flac, 3);
    auto movie = platform::Movie::Open(platform::FolderItem(file));
    const platform::FolderItem aiff(folder / "copy.aif");
    ASSERT_TRUE(wave::programWaveformMedia().exportAiff(*movie, aiff, {}));
    auto copy = wave::programWaveformMedia().open(aiff);
    ASSERT_TRUE(copy);
    EXPECT_NEAR(copy->DurationMBS(), movie->DurationMBS(), 0.001);
}

// A build cancelled while its export fallback runs ends within a block of
// sound: the export stops and leaves no file.
TEST_F(WaveformSongFiles, TheExportFallbackStopsOnceTheBuildIsNoLongerWanted) {
    const fs::path file = folder / "long.wav";
    // Ten minutes at a low rate: many blocks of sound.
    testsupport::writeWav(file, testsupport::makeTone(600, 1, 8000, 440), 1, 8000);
    auto movie = platform::Movie::Open(platform::FolderItem(file));
    ASSERT_TRUE(movie);
    const platform::FolderItem aiff(folder / "copy.aif");
    // Wanted for the first of its blocks (of about 300) only.
    int asked = 0;
    constexpr int kWantedFor = 50;
    EXPECT_FALSE(wave::programWaveformMedia().exportAiff(*movie, aiff,
                                                         [&] { return ++asked <= kWantedFor; }));
    EXPECT_EQ(asked, kWantedFor + 1) << "asked no more once it was no longer wanted";
    EXPECT_FALSE(aiff.Exists());
}

class WaveformLoadingSongFiles : public WaveformSongFiles, testsupport::WithQtApp {
  protected:
    testsupport::ScopedTrainer trainer{testsupport::ScopedTrainer::Start::StartValues};
    void SetUp() override { wave::completePictureKey.clear(); }

    testsupport::ScopedSupportFolder support;
    testsupport::FakeWaveformHost host;
};

TEST_F(WaveformLoadingSongFiles, BuildsCachesAndFindsAgain) {
    const fs::path file = song("song.mp3", SongFormat::Mp3, 25);
    wave::WaveformLoader loader(host, wave::programWaveformMedia());
    auto load = [&] {
        Trainer::boolUseCachePic = false;
        Trainer::fileHash = "0123456789abcdef0123456789abcde";
        wave::checkHash(Trainer::fileHash);
        host.song = platform::Movie::Open(platform::FolderItem(file));
        return loader.loadWaveForm(platform::FolderItem(file));
    };
    ASSERT_TRUE(load());
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return loader.buildsRunning() == 0; },
                                                std::chrono::seconds(60)));
    EXPECT_TRUE(Trainer::waveSuccess);
    EXPECT_EQ(host.info, "Sample Rate: 44100 Hz\nSample Size: 32-bit");
    const fs::path cached = support.cacheHome() / "practello" / Trainer::fileHash;
    ASSERT_TRUE(fs::exists(cached));
    auto stored = platform::Picture::Open(cached.string());
    EXPECT_TRUE(stored->image() == sequentialRule(file)) << "the picture stored is the rule's";

    Trainer::strLastFileHash.clear();  // another song in between
    ASSERT_TRUE(load());
    EXPECT_EQ(loader.buildsRunning(), 0) << "found in the cache";
    EXPECT_EQ(Trainer::picWaveForm->Width(), 418);
}

// A picture that an older version of the program cached for the song is not
// shown: the song is built again and its new picture replaces the old one.
// Older versions wrote no format mark, then the mark 2 (magnitudes of single
// samples).
TEST_F(WaveformLoadingSongFiles, AnOlderCachedPictureIsBuiltAgain) {
    const fs::path file = song("song.wav", SongFormat::Wav, 6);
    const std::string key = "00112233445566778899aabbccddeef";
    const fs::path cached = support.cacheHome() / "practello" / key;
    wave::WaveformLoader loader(host, wave::programWaveformMedia());
    auto load = [&] {
        Trainer::boolUseCachePic = false;
        Trainer::strLastFileHash.clear();
        Trainer::fileHash = key;
        wave::checkHash(Trainer::fileHash);
        host.song = platform::Movie::Open(platform::FolderItem(file));
        return loader.loadWaveForm(platform::FolderItem(file));
    };
    for (const char* mark : {static_cast<const char*>(nullptr), "2"}) {
        SCOPED_TRACE(mark ? mark : "no mark");
        platform::Picture old(wave::makePlaceholder(wave::Placeholder::Flat)->image());
        if (mark) old.image().setText("Waveform", mark);
        ASSERT_TRUE(old.SavePng(wave::cacheFolder().Child(key).AbsolutePath()));
        wave::completePictureKey.clear();
        Trainer::waveSuccess = false;
        ASSERT_TRUE(load());
        EXPECT_EQ(loader.buildsRunning(), 1) << "the old picture is not taken";
        ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return loader.buildsRunning() == 0; },
                                                    std::chrono::seconds(60)));
        ASSERT_TRUE(Trainer::waveSuccess);
        auto stored = platform::Picture::Open(cached.string());
        ASSERT_TRUE(stored);
        EXPECT_TRUE(stored->image() == sequentialRule(file)) << "replaced by the new picture";

        ASSERT_TRUE(load());
        EXPECT_EQ(loader.buildsRunning(), 0) << "the new picture is found";
    }
}

TEST_F(WaveformLoadingSongFiles, LegacyCreationDrawsTheSong) {
    const fs::path file = song("song.wav", SongFormat::Wav, 4, 1);
    Trainer::boolNewWave = false;
    Trainer::fileHash = "legacy";
    host.song = platform::Movie::Open(platform::FolderItem(file));
    wave::WaveformLoader loader(host, wave::programWaveformMedia());
    ASSERT_TRUE(loader.loadWaveForm(platform::FolderItem(file)));
    EXPECT_EQ(host.strip.SoundSampleRate, 44100);
    EXPECT_EQ(host.strip.SoundMemoryBlock.size(), 72u + 4 * 44100);
    EXPECT_EQ(host.playerW.Movie(), Trainer::tmpM);
    EXPECT_TRUE(fs::exists(support.cacheHome() / "practello/legacy"));
    // A 440 Hz tone at half scale swings about 64 around 128.
    const auto [lo, hi] = std::minmax_element(host.strip.SoundMemoryBlock.begin() + 72,
                                              host.strip.SoundMemoryBlock.end());
    EXPECT_NEAR(*lo, 64, 2);
    EXPECT_NEAR(*hi, 191, 2);
}

}  // namespace
