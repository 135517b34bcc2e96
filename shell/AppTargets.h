#pragma once
// Everything the application's menu commands act on: the main window's verbs,
// the playlist, the secondary windows and the framework's boxes. The program
// uses the live targets; tests put a recording fake in their place.
// GUI thread only.

#include <string>

class AppTargets {
  public:
    virtual ~AppTargets() = default;

    // The main window's verbs.
    virtual void doLoad() = 0;
    virtual void doSave() = 0;
    virtual void doPlay() = 0;
    virtual void doMarks() = 0;
    virtual void doReverse() = 0;
    virtual void doPause() = 0;
    virtual void doRepeat() = 0;
    virtual void doMarkIn() = 0;
    virtual void doMarkOut() = 0;
    virtual void doClear() = 0;
    virtual void doPlusSpeed() = 0;
    virtual void doMinusSpeed() = 0;
    virtual void doPlusSemi() = 0;
    virtual void doMinusSemi() = 0;
    virtual void doPlusCent() = 0;
    virtual void doMinusCent() = 0;
    virtual void resetSpeed() = 0;
    virtual void resetSemi() = 0;
    virtual void resetCent() = 0;
    virtual void resetAll() = 0;
    virtual void resetButtons() = 0;
    virtual void highlightControl(int n) = 0;
    virtual void checkPlayList() = 0;
    virtual void closeMainWindow() = 0;
    // Shows every open window of the program in front of the others' and
    // the main window (or a dialog open over it) on top, given the keyboard,
    // for a later start: launchId is its launcher's id, which this ends
    // (empty: none).
    virtual void raiseMainWindow(const std::string& launchId) = 0;
    // The Repeat skin button shows its lit (or normal) picture.
    virtual void showRepeatButton(bool lit) = 0;
    virtual void deleteAllPlaylistRows() = 0;

    // The playlist.
    virtual void addCurrentPlaylist() = 0;
    virtual void doAddPlaylist() = 0;
    virtual void doDelItem() = 0;
    virtual void doExportPlaylist() = 0;

    // The secondary windows.
    virtual void showAbout() = 0;
    virtual void showPrefs() = 0;
    virtual void showHelp() = 0;
    virtual void checkUpdate() = 0;

    // The framework.
    virtual bool soundOutputAvailable() = 0;
    virtual void msgBox(const std::string& text) = 0;
    virtual int msgBoxQuestion(const std::string& text, int buttons, const std::string& title) = 0;
    virtual void showURL(const std::string& url) = 0;
};
