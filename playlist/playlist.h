#pragma once
// The playlist operations the rest of the program calls. The playlist lives
// in the rows of the main window's list; column 2 of a row holds the playing
// mark "*".

#include "platform/files/FolderItem.h"

namespace playlist {

// True when a row carries the playing mark.
bool checkPlaylistPlaying();
// The last row that carries the playing mark; -1 when none does.
int getCurrentPlaying();

// Stores the loaded song's current settings in the row. Not written yet:
// does nothing.
void addPlaylistSettings(int row);

// The playlist-settings step that follows every skin-button action, knob
// release, key and direct value change: while the playlist is shown and a
// row carries the playing mark, that row takes the loaded song's settings.
// Nothing without a song.
void storeSettingsInPlayingRow();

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

}  // namespace playlist
