#pragma once
// The main window built in full, with a song put straight into its player
// when a test asks for one (loadSong), so that the controls can be tried
// with and without a song.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "engine/Trainer.h"
#include "mainwindow/frmMain.h"
#include "platform/media/Movie.h"
#include "tests/mainwindow/MainWindowFixture.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/QtEventLoop.h"
#include "tests/support/TempFolder.h"

class ControlsTest : public MainWindowTest {
  protected:
    void TearDown() override {
        Trainer::intPlaying = 0;
        window->MoviePlayer1->player().Stop();
        MainWindowTest::TearDown();
        Trainer::resetToProgramStart();
    }

    // A two-second tone in the song player, as a finished load leaves it.
    void loadSong() {
        auto path = songs.path() / "tone.wav";
        testsupport::encodeSong(path, testsupport::SongFormat::Wav, 2.0, 2, 44100, 440.0);
        movie = platform::Movie::Open(platform::FolderItem(path));
        ASSERT_TRUE(movie);
        platform::MoviePlayer& player = window->MoviePlayer1->player();
        ASSERT_TRUE(player.SetMovie(movie));
        ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return player.IsReady(); },
                                                    std::chrono::seconds(30)));
    }
    // The song gone, as a failed load leaves the player.
    void unloadSong() { window->MoviePlayer1->player().SetMovie(nullptr); }

    testsupport::TempFolder songs;
    std::shared_ptr<platform::Movie> movie;
};
