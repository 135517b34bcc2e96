#include "playlist/playlist.h"

#include <QPointer>

namespace playlist {

namespace {
constexpr int kPlayingColumn = 2;
QPointer<platform::ListBox> theList;
}  // namespace

void UseList(platform::ListBox* list) { theList = list; }

int getCurrentPlaying() {
    int current = -1;
    if (!theList) return current;
    for (int row = 0; row < theList->ListCount(); ++row)
        if (theList->Cell(row, kPlayingColumn) == "*") current = row;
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
