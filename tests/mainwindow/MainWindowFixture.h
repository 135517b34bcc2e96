#pragma once
// A main window as designed: its creation sequence without its Open event
// (which sets the start values, reads the preferences and empties the
// player), built from a temporary resources folder holding every skin
// picture, with the support folder in a temporary place. The window is shown
// and active before a test begins.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "engine/Trainer.h"
#include "mainwindow/frmMain.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TempResources.h"
#include "tests/support/TrainerScope.h"
#include "tests/support/WidgetInput.h"

// The main window whose Open event does nothing.
class DesignedMainWindow : public frmMainWindow {
  public:
    void Event_Open() override {}
};

class MainWindowTest : public ::testing::Test, testsupport::WithQtApp {
  protected:
    testsupport::ScopedTrainer trainer;
    void SetUp() override {
        resources.WriteAllSkinPictures(missingPictures());
        prepareResources();
        window = std::make_unique<DesignedMainWindow>();
        window->Construct();
        ASSERT_TRUE(testsupport::ShowActive(*window));
    }
    void TearDown() override { window.reset(); }
    // The skin pictures left out of the resources folder.
    virtual std::set<std::string> missingPictures() const { return {}; }
    // Runs after the pictures were written and before the window is built.
    virtual void prepareResources() {}

    testsupport::ScopedSupportFolder supportFolder;
    testsupport::TempResources resources;
    std::unique_ptr<frmMainWindow> window;
};
