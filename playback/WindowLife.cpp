// The main window's opening, closing and drops.

#include <QCoreApplication>

#include "engine/Trainer.h"
#include "mainwindow/frmMain.h"
#include "playback/MainWindowWaveform.h"
#include "playlist/playlist.h"

// The playlist the program was closed with comes back.
void frmMainWindow::Event_Open() { playlist::loadPlaylist(); }

// Closing the main window ends the program: playback stops as a stop by the
// user, a waveform build is cancelled, the preferences and the playlist are
// saved, and the event loop ends with status 0.
void frmMainWindow::Event_Close() {
    if (Trainer::intPlaying == 1) {
        Trainer::boolPauseClicked = true;
        doPause();
        resetButtons();
    }
    stopWaveThread();
    releaseWaveformOf(*this);
    savePrefs();
    playlist::savePlaylistIndex();
    // Both players let their songs go before the program ends (without a
    // further Stop event, which would arm a move to the next playlist row).
    MoviePlayer1->player().SetMovie(nullptr);
    MoviePlayerW->SetMovie(nullptr);
    QCoreApplication::exit(0);
}

void frmMainWindow::Event_DropObject(platform::DragItem&, int) {}
