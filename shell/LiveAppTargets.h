/*
 * Declares the concrete AppTargets: _NewAppInstance hands it to the App object, and _Startup
 * throws if none is given, so the menu commands reach the live windows through this class.
 */
#pragma once
// The menu commands' real targets: the main window, the playlist, the
// secondary windows and the framework's boxes.
// GUI thread only.

#include "shell/AppTargets.h"

// Holds no state of its own, and each override is a one-line forward, so a new command needs a
// virtual in AppTargets, a declaration here and its forward in LiveAppTargets.cpp.
class LiveAppTargets : public AppTargets {
  public:
    void doLoad() override;
    void doSave() override;
    void doPlay() override;
    void doMarks() override;
    void doReverse() override;
    void doPause() override;
    void doRepeat() override;
    void doMarkIn() override;
    void doMarkOut() override;
    void doClear() override;
    void doPlusSpeed() override;
    void doMinusSpeed() override;
    void doPlusSemi() override;
    void doMinusSemi() override;
    void doPlusCent() override;
    void doMinusCent() override;
    void resetSpeed() override;
    void resetSemi() override;
    void resetCent() override;
    void resetAll() override;
    void resetButtons() override;
    void highlightControl(int n) override;
    void checkPlayList() override;
    void closeMainWindow() override;
    void raiseMainWindow(const std::string& launchId) override;
    void showRepeatButton(bool lit) override;
    void deleteAllPlaylistRows() override;
    void addCurrentPlaylist() override;
    void doAddPlaylist() override;
    void doDelItem() override;
    void doExportPlaylist() override;
    void showAbout() override;
    void showPrefs() override;
    void showHelp() override;
    void checkUpdate() override;
    // Asks the platform on each call; nothing is cached.
    bool soundOutputAvailable() override;
    void msgBox(const std::string& text) override;
    int msgBoxQuestion(const std::string& text, int buttons, const std::string& title) override;
    void showURL(const std::string& url) override;
};
