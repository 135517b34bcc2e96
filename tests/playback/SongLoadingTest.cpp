// The loading flow on a real main window: what a plain load leaves, the
// song's hash key read in the background, files that are no song, the
// cancelled dialog, the same file again, playlist and loop names, the render
// quality, errors inside a load and a second load started inside the first.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QEventLoop>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/PlayerConstants.h"
#include "engine/WavePictures.h"
#include "engine/WaveformMedia.h"
#include "platform/media/Movie.h"
#include "platform/text/Text.h"
#include "playback/LoadNames.h"
#include "tests/playback/LoadingFixture.h"
#include "tests/support/LengthOnCue.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/PrivateTmpfs.h"
#include "tests/support/ProcessMemory.h"
#include "tests/support/ResourceLimits.h"
#include "tests/support/ScopedEnv.h"

namespace {

using platform::FolderItem;

const char* const kNoSong = "Error Loading Track:\nCould not import audio data.";
// What a refused song may cost: a small song's memory (a loaded 5-minute
// song is resident in some 44 MB).
constexpr double kSmallSongMb = 64;

TEST(LoadNames, LoopThenPlaylistThenSongByTheFilesOwnName) {
    struct Case {
        const char* name;
        LoadKind kind;
        const char* shown;
    };
    const Case cases[] = {
        {.name = "song.mp3", .kind = LoadKind::Song, .shown = "song.mp3"},
        {.name = "Take 1.PRACTELLO", .kind = LoadKind::LoopFile, .shown = "Take 1"},
        {.name = ".practello", .kind = LoadKind::LoopFile, .shown = ""},
        {.name = "set.PrPlaylist", .kind = LoadKind::PlaylistFile, .shown = "set.PrPlaylist"},
        // Read once, as the loop file it is, never handed to the playlist reader.
        {.name = "x.prplaylist.practello", .kind = LoadKind::LoopFile, .shown = "x.prplaylist"},
        {.name = "x.practello.mp3", .kind = LoadKind::Song, .shown = "x.practello.mp3"},
        {.name = "practello",
         .kind = LoadKind::Song,
         .shown = "practello"},  // shorter than the suffix
        {.name = "", .kind = LoadKind::Song, .shown = ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(loadKindOf(c.name), c.kind) << c.name;
        EXPECT_EQ(displayNameOf(c.name), c.shown) << c.name;
    }
}

using SongLoading = LoadingTest;

TEST_F(SongLoading, PlainLoadShowsTheSongAtItsStartWithFreshValues) {
    makeWindow();
    Trainer::intRepeat = 1;
    Trainer::intSpeed = 1.5;
    Trainer::intPitch = 300;
    Trainer::intCleared = 1;
    load(song("tone.wav", 3.0));

    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(Trainer::boolTrackLoaded);
    EXPECT_TRUE(window->MoviePlayer1->HasMovie());
    EXPECT_EQ(window->labTrackName->Text(), "Filename: tone.wav");
    EXPECT_EQ(window->labTrackInfo->Text(), "Sample Rate: 44100 Hz\nSample Size: 16-bit");
    EXPECT_EQ(window->labPosition->Text(), "00:00:00.00");
    EXPECT_EQ(window->labTempo->Text(), "100%");
    EXPECT_EQ(window->labSelStart->Text(), "--:--:--");
    EXPECT_DOUBLE_EQ(Trainer::intSelStart, 0.0);
    EXPECT_NEAR(Trainer::intSelEnd, 3.0, 0.001);
    EXPECT_EQ(Trainer::intLength, 3);
    EXPECT_DOUBLE_EQ(Trainer::intSpeed, 1.0);
    EXPECT_EQ(Trainer::intPitch, 0);
    EXPECT_EQ(Trainer::intCleared, 0);
    EXPECT_EQ(Trainer::intRepeat, 0);
    EXPECT_EQ(Trainer::intPlayType, PlayType::Stopped);
    EXPECT_TRUE(Trainer::boolMenuEnabled);
    EXPECT_EQ(Trainer::strLoadFileBackup, "tone.wav");
    EXPECT_EQ(Trainer::fileTrackBackup, song());
    EXPECT_EQ(Trainer::fileMovie, song());
    EXPECT_NEAR(player().SelLength(), Trainer::intSelEnd, 1e-9);
    EXPECT_EQ(Trainer::intButton[SkinButtonIndex::Pause], 1);
    EXPECT_EQ(Trainer::intButton[SkinButtonIndex::ClearMarks], 1);
    EXPECT_EQ(Trainer::intButton[SkinButtonIndex::MarkIn], 0);

    // The song's key and then its waveform are worked out in the background;
    // the waveform lands in the cache under the key.
    ASSERT_TRUE(waveformSettled());
    EXPECT_EQ(Trainer::fileHash.size(), 31u);
    EXPECT_TRUE(Trainer::waveSuccess);
    EXPECT_TRUE(std::filesystem::exists(cacheFile(Trainer::fileHash)));
    EXPECT_EQ(window->waveTimer->Mode(), platform::Timer::kOff);
}

// The information label tells the song's own rate and sample size: PCM's and
// FLAC's stored size, and for a lossy song the size of its decoded samples.
TEST_F(SongLoading, TheInformationShowsTheSongsOwnSampleSize) {
    makeWindow();
    using testsupport::SongFormat;
    struct Case {
        const char* name;
        SongFormat format;
        int rate;
        int bitsPerSample;  // as made
        const char* info;
    };
    const Case cases[] = {
        {.name = "16.wav",
         .format = SongFormat::Wav,
         .rate = 44100,
         .bitsPerSample = 16,
         .info = "Sample Rate: 44100 Hz\nSample Size: 16-bit"},
        {.name = "24.wav",
         .format = SongFormat::Wav,
         .rate = 96000,
         .bitsPerSample = 24,
         .info = "Sample Rate: 96000 Hz\nSample Size: 24-bit"},
        {.name = "24.flac",
         .format = SongFormat::Flac,
         .rate = 48000,
         .bitsPerSample = 24,
         .info = "Sample Rate: 48000 Hz\nSample Size: 24-bit"},
        {.name = "16.flac",
         .format = SongFormat::Flac,
         .rate = 44100,
         .bitsPerSample = 16,
         .info = "Sample Rate: 44100 Hz\nSample Size: 16-bit"},
        {.name = "song.mp3",
         .format = SongFormat::Mp3,
         .rate = 44100,
         .bitsPerSample = 16,
         .info = "Sample Rate: 44100 Hz\nSample Size: 32-bit"},  // decoded as floats
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = songs / c.name;
        testsupport::encodeSong(path, c.format, 1.0, 2, c.rate, 440,
                                {.bitsPerSample = c.bitsPerSample});
        load(FolderItem(path));
        ASSERT_TRUE(Trainer::boolTrackLoaded);
        EXPECT_EQ(window->labTrackInfo->Text(), c.info);
        ASSERT_TRUE(waveformSettled());
    }
}

// The hashing step of the window's waveform loader held until the test lets
// it go: a held file waits for the release, noting when the loader says it is
// no longer wanted (and giving up then when it heeds that), then is read as
// the program reads it. Other files are read at once.
struct HeldKey {
    std::filesystem::path file;
    bool heedsStop = true;
    std::mutex m;
    std::condition_variable changed;
    bool released = false;
    bool reading = false;
    bool toldToStop = false;

    void release() {
        const std::lock_guard lock(m);
        released = true;
        changed.notify_all();
    }
    bool isReading() {
        const std::lock_guard lock(m);
        return reading;
    }
    bool wasToldToStop() {
        const std::lock_guard lock(m);
        return toldToStop;
    }
};

void holdKeys(frmMainWindow& window, const std::shared_ptr<HeldKey>& held) {
    wave::WaveformMedia media = wave::programWaveformMedia();
    media.readDigest = [held](const FolderItem& file, const std::function<bool()>& stillWanted)
        -> std::optional<modReusableMethods::FileDigest> {
        if (file.path() == held->file) {
            std::unique_lock lock(held->m);
            held->reading = true;
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!held->released && std::chrono::steady_clock::now() < limit) {
                if (!stillWanted()) {
                    held->toldToStop = true;
                    if (held->heedsStop) return std::nullopt;
                }
                // The loader's signal is a flag: it is asked again shortly.
                held->changed.wait_for(lock, std::chrono::milliseconds(1));
            }
        }
        return modReusableMethods::readMD5FileHash(file, [] { return true; });
    };
    waveformOf(window).setMedia(media);
}

std::string keyOf(const FolderItem& file) {
    const std::string key = modReusableMethods::getMD5FileHash(file).substr(0, 31);
    modReusableMethods::forgetHashMemo();
    return key;
}

bool stripShows(frmMainWindow& window, wave::Placeholder kind) {
    const platform::PicturePtr& shown = window.WaveformCanvas1->mPicture;
    return shown && shown->image() == wave::makePlaceholder(kind)->image();
}

// The song loads and plays while its key is read; then the key finds its
// cached picture, or the build runs and caches under it.
TEST_F(SongLoading, TheSongPlaysWhileItsKeyIsReadThenTheKeyFindsOrBuildsItsWaveform) {
    makeWindow();
    struct Case {
        const char* what;
        bool cached;
    };
    const Case cases[] = {
        {.what = "a picture cached under the key", .cached = true},
        {.what = "nothing cached yet", .cached = false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        const FolderItem file = song("song" + std::to_string(n) + ".wav", 3.0 + n);
        const std::string key = keyOf(file);
        if (c.cached) {
            const auto seeded = wave::makePlaceholder(wave::Placeholder::Flat);
            seeded->image().setPixel(100, 5, 0xffff0000);
            wave::saveCachePicture(seeded, key, true);
            wave::installIncompletePicture(nullptr);
        }
        auto held = std::make_shared<HeldKey>();
        held->file = file.path();
        holdKeys(*window, held);

        load(file);
        ASSERT_TRUE(Trainer::boolTrackLoaded);
        ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return held->isReading(); },
                                                    std::chrono::seconds(60)));
        EXPECT_TRUE(Trainer::fileHash.empty());
        EXPECT_TRUE(stripShows(*window, wave::Placeholder::Generating));
        EXPECT_EQ(window->labTrackName->Text(), "Filename: " + file.Name());
        EXPECT_EQ(window->waveTimer->Mode(), platform::Timer::kOff);
        window->doPlay();
        ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return player().Position() > 0; },
                                                    std::chrono::seconds(60)));
        EXPECT_TRUE(Trainer::fileHash.empty()) << "the key is still being read";
        window->doPause();

        held->release();
        ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return Trainer::fileHash == key; },
                                                    std::chrono::seconds(60)));
        EXPECT_FALSE(stripShows(*window, wave::Placeholder::Generating) && c.cached);
        EXPECT_EQ(wave::completePictureKey == key, c.cached) << "the cached picture is shown";
        EXPECT_EQ(waveformOf(*window).buildsRunning(), c.cached ? 0 : 1);
        EXPECT_EQ(window->waveTimer->Mode(),
                  c.cached ? platform::Timer::kOff : platform::Timer::kMultiple);
        ASSERT_TRUE(waveformSettled());
        EXPECT_TRUE(std::filesystem::exists(cacheFile(key)));
        EXPECT_EQ(wave::completePictureKey, key);
        EXPECT_FALSE(stripShows(*window, wave::Placeholder::Generating));
    }
}

