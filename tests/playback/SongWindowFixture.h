#pragma once
// A main window holding a generated song the way a load leaves it: the song
// in the window's player (decoded whole), the whole song as its section, no
// marks, tempo 100 %, pitch 0, Pause lit. The window is shown and active; the
// player plays to the output's clock at real-time pace.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "engine/Trainer.h"
#include "mainwindow/frmMain.h"
#include "platform/media/Movie.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/QtEventLoop.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WidgetInput.h"

class SongWindowTest : public ::testing::Test, testsupport::WithQtApp {
  protected:
    void SetUp() override {
        Trainer::resetToProgramStart();
        Trainer::setStartValues();
        window = std::make_unique<frmMainWindow>();
        window->Construct();
        ASSERT_TRUE(testsupport::ShowActive(*window));
    }
    void TearDown() override {
        Trainer::intPlaying = 0;
        player().Stop();
        window.reset();
        testsupport::ProcessEvents();  // the drivers end and go
        Trainer::resetToProgramStart();
    }

  public:
    platform::MoviePlayer& player() { return window->MoviePlayer1->player(); }

    // A tone of this length, mono at the given rate, installed as a load
    // installs a song.
    void loadSong(double seconds, int rate = 44100, double hz = 440) {
        auto path = songs / ("song" + std::to_string(++songCount) + ".wav");
        testsupport::encodeSong(path, testsupport::SongFormat::Wav, seconds, 1, rate, hz);
        movie = platform::Movie::Open(platform::FolderItem(path));
        ASSERT_TRUE(movie);
        ASSERT_TRUE(player().SetMovie(movie));
        ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return player().IsFullyDecoded(); },
                                                    std::chrono::seconds(60)));
        player().SelectAllMBS();
        Trainer::intSelStart = 0;
        Trainer::intSelEnd = player().Duration();
        Trainer::intLength = static_cast<int>(player().Duration());
        Trainer::intCleared = 0;
        Trainer::intSpeed = 1.0;
        Trainer::intPitch = 0;
        window->sortButtons();
        window->updateScreen();
    }

    testsupport::ScopedSupportFolder support;
    testsupport::TempFolder songs;
    std::unique_ptr<frmMainWindow> window;
    std::shared_ptr<platform::Movie> movie;
    int songCount = 0;
};
