/*
 * Carries out each menu command by forwarding it, with no logic of its own, to one of several
 * places: the main window from frmMain(), the playlist module, the About, Preferences and Help
 * windows, Trainer, or the platform's boxes and sound check. Each method looks the main window up
 * again on every call, so this object keeps no pointer to it.
 */
#include "shell/LiveAppTargets.h"

#include "engine/PlayerConstants.h"
#include "engine/Trainer.h"
#include "mainwindow/frmMain.h"
#include "platform/audio/SoundOutput.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/LaunchFeedback.h"
#include "playback/ButtonFaces.h"
#include "playlist/playlist.h"
#include "windows/SecondaryWindows.h"

void LiveAppTargets::doLoad() { frmMain()->doLoad(); }
void LiveAppTargets::doSave() { frmMain()->doSave(); }
void LiveAppTargets::doPlay() { frmMain()->doPlay(); }
void LiveAppTargets::doMarks() { frmMain()->doMarks(); }
void LiveAppTargets::doReverse() { frmMain()->doReverse(); }
void LiveAppTargets::doPause() { frmMain()->doPause(); }
void LiveAppTargets::doRepeat() { frmMain()->doRepeat(); }
void LiveAppTargets::doMarkIn() { frmMain()->doMarkIn(); }
void LiveAppTargets::doMarkOut() { frmMain()->doMarkOut(); }
void LiveAppTargets::doClear() { frmMain()->doClear(); }
void LiveAppTargets::doPlusSpeed() { frmMain()->doPlusSpeed(); }
void LiveAppTargets::doMinusSpeed() { frmMain()->doMinusSpeed(); }
void LiveAppTargets::doPlusSemi() { frmMain()->doPlusSemi(); }
void LiveAppTargets::doMinusSemi() { frmMain()->doMinusSemi(); }
void LiveAppTargets::doPlusCent() { frmMain()->doPlusCent(); }
void LiveAppTargets::doMinusCent() { frmMain()->doMinusCent(); }
void LiveAppTargets::resetSpeed() { frmMain()->resetSpeed(); }
void LiveAppTargets::resetSemi() { frmMain()->resetSemi(); }
void LiveAppTargets::resetCent() { frmMain()->resetCent(); }
void LiveAppTargets::resetAll() { frmMain()->resetAll(); }
void LiveAppTargets::resetButtons() { frmMain()->resetButtons(); }
void LiveAppTargets::highlightControl(int n) { frmMain()->highlightControl(n); }
void LiveAppTargets::checkPlayList() { frmMain()->checkPlayList(); }
// Only asks the window to close; by ProgramEnd.h, it is this close that asks for Event_Ending and
// then Event_Saved.
void LiveAppTargets::closeMainWindow() { frmMain()->close(); }

// The launch id passes through unchanged and may be empty when the later start had none.
void LiveAppTargets::raiseMainWindow(const std::string& launchId) {
    platform::RaiseForLaunch(*frmMain(), launchId);
}

// lit picks the lit or the unlit face of the repeat skin button.
void LiveAppTargets::showRepeatButton(bool lit) {
    showSkinButtonFace(*frmMain(), SkinButtonIndex::Repeat, lit);
}

// Unlike the other playlist commands, this goes straight to the window's list control rather than
// through the playlist module.
void LiveAppTargets::deleteAllPlaylistRows() { frmMain()->lstPlaylist->DeleteAllRows(); }
void LiveAppTargets::addCurrentPlaylist() { playlist::addCurrentPlaylist(); }
void LiveAppTargets::doAddPlaylist() { playlist::doAddPlaylist(); }
void LiveAppTargets::doDelItem() { playlist::doDelItem(); }
void LiveAppTargets::doExportPlaylist() { playlist::doExportPlaylist(); }
void LiveAppTargets::showAbout() { frmAbout()->Show(); }
void LiveAppTargets::showPrefs() { frmPrefs()->Show(); }
void LiveAppTargets::showHelp() { frmHelp()->Show(); }
void LiveAppTargets::checkUpdate() { Trainer::checkUpdate(); }
bool LiveAppTargets::soundOutputAvailable() { return platform::IsRealSoundOutputAvailable(); }
void LiveAppTargets::msgBox(const std::string& text) { platform::MsgBox(text); }

// Returns the platform box's result unchanged.
int LiveAppTargets::msgBoxQuestion(const std::string& text, int buttons, const std::string& title) {
    return platform::MsgBoxQuestion(text, buttons, title);
}

void LiveAppTargets::showURL(const std::string& url) { platform::ShowURL(url); }