// A second song loaded while the first's key is read tells the first's
// reading to end, and the first's key never lands, even when its reading
// finishes after all.
TEST_F(SongLoading, ASecondLoadWhileTheFirstsKeyIsReadEndsIt) {
    makeWindow();
    const FolderItem first = song("first.wav", 3.0);
    const FolderItem second = song("second.wav", 4.0);
    const std::string firstKey = keyOf(first);
    const std::string secondKey = keyOf(second);
    auto held = std::make_shared<HeldKey>();
    held->file = first.path();
    held->heedsStop = false;
    holdKeys(*window, held);

    load(first);
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return held->isReading(); },
                                                std::chrono::seconds(60)));
    load(second);
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return held->wasToldToStop(); },
                                                std::chrono::seconds(60)));
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return Trainer::fileHash == secondKey; },
                                                std::chrono::seconds(60)));
    held->release();  // the first's reading ends with its key after all
    ASSERT_TRUE(waveformSettled());
    EXPECT_EQ(Trainer::fileHash, secondKey);
    EXPECT_EQ(window->labTrackName->Text(), "Filename: second.wav");
    EXPECT_TRUE(std::filesystem::exists(cacheFile(secondKey)));
    EXPECT_FALSE(std::filesystem::exists(cacheFile(firstKey)));
    EXPECT_EQ(modReusableMethods::getMD5FileHash(second).substr(0, 31), secondKey);
}

