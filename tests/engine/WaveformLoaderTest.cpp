// Trainer.loadWaveForm's cases, the background build's hand-over, cancelling
// by a newer load and by the time-out.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/Trainer.h"
#include "engine/WavePictures.h"
#include "engine/WaveformCache.h"
#include "engine/WaveformLoader.h"
#include "tests/support/FakeWaveMovie.h"
#include "tests/support/FakeWaveformHost.h"
#include "tests/support/QtEventLoop.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TrainerScope.h"

namespace {

using testsupport::FakeSound;
using testsupport::FakeWaveMovie;
using wave::Placeholder;

// Fixture around a WaveformLoader with fake media, a fake host and a support folder. held.mp3's
// build blocks in its spans until released is set, so a test can keep a build running while it
// loads again or times out.
class WaveformLoading : public ::testing::Test, testsupport::WithQtApp {
  protected:
    testsupport::ScopedTrainer trainer{testsupport::ScopedTrainer::Start::StartValues};
    void SetUp() override {
        wave::completePictureKey.clear();
        media.sounds["a.mp3"] = testsupport::SwellingSound(30);
        media.sounds["b.mp3"] = testsupport::SwellingSound(40);
        FakeSound held = testsupport::SwellingSound(30);
        // Each span of held.mp3 polls released every millisecond on the build's thread.
        held.onSpan = [this](double) {
            while (!released.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        media.sounds["held.mp3"] = held;
        FakeSound mute = testsupport::SwellingSound(30);
        mute.unreadableFrom = 0;
        media.sounds["mute.mp3"] = mute;
        FakeSound broken = testsupport::SwellingSound(40);
        broken.unreadableFrom = 20;
        media.sounds["broken.mp3"] = broken;
        loader = std::make_unique<wave::WaveformLoader>(host, media.media());
        loader->setDecoders(2);
    }
    // released is set before the loader is reset, so no build stays waiting inside held.mp3's
    // spans.
    void TearDown() override {
        released.store(true);
        loader.reset();
    }

    // The song loading flow's part: hash key, cache lookup, then the waveform.
    bool load(const std::string& name) {
        // Mimics the song-loading flow. The picture-in-memory flag is cleared, the hash key is
        // "key-" plus the name (empty for no name), and checkHash runs on it. host.song gets a
        // fake movie only for names with a registered sound, so an unknown name leaves the
        // previous movie in place.
        Trainer::boolUseCachePic = false;
        Trainer::fileHash = name.empty() ? "" : "key-" + name;
        wave::checkHash(Trainer::fileHash);
        Trainer::strLoadedFilename = name;
        platform::FolderItem file;
        if (!name.empty()) file = platform::FolderItem(home.dataHome() / name);
        if (media.sounds.count(name)) {
            host.song = std::make_shared<FakeWaveMovie>(file, media.sounds[name]);
        }
        return loader->loadWaveForm(file);
    }
    bool waitForBuilds() {
        // Pumps Qt events until no build is running, so finished builds reach the GUI thread.
        // Returns false after 60 seconds.
        return testsupport::ProcessEventsUntil([&] { return loader->buildsRunning() == 0; },
                                               std::chrono::seconds(60));
    }
    bool cached(const std::string& name) const {
        // A cached picture is a file named by its key in the practello folder of the cache home.
        return std::filesystem::exists(home.cacheHome() / "practello" / ("key-" + name));
    }
    bool shows(Placeholder kind) const {
        return host.strip.mPicture &&
               host.strip.mPicture->image() == wave::makePlaceholder(kind)->image();
    }
    bool showsAWaveform() const {
        // A drawn waveform is any picture that matches none of the four placeholders a load or
        // build can show.
        return host.strip.mPicture && !shows(Placeholder::Generating) &&
               !shows(Placeholder::Flat) && !shows(Placeholder::Failure) &&
               !shows(Placeholder::Timeout);
    }

    testsupport::ScopedSupportFolder home;
    testsupport::FakeWaveformHost host;
    testsupport::FakeWaveMedia media;
    std::atomic<bool> released{false};
    std::unique_ptr<wave::WaveformLoader> loader;
};

// Each case sets the trainer's waveform settings and leaves an older build and its time-out
// looking as if they still run. It then checks what loadWaveForm returns, shows and starts.
TEST_F(WaveformLoading, CaseDispatch) {
    struct Case {
        const char* what;
        bool inMemory;
        int useWave;
        bool newWave;
        const char* song;
        bool result;
        const char* shows;  // "memory", "flat", "generating", "wave", "failure", "unchanged"
        bool timerRuns;
        int builds;
    } cases[] = {
        {"A: the song's picture is in memory", true, 1, true, "a.mp3", true, "memory", false, 0},
        {"B: waveforms off", false, 0, true, "a.mp3", true, "flat", false, 0},
        {"C: background build", false, 1, true, "held.mp3", true, "generating", true, 1},
        {"D: legacy creation", false, 1, false, "a.mp3", true, "wave", false, 0},
        {"D: legacy creation fails", false, 1, false, "not-a-movie.mp3", true, "failure", false, 0},
        {"E: no file", false, 1, true, "", false, "unchanged", false, 0},
        {"E: waveform setting out of range", false, 2, true, "a.mp3", false, "unchanged", false, 0},
    };
    // The in-memory picture is a flat placeholder with one pixel changed, so it can be told apart
    // from a freshly drawn Flat.
    const auto inMemory = wave::makePlaceholder(Placeholder::Flat);
    inMemory->image().setPixel(100, 5, 0xffffffff);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        released.store(false);
        Trainer::intUseWave = c.useWave;
        Trainer::boolNewWave = c.newWave;
        Trainer::strLoadedFilename = c.song;
        Trainer::fileHash = std::string("key-") + c.song;
        Trainer::picWaveForm = inMemory;
        // Only case A marks the picture as already at hand for this song.
        Trainer::boolUseCachePic = c.inMemory;
        Trainer::runningThread.store(99);  // an older build still running
        host.timerRunning = true;          // with its time-out armed
        // MarginLeft and the name label start at values a load would change, so the checks below
        // can see whether it touched them.
        host.strip.MarginLeft = 10;
        host.name = "unset";
        const auto before = host.strip.mPicture;
        platform::FolderItem file;
        if (*c.song) file = platform::FolderItem(home.dataHome() / c.song);

        EXPECT_EQ(loader->loadWaveForm(file), c.result);
        EXPECT_EQ(host.timerRunning, c.timerRuns);
        EXPECT_EQ(loader->buildsRunning(), c.builds);
        EXPECT_EQ(host.strip.MarginLeft, 0);
        EXPECT_NE(Trainer::runningThread.load(), 99) << "the older build is cancelled";
        const std::string s = c.shows;
        // Case E returns false and leaves the picture and labels alone. It still cancels the older
        // build, resets the margin and stops the time-out.
        if (s == "unchanged") {
            EXPECT_EQ(host.strip.mPicture, before);
            EXPECT_EQ(host.name, "unset") << "labels untouched";
            continue;
        }
        // Every case that shows a picture points the strip's player at the host's waveform player
        // and turns waveforms on.
        EXPECT_EQ(host.strip.myPlayer, host.waveformPlayer()) << "seeking works";
        EXPECT_TRUE(host.strip.useWave);
        EXPECT_EQ(host.name, std::string("Filename: ") + c.song);
        if (s == "memory") {
            EXPECT_EQ(host.strip.mPicture->image(), inMemory->image());
        }
        if (s == "flat") {
            EXPECT_TRUE(shows(Placeholder::Flat));
        }
        if (s == "generating") {
            EXPECT_TRUE(shows(Placeholder::Generating));
            // A background build arms a one-minute time-out and repaints at once, so the
            // Generating placeholder is seen.
            EXPECT_EQ(host.timerPeriod, 60000);
            EXPECT_TRUE(host.repaintedNow);
        }
        if (s == "failure") {
            EXPECT_TRUE(shows(Placeholder::Failure));
        }
        if (s == "wave") {
            EXPECT_TRUE(showsAWaveform());
            // The legacy creation runs with progress shown and caches its picture under the song's
            // key.
            EXPECT_TRUE(host.tasks.lastShowedProgress);
            EXPECT_TRUE(cached(c.song)) << "a legacy waveform goes to the cache";
        }
        // Lets case C's build finish before the next case, so each case starts with no build
        // running.
        released.store(true);
        ASSERT_TRUE(waitForBuilds());
    }
}

// With waveforms off no build starts, yet the labels still show the loaded song's name, its rate
// and a 16-bit sample size.
TEST_F(WaveformLoading, LabelsShowTheLoadedSongsRate) {
    media.sounds["low.mp3"] = testsupport::SwellingSound(5);
    media.sounds["low.mp3"].rate = 22050;
    Trainer::intUseWave = 0;
    ASSERT_TRUE(load("low.mp3"));
    EXPECT_EQ(host.name, "Filename: low.mp3");
    EXPECT_EQ(host.info, "Sample Rate: 22050 Hz\nSample Size: 16-bit");
}

// A finished background build is drawn, written to the cache and flagged in waveSuccess, and its
// time-out is stopped. A reload then finds it in memory.
TEST_F(WaveformLoading, FinishedBuildIsShownCachedAndKeptInMemory) {
    ASSERT_TRUE(load("a.mp3"));
    ASSERT_TRUE(waitForBuilds());
    EXPECT_TRUE(showsAWaveform());
    EXPECT_TRUE(cached("a.mp3"));
    EXPECT_TRUE(Trainer::waveSuccess);
    EXPECT_FALSE(host.timerRunning);

    // The same song again: from memory, without a build.
    ASSERT_TRUE(load("a.mp3"));
    EXPECT_EQ(loader->buildsRunning(), 0);
    EXPECT_TRUE(showsAWaveform());
}

// held.mp3's build is held in its first span while b.mp3 loads. Only b.mp3 may be installed, and
// the cache folder must end with exactly one file.
TEST_F(WaveformLoading, OnlyTheNewestLoadIsInstalledAndCached) {
    ASSERT_TRUE(load("held.mp3"));  // A: its build waits inside its first span
    ASSERT_TRUE(load("b.mp3"));     // B at once
    released.store(true);
    ASSERT_TRUE(waitForBuilds());
    EXPECT_TRUE(showsAWaveform());
    EXPECT_TRUE(cached("b.mp3"));
    EXPECT_FALSE(cached("held.mp3"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home.cacheHome() / "practello"),
                            std::filesystem::directory_iterator()),
              1);

