#pragma once
// The program's main window (its single instance) with the playlist using
// its list, an empty list, an empty player, start values, the support folder
// in a temporary place and the modal dialogs answered by the test; the window
// is shown and active.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "engine/Trainer.h"
#include "engine/WaveformLoader.h"
#include "mainwindow/frmMain.h"
#include "platform/text/Text.h"
#include "playback/MainWindowWaveform.h"
#include "playlist/PlaylistRow.h"
#include "playlist/playlist.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/QtEventLoop.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScopedDialogs.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WidgetInput.h"

namespace testsupport {

class PlaylistWindowFixture : public ::testing::Test, WithQtApp {
  protected:
    void SetUp() override {
        Trainer::resetToProgramStart();
        Trainer::setStartValues();
        playlist::UseList(w().lstPlaylist);
        w().lstPlaylist->DeleteAllRows();
        w().clearPlayer();  // no song left by an earlier test
        w().Timer1->SetMode(platform::Timer::kOff);
        w().Timer3->SetMode(platform::Timer::kOff);
        w().Timer4->SetMode(platform::Timer::kOff);
        playlist::loadPlaylist();  // a new session with an empty support folder
        ASSERT_TRUE(ShowActive(w()));
    }
    void TearDown() override {
        // The songs' waveform builds end before their folder goes.
        ProcessEventsUntil([] { return waveformOf(w()).buildsRunning() == 0; },
                           std::chrono::seconds(60));
        w().lstPlaylist->DeleteAllRows();
        Trainer::resetToProgramStart();
    }

    static frmMainWindow& w() { return *frmMain(); }
    static platform::ListBox& list() { return *frmMain()->lstPlaylist; }
    // A song's row as adding a file leaves it (tempo 1, pitch 0, unset
    // marks), with the given cells in place of those.
    struct Cell {
        int column;
        std::string text;
    };
    static playlist::Row songRow(const std::string& name, const std::string& path,
                                 std::initializer_list<Cell> cells = {}) {
        playlist::Row row{name, path, "",   "128", "0",   "0", "0",
                          "0",  "1",  "-1", "-1",  "180", "0", "0"};
        for (const Cell& cell : cells) row[cell.column] = cell.text;
        return row;
    }
    // A WAV song holding a tone, made once per name.
    std::string song(const std::string& name, double seconds = 2.0, double hz = 440) {
        return toneSong(songs.path(), name, seconds, hz).string();
    }
    std::string automaticText() const {
        return platform::ReadWholeFile(support.dataHome() / "Practello" / "Playlist.prplaylist")
            .value_or("<none>");
    }

    ScopedSupportFolder support;
    ScopedDialogs dialogs;
    TempFolder songs;
};

}  // namespace testsupport