// The unload and the window's close while a key is read tell the reading to
// end; neither waits for the whole file, and no key lands.
TEST_F(SongLoading, UnloadOrCloseWhileTheKeyIsReadEndsTheReading) {
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "close" : "unload");
        makeWindow();
        const FolderItem file = song("tone.wav", 3.0);
        auto held = std::make_shared<HeldKey>();
        held->file = file.path();
        holdKeys(*window, held);
        load(file);
        ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return held->isReading(); },
                                                    std::chrono::seconds(60)));
        if (close) {
            window->close();
            window.reset();  // joins the reading
            EXPECT_TRUE(held->wasToldToStop());
        } else {
            window->clearPlayer();
            ASSERT_TRUE(waveformSettled());
            EXPECT_TRUE(held->wasToldToStop());
            EXPECT_TRUE(Trainer::fileHash.empty());
            EXPECT_EQ(window->waveTimer->Mode(), platform::Timer::kOff);
        }
    }
}

TEST_F(SongLoading, MarksAndLengthAreTheDecodedDurationNotTheHeadersClaim) {
    makeWindow();
    // The header claims ten seconds; the file holds two.
    const auto path = songs / "claims.wav";
    testsupport::writeWavClaiming(path, testsupport::makeTone(2.0, 2, 44100, 440.0), 2, 44100,
                                  10 * 44100);
    load(FolderItem(path));
    ASSERT_TRUE(Trainer::boolTrackLoaded);
    // The header's claim stands until the measured length arrives.
    ASSERT_TRUE(testsupport::ProcessEventsUntil([] { return Trainer::intLength == 2; },
                                                std::chrono::seconds(60)));
    EXPECT_NEAR(Trainer::intSelEnd, 2.0, 0.01);
    EXPECT_NEAR(player().SelLength(), 2.0, 0.01);
}

// An MP3 without a frame-count header plays at once: its length follows from
// its packets, off the window's thread, and a section the user marked
// meanwhile stays.
TEST_F(SongLoading, AnEstimatedLengthGivesWayToTheMeasuredOneUnlessTheUserMarked) {
    makeWindow();
    const auto path = songs / "plain.mp3";
    testsupport::encodeSong(path, testsupport::SongFormat::Mp3, 20.0, 2, 44100, 440,
                            {.xingHeader = false});
    const double measured = platform::Movie::Open(FolderItem(path))->DurationMBS();
    for (bool marked : {false, true}) {
        SCOPED_TRACE(marked ? "marked meanwhile" : "whole song");
        load(FolderItem(path));
        ASSERT_TRUE(Trainer::boolTrackLoaded);
        if (marked) {
            Trainer::intSelStart = 1;
            Trainer::intSelEnd = 5;
            Trainer::intCleared = 1;
        }
        ASSERT_TRUE(testsupport::ProcessEventsUntil(
            [&] { return !window->findChild<QTimer*>("songLengthWatch"); },
            std::chrono::seconds(60)));
        EXPECT_EQ(Trainer::intLength, 20);
        EXPECT_DOUBLE_EQ(Trainer::intSelEnd, marked ? 5.0 : measured);
        if (!marked) {
            // The player's own decode settles its end.
            ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return player().IsFullyDecoded(); },
                                                        std::chrono::seconds(60)));
            EXPECT_NEAR(player().SelLength(), measured, 1e-3);
        }
    }
}

