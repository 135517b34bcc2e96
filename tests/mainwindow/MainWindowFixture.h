#pragma once
// A main window built in full (its creation sequence, the Open event
// included) from a temporary resources folder holding every skin picture,
// with the support folder in a temporary place.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "engine/Trainer.h"
#include "mainwindow/frmMain.h"
#include "tests/support/GuiApp.h"
#include "tests/support/TempResources.h"

class MainWindowTest : public ::testing::Test, testsupport::GuiTest {
  protected:
    void SetUp() override {
        if (const char* v = std::getenv("XDG_DATA_HOME")) savedDataHome_ = v, hadDataHome_ = true;
        setenv("XDG_DATA_HOME", dataHome_.path().toUtf8().constData(), 1);
        resources.WriteAllSkinPictures(missingPictures());
        prepareResources();
        Trainer::resetToProgramStart();
        window = std::make_unique<frmMainWindow>();
        window->Construct();
    }
    void TearDown() override {
        window.reset();
        if (hadDataHome_)
            setenv("XDG_DATA_HOME", savedDataHome_.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }
    // The skin pictures left out of the resources folder.
    virtual std::set<std::string> missingPictures() const { return {}; }
    // Runs after the pictures were written and before the window is built.
    virtual void prepareResources() {}

    testsupport::TempResources resources;
    std::unique_ptr<frmMainWindow> window;

  private:
    QTemporaryDir dataHome_;
    std::string savedDataHome_;
    bool hadDataHome_ = false;
};