    // B's picture is what B's key finds.
    auto picture = host.strip.mPicture;
    // Reloading b.mp3 shows the same picture its build installed.
    ASSERT_TRUE(load("b.mp3"));
    EXPECT_EQ(host.strip.mPicture->image(), picture->image());
}

// A build whose result reaches the GUI thread only after a newer load.
TEST_F(WaveformLoading, AFinishedBuildOfAnOlderLoadInstallsNothing) {
    ASSERT_TRUE(load("a.mp3"));
    while (loader->buildsComputing() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(load("b.mp3"));
    ASSERT_TRUE(waitForBuilds());
    // a.mp3's finished picture is not cached, and reloading b.mp3 needs no new build.
    EXPECT_FALSE(cached("a.mp3"));
    EXPECT_TRUE(cached("b.mp3"));
    ASSERT_TRUE(load("b.mp3"));
    EXPECT_EQ(loader->buildsRunning(), 0) << "b's waveform is in memory";
}

// Firing the time-out by hand stops the timer and shows the Timeout placeholder. The released
// build must then neither replace it nor write the cache.
TEST_F(WaveformLoading, TimeoutDuringABuildShowsTimeoutAndCachesNothing) {
    ASSERT_TRUE(load("held.mp3"));
    ASSERT_TRUE(host.timerRunning);
    loader->waveTimeout();
    EXPECT_FALSE(host.timerRunning);
    EXPECT_TRUE(shows(Placeholder::Timeout));
    released.store(true);
    ASSERT_TRUE(waitForBuilds());
    EXPECT_TRUE(shows(Placeholder::Timeout)) << "the cancelled build installs nothing";
    EXPECT_FALSE(cached("held.mp3"));
    EXPECT_FALSE(host.timerRunning);
}

// Both builds run at once. After release, the newest build's picture is shown and cached.
TEST_F(WaveformLoading, ReloadDuringABuildStartsANewOne) {
    ASSERT_TRUE(load("held.mp3"));
    ASSERT_TRUE(load("held.mp3"));  // same key, but memory holds only "Generating..."
    EXPECT_EQ(loader->buildsRunning(), 2);
    EXPECT_TRUE(host.timerRunning);
    released.store(true);
    ASSERT_TRUE(waitForBuilds());
    EXPECT_TRUE(showsAWaveform());
    EXPECT_TRUE(cached("held.mp3"));
}

// stopWaveThread stops the time-out and sets runningThread to 0. Once released, the build installs
// nothing, so Generating stays and nothing is cached.
TEST_F(WaveformLoading, UnloadCancelsTheBuild) {
    ASSERT_TRUE(load("held.mp3"));
    loader->stopWaveThread();
    EXPECT_FALSE(host.timerRunning);
    EXPECT_EQ(Trainer::runningThread.load(), 0);
    released.store(true);
    ASSERT_TRUE(waitForBuilds());
    EXPECT_TRUE(shows(Placeholder::Generating));
    EXPECT_FALSE(cached("held.mp3"));
}

// A sound unreadable from the start shows Failure, and one unreadable part-way shows a drawn
// waveform. Neither is cached, the timer stops and waveSuccess stays false.
TEST_F(WaveformLoading, BuildsThatCannotFinishAreShownButNotCached) {
    struct Case {
        const char* song;
        Placeholder orWave;
        bool wave;
    } cases[] = {{"mute.mp3", Placeholder::Failure, false},
                 {"broken.mp3", Placeholder::Flat, true}};
    for (const Case& c : cases) {
        ASSERT_TRUE(load(c.song));
        ASSERT_TRUE(waitForBuilds());
        if (c.wave) {
            EXPECT_TRUE(showsAWaveform()) << c.song;
        } else {
            EXPECT_TRUE(shows(c.orWave)) << c.song;
        }
        EXPECT_FALSE(cached(c.song)) << c.song;
        EXPECT_FALSE(host.timerRunning) << c.song;
        EXPECT_FALSE(Trainer::waveSuccess);
    }
}

}  // namespace