// Waits for done without running the window's events, as while the song's
// measured length has not reached the window yet.
bool WaitWithoutEvents(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A long VBR MP3 without a frame-count header whose container estimates a
// fraction of its length: the user presses space and "i" a second later,
// before the measured length has reached the window. The mark out still
// stands at the estimated end, so it becomes the song's end when the length
// comes, and a loop saved then holds that end; a mark out the user set ("o")
// stays.
TEST_F(SongLoading, AMarkInBeforeTheMeasuredLengthLeavesTheMarkOutAtTheSongsEnd) {
    makeWindow();
    // Sixteen minutes, estimated at about two.
    const auto path = testsupport::estimatedShortMp3(songs.path(), 60);
    const double measured = platform::Movie::Open(FolderItem(path))->DurationMBS();
    ASSERT_NEAR(measured, 964, 1);
    for (bool markOut : {false, true}) {
        SCOPED_TRACE(markOut ? "the user's mark out" : "mark in only");
        testsupport::ScopedLengthCue cue(path, testsupport::LengthArrives::WhenReleased);
        load(FolderItem(path));
        ASSERT_TRUE(Trainer::boolTrackLoaded);
        ASSERT_TRUE(window->findChild<QTimer*>("songLengthWatch")) << "the length is to come";
        const double estimatedEnd = Trainer::intSelEnd;
        ASSERT_LT(estimatedEnd, measured / 2);

        testsupport::TypeKey(*window, Qt::Key_Space, " ");
        ASSERT_TRUE(WaitWithoutEvents([&] { return player().Position() >= 1.0; }));
        testsupport::TypeKey(*window, Qt::Key_I, "i");
        const double markIn = Trainer::intSelStart;
        ASSERT_GE(markIn, 1.0);
        if (markOut) {
            ASSERT_TRUE(WaitWithoutEvents([&] { return player().Position() >= markIn + 0.5; }));
            testsupport::TypeKey(*window, Qt::Key_O, "o");
        }
        const double expectedEnd = markOut ? Trainer::intSelEnd : measured;
        EXPECT_EQ(window->labSelEnd->Text(),
                  Trainer::getTimecode(markOut ? expectedEnd : estimatedEnd));

        cue.Release();
        ASSERT_TRUE(testsupport::ProcessEventsUntil(
            [&] { return !window->findChild<QTimer*>("songLengthWatch"); },
            std::chrono::seconds(60)));
        EXPECT_EQ(Trainer::intLength, platform::SaturatingInt32(measured));
        EXPECT_DOUBLE_EQ(Trainer::intSelStart, markIn);
        EXPECT_DOUBLE_EQ(Trainer::intSelEnd, expectedEnd);
        EXPECT_EQ(Trainer::intCleared, 1);
        EXPECT_EQ(window->labSelStart->Text(), Trainer::getTimecode(markIn));
        EXPECT_EQ(window->labSelEnd->Text(), Trainer::getTimecode(expectedEnd));
        EXPECT_NEAR(window->WaveformCanvas1->outMarker, expectedEnd / measured, 1e-9);
        EXPECT_NEAR(player().SelStart() + player().SelLength(),
                    std::min(expectedEnd, player().Duration()), 1e-3);

        const auto loop = songs / (markOut ? "out.practello" : "in.practello");
        dialogs.saveAnswers.push_back(FolderItem(loop));
        window->doSave();
        const std::string saved = modReusableMethods::fileToString(FolderItem(loop));
        EXPECT_NE(saved.find("[end]\n" + platform::Str(expectedEnd) + "\n"), std::string::npos)
            << saved;
        EXPECT_NE(saved.find("[length]\n" + platform::Str(Trainer::intLength) + "\n"),
                  std::string::npos)
            << saved;
    }
    window->clearPlayer();  // the long song's waveform build ends here
}

// A loop file loaded before its song's measured length is known: its marks
// are held to the container's estimate while the song starts, then to the
// measured length, so marks past a too short estimate are not cut there. A
// mark out stored at the estimated end (saved before an earlier measurement)
// is the song's end, also when the length is there before the load asks for
// it; so is one at the estimate's whole seconds stored with those as the
// length (the end the mark verbs fell back to), but with any other length
// it is a mark the user set there. What the user marks meanwhile stays,
// except a mark out still at the estimated end, which is the loop's.
TEST_F(SongLoading, ALoopFilesMarksAreHeldToTheMeasuredLengthNotTheEstimate) {
    using testsupport::LengthArrives;
    makeWindow();
    const auto path = testsupport::estimatedShortMp3(songs.path());
    const std::shared_ptr<platform::Movie> opened = platform::Movie::Open(FolderItem(path));
    const double estimate = opened->EstimatedDurationMBS();
    const double measured = opened->DurationMBS();
    ASSERT_NEAR(measured, 20.0, 0.2);
    ASSERT_LT(estimate, 6);

    // The end the mark verbs fall back to while only the estimate is known.
    const double estimatedWhole = std::trunc(estimate);
    ASSERT_GT(estimatedWhole, 1);

    enum class Keys { None, MarkIn, MarkInAndOut };  // at 1 s, and at 4.5 s
    struct Case {
        const char* what;
        double start, end;          // as stored
        Keys keys;                  // pressed before the length comes
        double heldStart, heldEnd;  // afterwards
        LengthArrives arrives = LengthArrives::WhenReleased;
        std::int32_t length = 20;  // as stored
    };
    const Case cases[] = {
        {.what = "marks past the estimate",
         .start = 8,
         .end = 15,
         .keys = Keys::None,
         .heldStart = 8,
         .heldEnd = 15},
        {.what = "a mark out past the end",
         .start = 2,
         .end = 30,
         .keys = Keys::None,
         .heldStart = 2,
         .heldEnd = measured},
        {.what = "a mark out stored at the estimated end",
         .start = 2,
         .end = estimate,
         .keys = Keys::None,
         .heldStart = 2,
         .heldEnd = measured},
        {.what = "a mark out stored at the estimated end, the length there at once",
         .start = 2,
         .end = estimate,
         .keys = Keys::None,
         .heldStart = 2,
         .heldEnd = measured,
         .arrives = LengthArrives::BeforeTheFirstQuestion},
        {.what = "a mark out stored at the estimate's whole seconds, the length with it",
         .start = 0.5,
         .end = estimatedWhole,
         .keys = Keys::None,
         .heldStart = 0.5,
         .heldEnd = 20,
         .length = std::int32_t(estimatedWhole)},
        {.what = "a mark out stored at the estimate's whole seconds, the song's length with it",
         .start = 0.5,
         .end = estimatedWhole,
         .keys = Keys::None,
         .heldStart = 0.5,
         .heldEnd = estimatedWhole},
        {.what = "the user's mark in",
         .start = 2,
         .end = 15,
         .keys = Keys::MarkIn,
         .heldStart = 1,
         .heldEnd = 15},
        {.what = "the user's own marks",
         .start = 8,
         .end = 15,
         .keys = Keys::MarkInAndOut,
         .heldStart = 1,
         .heldEnd = 4.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string loop = "[filetype]\npractello\n[track]\n" + path.string() +
                                 "\n[start]\n" + platform::Str(c.start) + "\n[end]\n" +
                                 platform::Str(c.end) + "\n[cleared]\n1\n[length]\n" +
                                 platform::Str(c.length) + "\n";
        testsupport::ScopedLengthCue cue(path, c.arrives);
        load(FolderItem(songs.write("take.practello", loop)));
        ASSERT_TRUE(Trainer::boolTrackLoaded);
        // The estimate, or as far as the decoder has already got if that is
        // further: under load it may be well past the estimate by now.
        if (c.arrives == LengthArrives::WhenReleased) {
            ASSERT_LT(Trainer::intLength, 20) << "held to what is known before the measurement";
        }
        if (c.keys != Keys::None) {
            player().SetPosition(1);
            testsupport::TypeKey(*window, Qt::Key_I, "i");
        }
        if (c.keys == Keys::MarkInAndOut) {
            ASSERT_TRUE(WaitWithoutEvents([&] { return player().Duration() >= 4.5; }));
            player().SetPosition(4.5);
            testsupport::TypeKey(*window, Qt::Key_O, "o");
        }
        cue.Release();
        ASSERT_TRUE(testsupport::ProcessEventsUntil(
            [&] { return !window->findChild<QTimer*>("songLengthWatch"); },
            std::chrono::seconds(60)));
        EXPECT_EQ(Trainer::intLength, 20);
        EXPECT_DOUBLE_EQ(Trainer::intSelStart, c.heldStart);
        EXPECT_DOUBLE_EQ(Trainer::intSelEnd, c.heldEnd);
        EXPECT_EQ(Trainer::intCleared, 1);
        EXPECT_NEAR(window->WaveformCanvas1->outMarker, c.heldEnd / measured, 1e-9);
        EXPECT_EQ(window->labSelEnd->Text(), Trainer::getTimecode(c.heldEnd));
        ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return player().IsFullyDecoded(); },
                                                    std::chrono::seconds(60)));
        EXPECT_NEAR(player().SelStart(), c.heldStart, 1e-3);
        EXPECT_NEAR(player().SelStart() + player().SelLength(), c.heldEnd, 1e-3);
    }
}

