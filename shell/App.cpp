/*
 * Implements the application object's events and menu commands by forwarding each to the
 * AppTargets given at construction, so tests can put a recording fake in place of the live
 * windows. Commands that two menu items share go through one private helper, so both items behave
 * alike. Some commands first change shared player state in Trainer's static fields and only then
 * call the target that acts on it. kMenuHandlers pairs each item's name with its member handler,
 * and addMenuHandlers registers every pair with the framework under that name.
 */
#include "shell/App.h"

#include "engine/MakerSite.h"
#include "engine/PlayerConstants.h"
#include "engine/Trainer.h"
#include "mainwindow/MenuItemAccessors.h"
#include "platform/gui/Dialogs.h"
#include "shell/ProgramEnd.h"

namespace shell {

// Said once at start-up when no sound device answers.
static const char* const kNoSoundMessage =
    "No Sound Output Found\n"
    "Practello could not open a sound device, so songs will play silently. "
    "Connect or enable a sound device and start Practello again to hear them.";

void App::Event_Open() {
    // The menu bar is drawn behind the message box, so it is complete first.
    FileMenu()->SetVisible(false);
    HiddenMenu()->SetVisible(false);
    if (!targets_.soundOutputAvailable()) targets_.msgBox(kNoSoundMessage);
}

// The file is stored in Trainer::fileInputFile before doLoad runs, so the load finds this document
// there; DocumentInbox's openOne reaches this through ::App() while collecting any messages the
// load shows.
void App::Event_OpenDocument(const platform::FolderItem& file) {
    Trainer::fileInputFile = file;
    targets_.doLoad();
}

void App::Event_Ending() { ProgramEnding(); }

void App::Event_Saved() { ProgramSaved(); }

void App::showAbout() { targets_.showAbout(); }
void App::showPrefs() { targets_.showPrefs(); }

void App::toggleShowPlaylist() {
    // Flips between 0 and 1, and any nonzero value counts as shown: 0 becomes 1, while 1 or 2
    // become 0. checkPlayList runs after the flag is stored so it sees the new value.
    Trainer::intPlaylist = Trainer::intPlaylist == 0 ? 1 : 0;
    targets_.checkPlayList();
}

void App::clearPlaylist() {
    // Rows are deleted only on a Yes answer; resetButtons runs after either answer.
    int answer = targets_.msgBoxQuestion("Are you sure you want to clear the playlist?",
                                         platform::kYesNoQuestion, "Clear Playlist?");
    if (answer == platform::kAnswerYes) targets_.deleteAllPlaylistRows();
    targets_.resetButtons();
}

void App::showQuickHelp() {
    targets_.showHelp();
    targets_.resetButtons();
}

void App::showOnlineHelp() { targets_.showURL(makerSite() + kOnlineHelpPath); }

// The comma operator runs the command and then yields true, so every handler reports the item as
// handled.
bool App::_MenuSettings_Action() { return showPrefs(), true; }
bool App::_MenuAboutPractello_Action() { return showAbout(), true; }
bool App::_MenuPreferences_Action() { return showPrefs(), true; }
bool App::_MenuQuit_Action() { return targets_.closeMainWindow(), true; }
bool App::_MenuAbout2_Action() { return showAbout(), true; }
bool App::_hiddenHelp_Action() { return showQuickHelp(), true; }
bool App::_MenuShowPlaylist_Action() { return toggleShowPlaylist(), true; }
bool App::_MenuAddCurrenttoPlaylist_Action() { return targets_.addCurrentPlaylist(), true; }
bool App::_MenuClearPlaylist_Action() { return clearPlaylist(), true; }
bool App::_HelpQuickHelp_Action() { return showQuickHelp(), true; }
bool App::_PlaylistAddCurrenttoPlaylist_Action() { return targets_.addCurrentPlaylist(), true; }
bool App::_PlaylistClearPlaylist_Action() { return clearPlaylist(), true; }
bool App::_PlaylistShowPlaylist_Action() { return toggleShowPlaylist(), true; }
bool App::_PlaylistExportPlaylist_Action() { return targets_.doExportPlaylist(), true; }
bool App::_hiddenCheckForUpdate_Action() { return targets_.checkUpdate(), true; }
bool App::_MenuCheckForUpdate_Action() { return targets_.checkUpdate(), true; }
bool App::_HelpOnlineHelp_Action() { return showOnlineHelp(), true; }
bool App::_MenuOnlineHelp_Action() { return showOnlineHelp(), true; }
bool App::_FileOpen_Action() { return targets_.doLoad(), true; }
bool App::_FileSaveLoop_Action() { return targets_.doSave(), true; }
bool App::_FileSavePlaylist_Action() { return targets_.doExportPlaylist(), true; }
bool App::_FileAddtoPlaylist_Action() { return targets_.doAddPlaylist(), true; }
bool App::_FileRemoveFromPlaylist_Action() { return targets_.doDelItem(), true; }

bool App::_PlayReversePlay_Action() {
    targets_.doReverse();
    targets_.highlightControl(0);
    return true;
}

bool App::_PlayStop_Action() {
    // A stop by the user: the player's Stop event must not move the playlist on.
    Trainer::boolPauseClicked = true;
    targets_.doPause();
    return true;
}

bool App::_PlayPlay_Action() {
    targets_.doPlay();
    targets_.highlightControl(2);
    return true;
}

bool App::_PlayPlayMarks_Action() {
    targets_.doMarks();
    targets_.highlightControl(3);
    return true;
}

bool App::_PlayRepeatLoop_Action() {
    // The menu item and the Repeat skin button share one state.
    bool lit = Trainer::intButton[SkinButtonIndex::Repeat] == 0;
    Trainer::intButton[SkinButtonIndex::Repeat] = lit ? 1 : 0;
    targets_.showRepeatButton(lit);
    targets_.doRepeat();
    return true;
}

bool App::_PlayMarkIn_Action() { return targets_.doMarkIn(), true; }
bool App::_PlayMarkOut_Action() { return targets_.doMarkOut(), true; }
bool App::_PlayClearMarks_Action() { return targets_.doClear(), true; }
bool App::_TempoDecreaseTempo_Action() { return targets_.doMinusSpeed(), true; }
bool App::_TempoIncreaseTempo_Action() { return targets_.doPlusSpeed(), true; }
bool App::_SemiTonesAddSemiTone_Action() { return targets_.doPlusSemi(), true; }
bool App::_SemiTonesDecreaseSemiTone_Action() { return targets_.doMinusSemi(), true; }
bool App::_CentsDecreaseCents_Action() { return targets_.doMinusCent(), true; }
bool App::_CentsIncreaseCents_Action() { return targets_.doPlusCent(), true; }
bool App::_SemiTonesResetSemiTones_Action() { return targets_.resetSemi(), true; }
bool App::_CentsResetCents_Action() { return targets_.resetCent(), true; }
bool App::_TempoResetTempo_Action() { return targets_.resetSpeed(), true; }
bool App::_AdjustmentsResetAll_Action() { return targets_.resetAll(), true; }
bool App::_MenuResetAllAdjustments_Action() { return targets_.resetAll(), true; }

// Stringizes the item name and pastes it into the handler's name. For example,
// PRACTELLO_BIND(PlayStop) gives {"PlayStop", &App::_PlayStop_Action}, so a table entry's name
// always matches its handler.
#define PRACTELLO_BIND(name) std::pair<const char*, App::Handler>(#name, &App::_##name##_Action)

// The 42 must match the entry count here and in App.h. More initializers fail to compile. Fewer
// leave trailing entries with a null name and a null handler, which addMenuHandlers would still
// register.
const std::array<std::pair<const char*, App::Handler>, 42> App::kMenuHandlers = {
    PRACTELLO_BIND(MenuSettings),
    PRACTELLO_BIND(MenuAboutPractello),
    PRACTELLO_BIND(MenuPreferences),
    PRACTELLO_BIND(MenuQuit),
    PRACTELLO_BIND(MenuAbout2),
    PRACTELLO_BIND(hiddenHelp),
    PRACTELLO_BIND(MenuShowPlaylist),
    PRACTELLO_BIND(MenuAddCurrenttoPlaylist),
    PRACTELLO_BIND(MenuClearPlaylist),
    PRACTELLO_BIND(HelpQuickHelp),
    PRACTELLO_BIND(PlaylistAddCurrenttoPlaylist),
    PRACTELLO_BIND(PlaylistClearPlaylist),
    PRACTELLO_BIND(PlaylistShowPlaylist),
    PRACTELLO_BIND(PlaylistExportPlaylist),
    PRACTELLO_BIND(hiddenCheckForUpdate),
    PRACTELLO_BIND(MenuCheckForUpdate),
    PRACTELLO_BIND(HelpOnlineHelp),
    PRACTELLO_BIND(MenuOnlineHelp),
    PRACTELLO_BIND(FileOpen),
    PRACTELLO_BIND(FileSaveLoop),
    PRACTELLO_BIND(FileSavePlaylist),
    PRACTELLO_BIND(FileAddtoPlaylist),
    PRACTELLO_BIND(FileRemoveFromPlaylist),
    PRACTELLO_BIND(PlayReversePlay),
    PRACTELLO_BIND(PlayStop),
    PRACTELLO_BIND(PlayPlay),
    PRACTELLO_BIND(PlayPlayMarks),
    PRACTELLO_BIND(PlayRepeatLoop),
    PRACTELLO_BIND(PlayMarkIn),
    PRACTELLO_BIND(PlayMarkOut),
    PRACTELLO_BIND(PlayClearMarks),
    PRACTELLO_BIND(TempoDecreaseTempo),
    PRACTELLO_BIND(TempoIncreaseTempo),
    PRACTELLO_BIND(SemiTonesAddSemiTone),
    PRACTELLO_BIND(SemiTonesDecreaseSemiTone),
    PRACTELLO_BIND(CentsDecreaseCents),
    PRACTELLO_BIND(CentsIncreaseCents),
    PRACTELLO_BIND(SemiTonesResetSemiTones),
    PRACTELLO_BIND(CentsResetCents),
    PRACTELLO_BIND(TempoResetTempo),
    PRACTELLO_BIND(AdjustmentsResetAll),
    PRACTELLO_BIND(MenuResetAllAdjustments),
};

#undef PRACTELLO_BIND

// Each lambda captures this and its own copy of the member pointer, so the App must outlive the
// framework's use of these handlers.
void App::addMenuHandlers() {
    for (const auto& [name, handler] : kMenuHandlers)
        _AddMenuHandler(name, [this, handler = handler] { return (this->*handler)(); });
}

}  // namespace shell

// Yields nullptr when no application is registered or the current one is not a shell::App;
// DocumentInbox checks for this before each use.
shell::App* App() { return dynamic_cast<shell::App*>(platform::Application::Current()); }
