/*
 * A test double for AppTargets that turns each command into a text tag appended to calls, so a
 * test can compare the whole sequence as one vector of strings. Some tags carry the argument: the
 * control number, the launch id, the lit state, a message's text. The two queries answer from
 * fields the test sets beforehand, soundAvailable and answer, and record nothing for
 * soundOutputAvailable. doPause also captures Trainer::boolPauseClicked at the moment of the call.
 * msgBox runs whileMessageShows so a test can act while a message box is up.
 */
#pragma once
// Records every command the application object gives, in order.

#include <functional>
#include <string>
#include <vector>

#include "engine/Trainer.h"
#include "shell/AppTargets.h"

class FakeAppTargets : public AppTargets {
  public:
    std::vector<std::string> calls;
    bool soundAvailable = true;
    // Returned by every msgBoxQuestion call, whatever its text, buttons or title.
    int answer = 6;
    // Holds Trainer::boolPauseClicked as it was at the latest doPause, so a test can check whether
    // the flag was already set when the pause command ran.
    bool pauseClickedAtPause = false;
    std::function<void()> whileMessageShows;  // run while a message box is up

    void doLoad() override { calls.push_back("doLoad"); }
    void doSave() override { calls.push_back("doSave"); }
    void doPlay() override { calls.push_back("doPlay"); }
    void doMarks() override { calls.push_back("doMarks"); }
    void doReverse() override { calls.push_back("doReverse"); }
    void doPause() override {
        pauseClickedAtPause = Trainer::boolPauseClicked;
        calls.push_back("doPause");
    }
    void doRepeat() override { calls.push_back("doRepeat"); }
    void doMarkIn() override { calls.push_back("doMarkIn"); }
    void doMarkOut() override { calls.push_back("doMarkOut"); }
    void doClear() override { calls.push_back("doClear"); }
    void doPlusSpeed() override { calls.push_back("doPlusSpeed"); }
    void doMinusSpeed() override { calls.push_back("doMinusSpeed"); }
    void doPlusSemi() override { calls.push_back("doPlusSemi"); }
    void doMinusSemi() override { calls.push_back("doMinusSemi"); }
    void doPlusCent() override { calls.push_back("doPlusCent"); }
    void doMinusCent() override { calls.push_back("doMinusCent"); }
    void resetSpeed() override { calls.push_back("resetSpeed"); }
    void resetSemi() override { calls.push_back("resetSemi"); }
    void resetCent() override { calls.push_back("resetCent"); }
    void resetAll() override { calls.push_back("resetAll"); }
    void resetButtons() override { calls.push_back("resetButtons"); }
    void highlightControl(int n) override {
        calls.push_back("highlightControl" + std::to_string(n));
    }
    void checkPlayList() override { calls.push_back("checkPlayList"); }
    void closeMainWindow() override { calls.push_back("closeMainWindow"); }
    void raiseMainWindow(const std::string& launchId) override {
        // An empty launch id gives the bare tag, so a plain raise can be told from one with an id:
        // id "x" gives "raiseMainWindow:x".
        calls.push_back(launchId.empty() ? "raiseMainWindow" : "raiseMainWindow:" + launchId);
    }
    void showRepeatButton(bool lit) override {
        calls.push_back(lit ? "repeatLit" : "repeatNormal");
    }
    void deleteAllPlaylistRows() override { calls.push_back("deleteAllPlaylistRows"); }
    void addCurrentPlaylist() override { calls.push_back("addCurrentPlaylist"); }
    void doAddPlaylist() override { calls.push_back("doAddPlaylist"); }
    void doDelItem() override { calls.push_back("doDelItem"); }
    void doExportPlaylist() override { calls.push_back("doExportPlaylist"); }
    void showAbout() override { calls.push_back("showAbout"); }
    void showPrefs() override { calls.push_back("showPrefs"); }
    void showHelp() override { calls.push_back("showHelp"); }
    void checkUpdate() override { calls.push_back("checkUpdate"); }
    bool soundOutputAvailable() override { return soundAvailable; }
    void msgBox(const std::string& text) override {
        calls.push_back("msgBox:" + text);
        // The tag is recorded first, so the message precedes in calls anything the callback
        // triggers.
        if (whileMessageShows) whileMessageShows();
    }
    int msgBoxQuestion(const std::string& text, int buttons, const std::string& title) override {
        // Joins title, text and buttons with colons: title T, text Q, buttons 3 gives "ask:T:Q:3".
        calls.push_back("ask:" + title + ":" + text + ":" + std::to_string(buttons));
        return answer;
    }
    void showURL(const std::string& url) override { calls.push_back("showURL:" + url); }
};