TEST_F(SongLoading, AFileThatIsNoSongLeavesTheEmptyPlayerAndStopsTheOldBuild) {
    makeWindow();
    struct Case {
        const char* what;
        FolderItem file;
        std::string reason;  // the message's last line
    };
    std::filesystem::create_directory(songs / "folder.mp3");
    const auto noSamples = songs / "no-samples.wav";
    testsupport::writeWav(noSamples, {}, 2, 44100);
    const Case cases[] = {
        {.what = "a folder",
         .file = FolderItem(songs / "folder.mp3"),
         .reason = "It is a folder, not a file."},
        {.what = "a text file named .mp3",
         .file = FolderItem(songs.write("notes.mp3", "hello\n")),
         .reason = "The file is not a song or movie that can be read."},
        {.what = "an empty file",
         .file = FolderItem(songs.write("empty.wav", "")),
         .reason = "The file is empty."},
        {.what = "a file that is gone",
         .file = FolderItem(songs / "gone.wav"),
         .reason = "The file does not exist."},
        // A valid song file of no samples: nothing to play.
        {.what = "a WAV without samples",
         .file = FolderItem(noSamples),
         .reason = "There is no sound in the file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A song whose waveform is still being built.
        modReusableMethods::forgetHashMemo();
        wave::completePictureKey.clear();
        std::filesystem::remove_all(support.cacheHome() / "practello");
        load(song());
        ASSERT_TRUE(Trainer::boolTrackLoaded);
        dialogs.messages.clear();

        load(c.file);
        // A song's want of samples is known once its length is measured.
        EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return !dialogs.messages.empty(); },
                                                    std::chrono::seconds(60)));
        EXPECT_EQ(dialogs.messages,
                  std::vector<std::string>{std::string(kNoSong) + "\n" + c.reason});
        EXPECT_FALSE(Trainer::boolTrackLoaded);
        EXPECT_FALSE(window->MoviePlayer1->HasMovie());
        EXPECT_FALSE(Trainer::boolMenuEnabled);
        EXPECT_EQ(window->labTrackName->Text(), "Filename: <none loaded> ");
        EXPECT_EQ(window->labTrackInfo->Text(), "Sample Rate: \nSample Size: ");
        EXPECT_EQ(Trainer::runningThread.load(), 0);
        EXPECT_EQ(window->waveTimer->Mode(), platform::Timer::kOff);
        // No late picture of the old song lands on the empty strip.
        const platform::PicturePtr shown = window->WaveformCanvas1->mPicture;
        ASSERT_TRUE(waveformSettled());
        EXPECT_EQ(window->WaveformCanvas1->mPicture, shown);
    }
}

