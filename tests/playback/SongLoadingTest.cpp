// The loading flow on a real main window: what a plain load leaves, files
// that are no song, the cancelled dialog, the same file again, playlist and
// loop names, the render quality, errors inside a load and a second load
// started inside the first.

#include <gtest/gtest.h>

#include <QTimer>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/PlayerConstants.h"
#include "platform/media/Movie.h"
#include "playback/LoadNames.h"
#include "tests/playback/LoadingFixture.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/ResourceLimits.h"

namespace {

using platform::FolderItem;

const char* const kNoSong = "Error Loading Track:\nCould not import audio data.";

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
    EXPECT_EQ(Trainer::fileHash.size(), 31u);
    EXPECT_NEAR(player().SelLength(), Trainer::intSelEnd, 1e-9);
    EXPECT_EQ(Trainer::intButton[SkinButtonIndex::Pause], 1);
    EXPECT_EQ(Trainer::intButton[SkinButtonIndex::ClearMarks], 1);
    EXPECT_EQ(Trainer::intButton[SkinButtonIndex::MarkIn], 0);

    // The waveform is built in the background and lands in the cache.
    ASSERT_TRUE(waveformSettled());
    EXPECT_TRUE(Trainer::waveSuccess);
    EXPECT_TRUE(std::filesystem::exists(supportFile("Cache/" + Trainer::fileHash)));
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

TEST_F(SongLoading, AFileThatIsNoSongLeavesTheEmptyPlayerAndStopsTheOldBuild) {
    makeWindow();
    struct Case {
        const char* what;
        FolderItem file;
    };
    std::filesystem::create_directory(songs / "folder.mp3");
    const Case cases[] = {
        {.what = "a folder", .file = FolderItem(songs / "folder.mp3")},
        {.what = "a text file named .mp3", .file = FolderItem(songs.write("notes.mp3", "hello\n"))},
        {.what = "an empty file", .file = FolderItem(songs.write("empty.wav", ""))},
        {.what = "a file that is gone", .file = FolderItem(songs / "gone.wav")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A song whose waveform is still being built.
        modReusableMethods::forgetHashMemo();
        wave::completePictureKey.clear();
        std::filesystem::remove_all(support.dataHome() / "Practello" / "Cache");
        load(song());
        ASSERT_TRUE(Trainer::boolTrackLoaded);
        dialogs.messages.clear();

        load(c.file);
        EXPECT_EQ(dialogs.messages, std::vector<std::string>{kNoSong});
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

// A rate no recording has is refused with the load's message, and a song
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
        {.what = "a rate of 1 Hz", .file = FolderItem(oneHertz), .message = kNoSong},
        {.what = "no room for the decoded sound",
         .file = FolderItem(halfHour),
         .message = std::string(kNoSong) +
                    "\nThere is no room for its decoded sound (302 MB) in the temporary folder."},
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
