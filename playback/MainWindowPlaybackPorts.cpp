/*
 * Adapters that give playback code the main window's player, position label, playhead, pause and
 * VU meter, and give the playlist driver the playlist's state, each by forwarding to the window w_
 * or to the playlist functions.
 */
#include "playback/MainWindowPlaybackPorts.h"

#include "mainwindow/frmMain.h"
#include "playlist/playlist.h"

platform::MoviePlayer& MainWindowPlaybackPorts::MoviePlayer1() { return w_.MoviePlayer1->player(); }

std::string MainWindowPlaybackPorts::PositionLabelText() const { return w_.labPosition->Text(); }

void MainWindowPlaybackPorts::SetPositionLabelText(const std::string& text) {
    w_.labPosition->SetText(text);
}

// Stores the fraction, then redraws so the playhead shows it.
void MainWindowPlaybackPorts::ShowPlayhead(double fraction) {
    w_.WaveformCanvas1->pointerPercentage = fraction;
    w_.WaveformCanvas1->Redraw();
}

void MainWindowPlaybackPorts::doPause() { w_.doPause(); }

void MainWindowPlaybackPorts::updateVU(int left, int right) { w_.updateVU(left, right); }

bool PlaylistDriverQueries::checkPlaylistPlaying() { return playlist::checkPlaylistPlaying(); }

int PlaylistDriverQueries::getCurrentPlaying() { return playlist::getCurrentPlaying(); }

int PlaylistDriverQueries::ListCount() { return w_.lstPlaylist->ListCount(); }
