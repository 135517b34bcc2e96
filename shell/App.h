#pragma once
// The application object: application events and every menu command.
// GUI thread only.

#include <array>
#include <string>
#include <utility>

#include "platform/gui/Application.h"
#include "shell/AppTargets.h"

namespace shell {

class App : public platform::Application {
  public:
    explicit App(AppTargets& targets) : targets_(targets) {}

    void Event_Open() override;
    void Event_OpenDocument(const platform::FolderItem& file) override;
    // The program's end (see shell/ProgramEnd.h).
    void Event_Ending() override;
    void Event_Saved() override;
    // A later start of the program (launched with launchId, perhaps empty):
    // the program's windows come to the front, the main window on top.
    void raiseMainWindow(const std::string& launchId) { targets_.raiseMainWindow(launchId); }

    bool _MenuSettings_Action();
    bool _MenuAboutPractello_Action();
    bool _MenuPreferences_Action();
    bool _MenuQuit_Action();
    bool _MenuAbout2_Action();
    bool _hiddenHelp_Action();
    bool _MenuShowPlaylist_Action();
    bool _MenuAddCurrenttoPlaylist_Action();
    bool _MenuClearPlaylist_Action();
    bool _HelpQuickHelp_Action();
    bool _PlaylistAddCurrenttoPlaylist_Action();
    bool _PlaylistClearPlaylist_Action();
    bool _PlaylistShowPlaylist_Action();
    bool _PlaylistExportPlaylist_Action();
    bool _hiddenCheckForUpdate_Action();
    bool _MenuCheckForUpdate_Action();
    bool _HelpOnlineHelp_Action();
    bool _MenuOnlineHelp_Action();
    bool _FileOpen_Action();
    bool _FileSaveLoop_Action();
    bool _FileSavePlaylist_Action();
    bool _FileAddtoPlaylist_Action();
    bool _FileRemoveFromPlaylist_Action();
    bool _PlayReversePlay_Action();
    bool _PlayStop_Action();
    bool _PlayPlay_Action();
    bool _PlayPlayMarks_Action();
    bool _PlayRepeatLoop_Action();
    bool _PlayMarkIn_Action();
    bool _PlayMarkOut_Action();
    bool _PlayClearMarks_Action();
    bool _TempoDecreaseTempo_Action();
    bool _TempoIncreaseTempo_Action();
    bool _SemiTonesAddSemiTone_Action();
    bool _SemiTonesDecreaseSemiTone_Action();
    bool _CentsDecreaseCents_Action();
    bool _CentsIncreaseCents_Action();
    bool _SemiTonesResetSemiTones_Action();
    bool _CentsResetCents_Action();
    bool _TempoResetTempo_Action();
    bool _AdjustmentsResetAll_Action();
    bool _MenuResetAllAdjustments_Action();

    // Item name and handler, in binding order.
    using Handler = bool (App::*)();
    static const std::array<std::pair<const char*, Handler>, 42> kMenuHandlers;

    // Records every handler under its item's name.
    void addMenuHandlers();

  private:
    // The commands that two items share.
    void showAbout();
    void showPrefs();
    void toggleShowPlaylist();
    void clearPlaylist();
    void showQuickHelp();
    void showOnlineHelp();

    AppTargets& targets_;
};

}  // namespace shell

// The registered application object, or nullptr before start-up made it.
shell::App* App();
