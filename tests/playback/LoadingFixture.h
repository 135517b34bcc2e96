#pragma once
// A main window of its own for the loading tests: the support folder in a
// temporary place, the modal dialogs stood in for, and songs generated into a
// temporary folder. The window is built (its Open event included), shown and
// made active by makeWindow, so a test can first write a preferences file.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/Trainer.h"
#include "engine/WaveformCache.h"
#include "engine/WaveformLoader.h"
#include "engine/modReusableMethods.h"
#include "mainwindow/frmMain.h"
#include "playback/MainWindowWaveform.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/QtEventLoop.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScopedDialogs.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TrainerScope.h"
#include "tests/support/WidgetInput.h"

class LoadingTest : public ::testing::Test, testsupport::WithQtApp {
  protected:
    void SetUp() override {
        modReusableMethods::forgetHashMemo();
        wave::completePictureKey.clear();
    }
    void TearDown() override { window.reset(); }

    frmMainWindow& makeWindow() {
        // A window closed before ended the program's run: this is a new one.
        testsupport::RunEndedLoopsAgain();
        window = std::make_unique<frmMainWindow>();
        window->Construct();
        EXPECT_TRUE(testsupport::ShowActive(*window));
        return *window;
    }

    // A WAV song holding a tone, made once per name.
    platform::FolderItem song(const std::string& name = "tone.wav", double seconds = 3.0) {
        return platform::FolderItem(testsupport::toneSong(songs.path(), name, seconds));
    }

    // Loads file as a document handed to the program.
    void load(const platform::FolderItem& file) {
        Trainer::fileInputFile = file;
        window->doLoad();
    }

    // Waits until no waveform build of the window is left running.
    bool waveformSettled() {
        using namespace std::chrono_literals;
        return testsupport::ProcessEventsUntil(
            [&] { return waveformOf(*window).buildsRunning() == 0; }, 60s);
    }

    platform::MoviePlayer& player() { return window->MoviePlayer1->player(); }

    std::string supportFile(const std::string& name) const {
        return (support.dataHome() / "Practello" / name).string();
    }
    std::string cacheFile(const std::string& name) const {
        return (support.cacheHome() / "practello" / name).string();
    }

    testsupport::ScopedTrainer trainer;
    testsupport::ScopedSupportFolder support;
    testsupport::ScopedDialogs dialogs;
    testsupport::TempFolder songs;
    std::unique_ptr<frmMainWindow> window;
};
