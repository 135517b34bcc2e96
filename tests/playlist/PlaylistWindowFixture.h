#pragma once
// The program's main window (its single instance) with the playlist using
// its list, an empty list, start values, the support folder in a temporary
// place and the modal dialogs answered by the test.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/Trainer.h"
#include "mainwindow/frmMain.h"
#include "platform/text/Text.h"
#include "playlist/PlaylistRow.h"
#include "playlist/playlist.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScopedDialogs.h"
#include "tests/support/TempFolder.h"

namespace testsupport {

class PlaylistWindowFixture : public ::testing::Test, WithQtApp {
  protected:
    void SetUp() override {
        Trainer::resetToProgramStart();
        Trainer::setStartValues();
        playlist::UseList(w().lstPlaylist);
        w().lstPlaylist->DeleteAllRows();
        w().Timer1->SetMode(platform::Timer::kOff);
        w().Timer3->SetMode(platform::Timer::kOff);
        w().Timer4->SetMode(platform::Timer::kOff);
        playlist::loadPlaylist();  // a new session with an empty support folder
    }
    void TearDown() override {
        w().lstPlaylist->DeleteAllRows();
        Trainer::resetToProgramStart();
    }

    static frmMainWindow& w() { return *frmMain(); }
    static platform::ListBox& list() { return *frmMain()->lstPlaylist; }
    static playlist::Row songRow(const std::string& name, const std::string& path) {
        return playlist::Row{name, path, "",   "128", "0",   "0", "0",
                             "0",  "1",  "-1", "-1",  "180", "0", "0"};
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
