// The legacy creation's sound (WaveformCanvas::GetWave) on our decoder.

#include <gtest/gtest.h>

#include "engine/Trainer.h"
#include "engine/WaveformCanvas.h"
#include "tests/support/FakeWaveMovie.h"
#include "tests/support/FakeWaveformHost.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TrainerScope.h"

namespace {

using testsupport::FakeSound;
using testsupport::FakeWaveMovie;

// Each test gets a Qt application, trainer state held by ScopedTrainer, and a fake host whose
// strip is the WaveformCanvas whose GetWave is tested.
class GetWave : public ::testing::Test, testsupport::WithQtApp {
  protected:
    testsupport::ScopedTrainer trainer;

    static std::shared_ptr<platform::Movie> movie(FakeSound s) {
        return std::make_shared<FakeWaveMovie>(platform::FolderItem("/songs/s.mp3"), s);
    }
    // Frames are the seconds times the rate, with the rate first cut to a whole number:
    // ramp(22050.5, 2) has 44100 frames and ramp(0.5, 1) has none.
    static FakeSound ramp(double rate, double seconds) {
        FakeSound s;
        s.rate = rate;
        s.frames = static_cast<std::int64_t>(seconds * static_cast<int>(rate));
        s.sample = [](std::int64_t f) {
            // Frame numbers cycle through -32767, 0 and 32767, the sample's two extremes and its
            // middle.
            return static_cast<std::int16_t>((f % 3) * 32767 - 32767);
        };
        return s;
    }

    testsupport::FakeWaveformHost host;
    WaveformCanvas& strip = host.strip;
};

TEST_F(GetWave, FailuresAndTheirTexts) {
    FakeSound noSound;
    noSound.hasSoundTrack = false;
    FakeSound noDescription = ramp(44100, 1);
    noDescription.soundDescriptionMissing = true;
    FakeSound oddRate = ramp(0.5, 1);
    FakeSound noDecoder = ramp(44100, 1);
    noDecoder.decoderFails = true;
    FakeSound empty = ramp(44100, 0);
    // No frames decode, although the movie reports 3 seconds.
    empty.duration = 3;

    struct Case {
        const char* what;
        FakeSound sound;
        int track;
        bool cancel;
        const char* error;
    } cases[] = {
        {"no sound track", noSound, 1, false, "GetMovieIndTrackType failed."},
        {"no second sound track", ramp(44100, 1), 2, false, "GetMovieIndTrackType failed."},
        {"description listed but missing", noDescription, 1, false,
         "GetMediaSampleDescription failed."},
        {"rate below 1 Hz", oddRate, 1, false, "MovieExportSetSampleDescription failed."},
        {"no decoder", noDecoder, 1, false, "OpenDefaultComponent failed."},
        {"cancelled in the progress dialog", ramp(44100, 2), 1, true,
         "PutMovieIntoTypedHandle failed."},
        {"nothing decoded", empty, 1, false, "SoundHandle.GetHandleSize failed."},
    };
    // The strip's error text and sound block are set beforehand. Each case then shows that a
    // failure writes its own text but leaves the old block as it was.
    for (const Case& c : cases) {
        strip.lastError = "before";
        strip.SoundMemoryBlock = {1, 2, 3};
        host.tasks.cancel = c.cancel;
        EXPECT_FALSE(strip.GetWave(c.track, 0, -1, movie(c.sound), true)) << c.what;
        EXPECT_EQ(strip.lastError, c.error) << c.what;
        EXPECT_EQ(strip.SoundMemoryBlock, (MemoryModule::MemoryBlock{1, 2, 3})) << c.what;
    }
    strip.lastError = "before";
    EXPECT_FALSE(strip.GetWave(1, 0, -1, nullptr, true));
    EXPECT_EQ(strip.lastError, "before") << "a missing movie is caught without a text";
}

// A 22050.5 Hz sound is taken at 22050 Hz. Two seconds give 44100 one-byte samples after the
// 72-byte header, and one task run with progress shown.
TEST_F(GetWave, EightBitMonoAtTheWholeHertzRate) {
    FakeSound s = ramp(22050.5, 2);
    s.duration = 2;
    ASSERT_TRUE(strip.GetWave(1, 0, -1, movie(s), true));
    EXPECT_EQ(strip.SoundSampleRate, 22050);
    EXPECT_EQ(strip.ZoomSetting, 1);
    ASSERT_EQ(strip.SoundMemoryBlock.size(), 72u + 44100u);
    // -32767, 0, 32767 as 8-bit unsigned around 128.
    EXPECT_EQ(strip.SoundMemoryBlock[72], 0);
    EXPECT_EQ(strip.SoundMemoryBlock[73], 128);
    EXPECT_EQ(strip.SoundMemoryBlock[74], 255);
    EXPECT_EQ(host.tasks.runs, 1);
    EXPECT_TRUE(host.tasks.lastShowedProgress);
}

TEST_F(GetWave, StartAndLengthInWholeSeconds) {
    struct Case {
        int start, length;
        std::size_t bytes;
    } cases[] = {
        {0, -1, 10 * 8000}, {0, 0, 10 * 8000}, {2, 3, 3 * 8000}, {2, 100, 8 * 8000}, {-4, 1, 8000}};
    // The song is 10 s at 8000 Hz. A length of -1 or 0 takes all of it, a length past the end is
    // cut to the 8 seconds left after start 2, and a negative start still gives the one second
    // asked for.
    for (const Case& c : cases) {
        ASSERT_TRUE(strip.GetWave(1, c.start, c.length, movie(ramp(8000, 10)), false))
            << c.start << "+" << c.length;
        EXPECT_EQ(strip.SoundMemoryBlock.size(), 72 + c.bytes) << c.start << "+" << c.length;
    }
    EXPECT_FALSE(strip.GetWave(1, 20, 5, movie(ramp(8000, 10)), false))
        << "a start beyond the end exports nothing";
}

// GetWave answers true without exporting when useWave is off, and again when boolUseCachePic says
// the picture is already at hand. The sound block and error text keep their old values, and no
// task runs.
TEST_F(GetWave, NoExportWhileWaveformsAreOffOrThePictureIsAtHand) {
    strip.SoundMemoryBlock = {9};
    strip.lastError = "old failure";
    strip.useWave = false;
    EXPECT_TRUE(strip.GetWave(1, 0, -1, movie(ramp(8000, 1)), true));
    strip.useWave = true;
    Trainer::boolUseCachePic = true;
    EXPECT_TRUE(strip.GetWave(1, 0, -1, movie(ramp(8000, 1)), true));
    EXPECT_EQ(strip.SoundMemoryBlock, MemoryModule::MemoryBlock{9});
    EXPECT_EQ(host.tasks.runs, 0);
    EXPECT_EQ(strip.lastError, "old failure") << "a success does not clear it";
}

}  // namespace
