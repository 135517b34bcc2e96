// Showing and hiding the playlist panel: the window is 1000 pixels wide with
// it and 744 without, which cuts off the list and its five buttons; the two
// show-playlist menu items say what choosing them will do. And the step that
// keeps the playing row up to date with the song's settings.

#include "engine/Trainer.h"
#include "mainwindow/MenuItemAccessors.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmMainDesign.h"
#include "platform/gui/Application.h"
#include "playlist/playlist.h"

void frmMainWindow::checkPlayList() {
    bool shown = Trainer::intPlaylist != 0;
    SetWidth(shown ? frmMainDesign::kWidth : frmMainDesign::kWidthWithoutPlaylist);
    // The window also lives without menus (before start-up gives it the menu
    // bar, and in tests); then there are no captions to set.
    platform::Application* app = platform::Application::Current();
    if (!app || !app->MenuBar) return;
    const char* caption = shown ? "Hide Playlist" : "Show Playlist";
    MenuShowPlaylist()->SetText(caption);
    PlaylistShowPlaylist()->SetText(caption);
}

void frmMainWindow::storePlaylistSettings() {
    if (Trainer::intPlaylist != 1 || !MoviePlayer1->Movie()) return;
    if (playlist::getCurrentPlaying() != -1)
        playlist::addPlaylistSettings(playlist::getCurrentPlaying());
}