// A song found to hold no sound says so once, even while its message box
// waits (a real box runs the event loop, where the watch for the song's
// length goes on), whether the length came before the load ended or after:
// a WAV without samples, an M4A whose packet sizes are damaged (its header
// alone opens; the worker that reads it whole cannot, and says so), and
// fragments whose third one claims 67 million packets in a few kilobytes
// (every reader refuses it before FFmpeg would set aside over half a
// gigabyte for it).
TEST_F(SongLoading, ASongWithoutSoundIsRefusedOnceWhileItsMessageWaits) {
    makeWindow();
    const auto plain = songs / "plain.m4a";
    testsupport::encodeSong(plain, testsupport::SongFormat::M4a, 1.0, 1, 44100, 440);
    const auto fragments = songs / "fragments.m4a";
    testsupport::copySong(
        plain, fragments,
        {.muxer = "mp4", .muxerOptions = "movflags=frag_keyframe+empty_moov:frag_duration=250000"});
    testsupport::claimRunPackets(fragments, 2, 67'000'000);
    const auto noSamples = songs / "no-samples.wav";
    testsupport::writeWav(noSamples, {}, 2, 44100);
    const auto damaged = songs / "damaged.m4a";
    testsupport::encodeSong(damaged, testsupport::SongFormat::M4a, 1.0, 1, 44100, 440);
    {
        std::fstream file(damaged, std::ios::in | std::ios::out | std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(file), {}};
        const std::size_t sizes = bytes.find("stsz");
        ASSERT_NE(sizes, std::string::npos);
        file.seekp(static_cast<std::streamoff>(sizes + 12));  // its count of packets
        file.write("\x7f\xff\xff\xff", 4);
    }
    platform::dialogHooks().msgBox = [&](const std::string& text) {
        dialogs.messages.push_back(text);
        QEventLoop box;
        QTimer::singleShot(300, &box, &QEventLoop::quit);
        box.exec();
    };
    const struct {
        FolderItem file;
        std::string reason;  // the message's last line
    } cases[] = {
        {.file = FolderItem(noSamples), .reason = "There is no sound in the file."},
        {.file = FolderItem(damaged),
         .reason = "The file is not a song or movie that can be read."},
        {.file = FolderItem(fragments),
         .reason = "The file is damaged: its fragments claim 67,000,000 packets of sound, and the "
                   "file holds " +
                   testsupport::sizeAsTold(fragments) + "."},
    };
    for (const auto& [file, reason] : cases) {
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(file.Name() + " round " + std::to_string(round));
            dialogs.messages.clear();
            const double memoryBefore = testsupport::RssMb();
            testsupport::ResetPeakRss();
            load(file);
            EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return !dialogs.messages.empty(); },
                                                        std::chrono::seconds(60)));
            // Time for a second message to come, were there one.
            testsupport::ProcessEventsUntil([] { return false; }, std::chrono::milliseconds(400));
            EXPECT_EQ(dialogs.messages,
                      std::vector<std::string>{std::string(kNoSong) + "\n" + reason});
            EXPECT_LT(testsupport::PeakRssMb() - memoryBefore, kSmallSongMb);
            EXPECT_FALSE(Trainer::boolTrackLoaded);
            EXPECT_FALSE(window->MoviePlayer1->HasMovie());
        }
    }
}

