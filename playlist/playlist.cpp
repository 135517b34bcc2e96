#include "playlist/playlist.h"

#include "mainwindow/frmMain.h"

namespace playlist {

static constexpr int kPlayingColumn = 2;

int getCurrentPlaying() {
    const platform::ListBox& list = *frmMain()->lstPlaylist;
    int current = -1;
    for (int row = 0; row < list.ListCount(); ++row)
        if (list.Cell(row, kPlayingColumn) == "*") current = row;
    return current;
}

bool checkPlaylistPlaying() { return getCurrentPlaying() >= 0; }

void addCurrentPlaylist() {}
void doAddPlaylist() {}
void doDelItem() {}
void doExportPlaylist() {}
void playlistPrev() {}
void playlistNext() {}
void loadPlaylist() {}
void doLoadPlaylist(const platform::FolderItem&) {}
void savePlaylistIndex() {}
void addPlaylistSettings(int) {}

}  // namespace playlist
