// The Menu button's pop-up and the song-dependent menu items.

#include "engine/Trainer.h"
#include "mainwindow/MenuItemAccessors.h"
#include "mainwindow/frmMain.h"

void frmMainWindow::doMenu() { FileMenu()->PopUp(); }

// Raised before any menu or the pop-up shows: the items that need a song
// follow whether one is loaded.
void frmMainWindow::Event_EnableMenuItems() {
    const bool on = Trainer::boolMenuEnabled;
    for (auto accessor : {MenuAddCurrenttoPlaylist, FileSaveLoop, PlayPlay, PlayPlayMarks,
                          PlayReversePlay, PlayStop, PlayRepeatLoop, PlayMarkIn, PlayMarkOut,
                          PlayClearMarks, AdjustmentsTempo, AdjustmentsSemiTone, AdjustmentsCents,
                          AdjustmentsResetAll, PlaylistAddCurrenttoPlaylist}) {
        accessor()->SetEnabled(on);
    }
}