// A rate no recording has is refused with the load's message and the rate
// named, and a song
// whose decoded sound has no room in scratch storage (here a file-size limit
// leaves the temporary folder none, and the anonymous allowance of 256 MB is
// too small for half an hour) says so.
TEST_F(SongLoading, ASongThatCannotBeHeldIsRefusedWithAMessage) {
    makeWindow();
    const auto oneHertz = songs / "one-hertz.wav";
    testsupport::writeWav(oneHertz, std::vector<std::int16_t>(100, 1000), 1, 1);
    const auto halfHour = songs / "half-hour.wav";
    testsupport::writeWav(halfHour, testsupport::makeTone(1800, 1, 1000, 100), 1, 1000);
    struct Case {
        const char* what;
        FolderItem file;
        std::string message;
    };
    const Case cases[] = {
        {.what = "a rate of 1 Hz",
         .file = FolderItem(oneHertz),
         .message = std::string(kNoSong) + "\nThe sample rate 1 Hz is below 1000 Hz."},
        {.what = "no room for the decoded sound",
         .file = FolderItem(halfHour),
         .message = std::string(kNoSong) +
                    "\nThere is no room for its decoded sound (302 MB) in the temporary folder " +
                    std::filesystem::temp_directory_path().string() +
                    ": this program may make no file there larger than 1 MB (its file size "
                    "limit)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.messages.clear();
        {
            testsupport::FileSizeLimit limit(1 << 20);
            ASSERT_TRUE(limit.active());
            load(c.file);
        }
        EXPECT_EQ(dialogs.messages, std::vector<std::string>{c.message});
        EXPECT_FALSE(Trainer::boolTrackLoaded);
        EXPECT_FALSE(window->MoviePlayer1->HasMovie());
    }
}

// A temporary folder that cannot hold the decoded sound is named with what
// is wrong with it: it cannot be written (a read-only file system with
// room), or it is full, with the room it has left (none, or a few MB). Each
// is a tmpfs of the test's own, in a run of its own.
TEST_F(SongLoading, ATemporaryFolderWithoutRoomIsNamedWithItsCause) {
    if (!testsupport::HasOwnMounts()) return testsupport::RerunWithOwnMounts();
    makeWindow();
    const auto halfHour = songs / "half-hour.wav";
    testsupport::writeWav(halfHour, testsupport::makeTone(1800, 1, 1000, 100), 1, 1000);
    const std::string noRoom = std::string(kNoSong) +
                               "\nThere is no room for its decoded sound (302 MB) in the "
                               "temporary folder ";
    using State = testsupport::PrivateTmpfs::State;
    struct Case {
        const char* what;
        State state;
        std::size_t bytes;
        std::string cause;
    };
    const Case cases[] = {
        {.what = "read-only",
         .state = State::ReadOnly,
         .bytes = std::size_t{2} << 30,
         .cause = ": it cannot be written (Read-only file system)."},
        {.what = "full",
         .state = State::Full,
         .bytes = std::size_t{1} << 20,
         .cause = ": it is full (0 MB free)."},
        {.what = "a few MB free",
         .state = State::Empty,
         .bytes = std::size_t{3} << 20,
         .cause = ": it is full (3 MB free)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto folder = songs / (std::string("temporary-") + c.what);
        std::filesystem::create_directory(folder);
        testsupport::PrivateTmpfs mount(folder, c.bytes, c.state);
        ASSERT_TRUE(mount.active()) << mount.why();
        testsupport::ScopedEnv temporary("TMPDIR", folder.string());
        dialogs.messages.clear();
        load(FolderItem(halfHour));
        EXPECT_EQ(dialogs.messages, std::vector<std::string>{noRoom + folder.string() + c.cause});
        EXPECT_FALSE(Trainer::boolTrackLoaded);
        EXPECT_FALSE(window->MoviePlayer1->HasMovie());
    }
}

TEST_F(SongLoading, CancellingTheDialogKeepsTheLoadedSong) {
    makeWindow();
    load(song());
    ASSERT_TRUE(Trainer::boolTrackLoaded);
    // As if it played as a playlist song that is not the last one.
    Trainer::intPlaylist = 1;
    window->lstPlaylist->AddRow("a");
    window->lstPlaylist->AddRow("b");
    window->lstPlaylist->SetCell(0, 2, "*");
    Trainer::intPlaying = 1;
    window->doLoad();  // the open dialog is cancelled
    EXPECT_EQ(dialogs.opens, 1);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(window->MoviePlayer1->HasMovie());
    EXPECT_FALSE(Trainer::boolTrackLoaded);
    EXPECT_TRUE(Trainer::fileTrack.isNil());
    EXPECT_EQ(window->labTrackName->Text(), "Filename: tone.wav");
    EXPECT_FALSE(Trainer::boolMovingPlaylist) << "the load's stop is the user's: no advance";
}

TEST_F(SongLoading, TheSameFileAgainShowsItsPictureWithoutANewBuild) {
    makeWindow();
    load(song());
    ASSERT_TRUE(waveformSettled());
    const platform::PicturePtr picture = Trainer::picWaveForm;
    load(song());
    EXPECT_TRUE(Trainer::boolTrackLoaded);
    EXPECT_TRUE(Trainer::boolUseCachePic);
    EXPECT_EQ(Trainer::picWaveForm, picture);
    EXPECT_EQ(waveformOf(*window).buildsRunning(), 0);
    EXPECT_EQ(window->waveTimer->Mode(), platform::Timer::kOff);
}

TEST_F(SongLoading, APlaylistFileShowsThePanelAndKeepsTheSong) {
    makeWindow();
    load(song());
    ASSERT_EQ(window->Width(), 744);
    load(FolderItem(songs.write("Set.PRPLAYLIST", "playlist\n")));
    EXPECT_EQ(Trainer::intPlaylist, 1);
    EXPECT_EQ(window->Width(), 1000);
    EXPECT_TRUE(window->MoviePlayer1->HasMovie());
    EXPECT_EQ(window->labTrackName->Text(), "Filename: tone.wav");
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(SongLoading, ALoopFileNamedLikeAPlaylistIsReadOnlyAsALoop) {
    makeWindow();
    const std::string loop = "[filetype]\npractello\n[track]\n" + song().AbsolutePath() +
                             "\n[speed]\n1\n[end]\n3\n[length]\n3\n";
    load(FolderItem(songs.write("x.prplaylist.practello", loop)));
    EXPECT_TRUE(Trainer::boolTrackLoaded);
    EXPECT_EQ(Trainer::intPlaylist, 0);  // not handed to the playlist
    EXPECT_EQ(window->labTrackName->Text(), "Filename: x.prplaylist");
}

TEST_F(SongLoading, AQualityIndexOutsideTheListOpensAtTheBestAndStaysAsStored) {
    makeWindow();
    for (int index : {-1, 5, 9}) {
        Trainer::intQuality = index;
        load(song());
        ASSERT_TRUE(Trainer::boolTrackLoaded) << index;
        EXPECT_EQ(window->MoviePlayer1->Movie()->Quality(), 127) << index;
        EXPECT_EQ(Trainer::intQuality, index);
    }
    Trainer::intQuality = 1;
    load(song());
    EXPECT_EQ(window->MoviePlayer1->Movie()->Quality(), 32);
}

TEST_F(SongLoading, AnErrorInsideALoadLeavesTheEmptyPlayerAndSaysWhy) {
    makeWindow();
    load(song());
    ASSERT_TRUE(Trainer::boolTrackLoaded);
    platform::dialogHooks().openFile = []() -> FolderItem {
        throw std::runtime_error("the dialog broke");
    };
    window->doLoad();
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{"Error Loading Track:\nthe dialog broke"});
    EXPECT_FALSE(window->MoviePlayer1->HasMovie());
    EXPECT_FALSE(Trainer::boolTrackLoaded);
    EXPECT_FALSE(Trainer::boolLoading);
    EXPECT_EQ(window->labTrackName->Text(), "Filename: <none loaded> ");
}

// A whole-second MP3 is stored as whole seconds once its length is
// measured: the encoder's delay and padding are taken off in samples.
TEST_F(SongLoading, WholeSecondMp3sStoreWholeSeconds) {
    makeWindow();
    for (const int seconds : {1, 4}) {
        SCOPED_TRACE(seconds);
        const auto path = songs.path() / (std::to_string(seconds) + "s.mp3");
        testsupport::encodeSong(path, testsupport::SongFormat::Mp3, seconds, 2, 44100, 440);
        load(FolderItem(path));
        ASSERT_TRUE(Trainer::boolTrackLoaded);
        ASSERT_TRUE(testsupport::ProcessEventsUntil(
            [&] { return !window->findChild<QTimer*>("songLengthWatch"); },
            std::chrono::seconds(60)));
        EXPECT_EQ(Trainer::intLength, seconds);
        EXPECT_DOUBLE_EQ(Trainer::intSelEnd, seconds);
    }
}

// A song's opening held on its worker until the test lets it go (or the
// wait's limit passes), as a long opening inside FFmpeg holds it; the thread
// it ran on. Later openings (the waveform's) come through.
class HeldOpening {
  public:
    HeldOpening() {
        platform::SetMovieOpenHook([this](std::shared_ptr<platform::Movie> movie) {
            std::unique_lock lock(mutex_);
            if (!letGo_) {
                openedOn_ = std::this_thread::get_id();
                held_ = true;
                released_.wait_for(lock, testsupport::kWaitLimit, [this] { return letGo_; });
            }
            return movie;
        });
    }
    ~HeldOpening() {
        LetGo();
        platform::SetMovieOpenHook({});
    }
    HeldOpening(const HeldOpening&) = delete;
    HeldOpening& operator=(const HeldOpening&) = delete;

    bool held() {
        const std::lock_guard lock(mutex_);
        return held_;
    }
    std::thread::id openedOn() {
        const std::lock_guard lock(mutex_);
        return openedOn_;
    }
    void LetGo() {
        const std::lock_guard lock(mutex_);
        letGo_ = true;
        released_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool letGo_ = false;
    bool held_ = false;
    std::thread::id openedOn_;
};

// Counts the events of a few kinds that reach an object.
class EventsSeen : public QObject {
  public:
    explicit EventsSeen(QObject& target) { target.installEventFilter(this); }
    int keys = 0;
    int presses = 0;
    int paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) ++keys;
        if (event->type() == QEvent::MouseButtonPress) ++presses;
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// While a song opens on its worker the window answers: its timers fire and
// it paints. It takes no input meanwhile, so that nothing starts inside the
// load: a key, a click and a drag from a file manager reach nothing (the
// drag is refused), and a load a timer asks for is refused. Once the song
// is in, input reaches the window again.
TEST_F(SongLoading, TheWindowAnswersWhileASongOpensAndTakesNoInputUntilItIsIn) {
    makeWindow();
    const FolderItem tone = song();
    const FolderItem intruder = song("intruder.wav");
    const std::thread::id windowThread = std::this_thread::get_id();
    EventsSeen seen(*window);
    QWidget& waveform = *window->WaveformCanvas1;
    EventsSeen clicksSeen(waveform);
    QMimeData dragged;
    dragged.setUrls({QUrl::fromLocalFile(QString::fromStdString(tone.AbsolutePath()))});
    const auto dragIn = [&] {
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &dragged, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(window.get(), &enter);
        return enter.isAccepted();
    };
    const auto typeAndClick = [&] {
        testsupport::TypeKey(*window, Qt::Key_L, "l");
        testsupport::Press(waveform, QPoint(5, 5));
        testsupport::Release(waveform, QPoint(5, 5));
    };
    int ticks = 0;
    int paintsWhileOpening = 0;
    bool dragTaken = true;
    HeldOpening opening;
    QTimer during;
    QObject::connect(&during, &QTimer::timeout, [&] {
        ++ticks;
        window->update();
        if (!opening.held() || ticks < 5) return;
        during.stop();
        typeAndClick();
        dragTaken = dragIn();
        load(intruder);
        paintsWhileOpening = seen.paints;
        opening.LetGo();
    });
    during.start(10);
    load(tone);

    EXPECT_TRUE(Trainer::boolTrackLoaded);
    EXPECT_EQ(window->labTrackName->Text(), "Filename: tone.wav");
    EXPECT_TRUE(Trainer::fileInputFile.isNil());
    EXPECT_NE(opening.openedOn(), windowThread);
    EXPECT_NE(opening.openedOn(), std::thread::id());
    EXPECT_GE(ticks, 5);
    EXPECT_GT(paintsWhileOpening, 0);
    EXPECT_EQ(seen.keys, 0);
    EXPECT_EQ(clicksSeen.presses, 0);
    EXPECT_FALSE(dragTaken);

    typeAndClick();
    EXPECT_EQ(seen.keys, 1);
    EXPECT_EQ(clicksSeen.presses, 1);
    EXPECT_TRUE(dragIn());
}

TEST_F(SongLoading, ALoadStartedInsideTheFirstOnesDialogIsRefused) {
    makeWindow();
    const FolderItem chosen = song("chosen.wav");
    const FolderItem intruder = song("intruder.wav");
    platform::dialogHooks().openFile = [&] {
        // A timer or a queued drop inside the dialog's own event loop.
        load(intruder);
        return chosen;
    };
    window->doLoad();
    EXPECT_TRUE(Trainer::boolTrackLoaded);
    EXPECT_EQ(window->labTrackName->Text(), "Filename: chosen.wav");
    EXPECT_TRUE(Trainer::fileInputFile.isNil());  // the refused file is not taken later
    EXPECT_FALSE(Trainer::boolLoading);
}

}  // namespace
