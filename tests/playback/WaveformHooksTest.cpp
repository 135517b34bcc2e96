// The main window's waveform methods on a real main window.

#include <gtest/gtest.h>

#include "engine/WavePictures.h"
#include "engine/WaveformCache.h"
#include "engine/WaveformCanvas.h"
#include "engine/WaveformLoader.h"
#include "tests/mainwindow/MainWindowFixture.h"

namespace {

using Timer = platform::Timer;

// strip compares the canvas picture with a freshly made placeholder of the given kind. It gives
// false when the canvas has no picture.
class WaveformHooks : public MainWindowTest {
  protected:
    bool strip(wave::Placeholder kind) const {
        const auto& pic = window->WaveformCanvas1->mPicture;
        return pic && pic->image() == wave::makePlaceholder(kind)->image();
    }
};

TEST_F(WaveformHooks, TimeoutCancelsTheBuildAndShowsTimeout) {
    // With the timer running and a build number stored, the timeout stops the timer and zeroes
    // runningThread. It then shows the Timeout placeholder and sets boolUseCachePic.
    window->waveTimer->SetPeriod(60000);
    window->waveTimer->SetMode(Timer::kMultiple);
    Trainer::runningThread.store(12);
    window->waveTimer_Action();
    EXPECT_EQ(window->waveTimer->Mode(), Timer::kOff);
    EXPECT_EQ(Trainer::runningThread.load(), 0);
    EXPECT_TRUE(strip(wave::Placeholder::Timeout));
    EXPECT_TRUE(Trainer::boolUseCachePic);
}

TEST_F(WaveformHooks, LookupAndLoadingReachTheWindowsStrip) {
    const std::string key = "00112233445566778899aabbccddeef";
    wave::saveCachePicture(wave::makePlaceholder(wave::Placeholder::Flat), key, true);
    Trainer::strLastFileHash.clear();
    // checkHash finds the picture saved under the key, sets boolUseCachePic and puts it in
    // picWaveForm at a width of 418.
    window->checkHash(key);
    EXPECT_TRUE(Trainer::boolUseCachePic);
    ASSERT_TRUE(Trainer::picWaveForm);
    EXPECT_EQ(Trainer::picWaveForm->Width(), 418);

    // loadWaveForm names the track from strLoadedFilename, points the canvas at MoviePlayerW and
    // stops waveTimer. It leaves the canvas picture 836 wide, twice the 418 of the cached one.
    Trainer::strLoadedFilename = "song.mp3";
    window->waveTimer->SetMode(Timer::kMultiple);
    EXPECT_TRUE(Trainer::loadWaveForm(platform::FolderItem(supportFolder.dataHome() / "song.mp3")));
    EXPECT_EQ(window->labTrackName->Text(), "Filename: song.mp3");
    EXPECT_EQ(window->WaveformCanvas1->myPlayer, window->MoviePlayerW);
    EXPECT_EQ(window->waveTimer->Mode(), Timer::kOff);
    EXPECT_EQ(window->WaveformCanvas1->mPicture->Width(), 836);
}

// stopWaveThread stops the timer and zeroes runningThread, the same as a timeout does.
TEST_F(WaveformHooks, StopWaveThreadStopsTheTimerAndTheBuild) {
    window->waveTimer->SetMode(Timer::kMultiple);
    Trainer::runningThread.store(3);
    window->stopWaveThread();
    EXPECT_EQ(window->waveTimer->Mode(), Timer::kOff);
    EXPECT_EQ(Trainer::runningThread.load(), 0);
}

}  // namespace
