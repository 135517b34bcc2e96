#pragma once
// The program put together as its start-up does (the application object with
// the menu bar and its handlers, the main window built whole, its Open event
// included, holding the menu bar), without entering the event loop: a test
// clicks and types at the main window's own surface, as the window system
// delivers input, and waits for what follows. Menu commands go to recording
// targets; the support folder and the modal dialogs are stood in for; songs
// are generated into a temporary folder.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/Trainer.h"
#include "engine/WaveformLoader.h"
#include "mainwindow/frmMain.h"
#include "platform/gui/Application.h"
#include "playback/MainWindowWaveform.h"
#include "shell/App.h"
#include "shell/MenuBar1.h"
#include "tests/shell/FakeAppTargets.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/QtEventLoop.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScopedDialogs.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TrainerScope.h"
#include "tests/support/WidgetInput.h"

class ProgramWindowTest : public ::testing::Test, testsupport::WithQtApp {
  public:
    void SetUp() override { open(); }
    void TearDown() override { close(); }

    // Starts the program afresh, and ends it; a test may do both again.
    void open() {
        releaseMenuBar1();
        app = std::make_unique<shell::App>(targets);
        app->MenuBar = MenuBar1();
        platform::Application::Register(app.get());
        app->addMenuHandlers();
        window = std::make_unique<frmMainWindow>();
        window->Construct();
        window->setMenuBar(MenuBar1()->qMenuBar());
        MenuBar1()->AttachShortcuts(window.get());
        app->EnableMenuItems = [this] { window->RaiseEnableMenuItems(); };
        app->Event_Open();
        ASSERT_TRUE(testsupport::ShowActive(*window));
        ASSERT_TRUE(window->windowHandle());
    }
    void close() {
        Trainer::intPlaying = 0;
        window->MoviePlayer1->player().Stop();
        // The songs' waveform builds end before their folder goes.
        testsupport::ProcessEventsUntil([&] { return waveformOf(*window).buildsRunning() == 0; },
                                        std::chrono::seconds(60));
        window.reset();
        testsupport::ProcessEvents();
        platform::Application::Register(nullptr);
        app.reset();
        releaseMenuBar1();
        Trainer::resetToProgramStart();
    }

    // A WAV song holding a tone, made once per name.
    platform::FolderItem song(const std::string& name = "tone.wav", double seconds = 3.0) {
        return platform::FolderItem(testsupport::toneSong(songs.path(), name, seconds));
    }
    // Loads file as a document handed to the program does; true when it loaded.
    bool load(const platform::FolderItem& file) {
        Trainer::fileInputFile = file;
        window->doLoad();
        return Trainer::boolTrackLoaded && waitUntil([&] { return player().IsReady(); });
    }
    platform::MoviePlayer& player() { return window->MoviePlayer1->player(); }

    static bool waitUntil(const std::function<bool()>& done) {
        return testsupport::ProcessEventsUntil(done, std::chrono::seconds(60));
    }

    // Input at the main window's surface. Points are in the control's own
    // coordinates; the window system finds the control under the point.
    QWindow* surface() { return window->windowHandle(); }
    QPoint onWindow(QWidget& control, QPoint local) { return control.mapTo(window.get(), local); }
    QPoint centreOf(QWidget& control) { return onWindow(control, control.rect().center()); }
    void press(QWidget& control) {
        QTest::mousePress(surface(), Qt::LeftButton, {}, centreOf(control));
    }
    void releaseAt(QPoint onWindowPoint) {
        QTest::mouseRelease(surface(), Qt::LeftButton, {}, onWindowPoint);
    }
    void click(QWidget& control) {
        press(control);
        releaseAt(centreOf(control));
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(surface(), k, modifiers);
    }

    // Runs act while the pop-up menu that it opens is shown: seen() gets the
    // menu, then the menu closes. Nothing is seen when no menu pops up.
    void whilePoppedUp(const std::function<void()>& act, const std::function<void(QMenu&)>& seen) {
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible()) return;
            poll.stop();
            seen(*menu);
            menu->close();
        });
        poll.start(10);
        act();
        poll.stop();
    }

    testsupport::ScopedTrainer trainer;
    testsupport::ScopedSupportFolder support;
    testsupport::ScopedDialogs dialogs;
    testsupport::TempFolder songs;
    FakeAppTargets targets;
    std::unique_ptr<shell::App> app;
    std::unique_ptr<frmMainWindow> window;
};
