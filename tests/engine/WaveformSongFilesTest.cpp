// The waveform of real song files: generated songs read by the media layer.

#include <gtest/gtest.h>

#include "engine/Trainer.h"
#include "engine/WavePictures.h"
#include "engine/WaveformCache.h"
#include "engine/WaveformColumns.h"
#include "engine/WaveformExtraction.h"
#include "engine/WaveformLoader.h"
#include "engine/WaveformReading.h"
#include "platform/media/Movie.h"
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

const auto always = [] { return true; };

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
        return Trainer::getWaveForm(r, wave::programWaveformMedia(), always);
    }
    // The picture of the rule itself: ten-second spans read one after another
    // through the movie, then the columns.
    static QImage sequentialRule(const fs::path& file) {
        auto movie = platform::Movie::Open(platform::FolderItem(file));
        const int rate =
            static_cast<int>(movie->SoundTrack()->MediaSampleDescription(1)->SampleRate);
        auto m = wave::readMagnitudes({movie, movie->File(), movie->DurationMBS(), rate}, always);
        auto lines = wave::waveColumns(m->values, m->peak, always);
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
    ASSERT_TRUE(wave::programWaveformMedia().exportAiff(*movie, aiff));
    auto copy = wave::programWaveformMedia().open(aiff);
    ASSERT_TRUE(copy);
    EXPECT_NEAR(copy->DurationMBS(), movie->DurationMBS(), 0.001);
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
    EXPECT_EQ(host.info, "Sample Rate: 44100 Hz\nSample Size: 8-bit");
    const fs::path cached = support.dataHome() / "Practello/Cache" / Trainer::fileHash;
    ASSERT_TRUE(fs::exists(cached));
    auto stored = platform::Picture::Open(cached.string());
    EXPECT_TRUE(stored->image() == sequentialRule(file)) << "the picture stored is the rule's";

    Trainer::strLastFileHash.clear();  // another song in between
    ASSERT_TRUE(load());
    EXPECT_EQ(loader.buildsRunning(), 0) << "found in the cache";
    EXPECT_EQ(Trainer::picWaveForm->Width(), 418);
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
    EXPECT_TRUE(fs::exists(support.dataHome() / "Practello/Cache/legacy"));
    // A 440 Hz tone at half scale swings about 64 around 128.
    const auto [lo, hi] = std::minmax_element(host.strip.SoundMemoryBlock.begin() + 72,
                                              host.strip.SoundMemoryBlock.end());
    EXPECT_NEAR(*lo, 64, 2);
    EXPECT_NEAR(*hi, 191, 2);
}

}  // namespace
