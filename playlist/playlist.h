#pragma once
// The playlist operations the rest of the program calls. The playlist lives
// in the rows of the main window's list; column 2 of a row holds the playing
// mark "*".

#include "platform/files/FolderItem.h"
#include "platform/gui/ListBox.h"

namespace playlist {

// The list the playlist lives in: the main window hands its lstPlaylist over
// when it makes it. The playlist forgets a list that is destroyed; without a
// list the playlist is empty. GUI thread.
void UseList(platform::ListBox* list);

// True when a row carries the playing mark.
bool checkPlaylistPlaying();
// The last row that carries the playing mark; -1 when none does.
int getCurrentPlaying();

// Not written yet: each does nothing.
void addCurrentPlaylist();
void doAddPlaylist();
void doDelItem();
void doExportPlaylist();
void playlistPrev();
void playlistNext();
void loadPlaylist();
void doLoadPlaylist(const platform::FolderItem& file);
void savePlaylistIndex();
// Stores the loaded song's current settings in that row.
void addPlaylistSettings(int row);

}  // namespace playlist
