#pragma once
// The playlist: one row of the main window's list per song, holding the
// song's path and its stored settings (see PlaylistRow.h); column 2 carries
// the playing mark "*" on the row the loaded song came from. These are the
// operations the rest of the program calls. GUI thread only.

#include <system_error>
#include <vector>

#include "platform/files/FolderItem.h"
#include "platform/gui/ListBox.h"
#include "playlist/PlaylistRow.h"

namespace playlist {

// The list the playlist lives in: the main window hands its lstPlaylist over
// when it makes it. The playlist forgets a list that is destroyed; without a
// list the playlist is empty.
void UseList(platform::ListBox* list);

// Rows and the playing mark.
// Stores the loaded song's settings in row (nothing for a row that is not there).
void addPlaylistSettings(int row);
// Applies row's stored settings to the player state and the waveform marks;
// the row's song must be loaded. std::out_of_range for a row that is not there.
void setItems(int row);
// The last row that carries the playing mark; -1 when none does.
int getCurrentPlaying();
// True when a row carries the playing mark.
bool checkPlaylistPlaying();
// Marks row alone as playing (no row when row names none).
void highlightPlaying(int row);
// Removes the playing mark from every row and forgets the row's path; also
// drops an automatic advance still waiting for the meters to fall.
void clearPlaying();
// Scrolls the list so that row is shown.
void checkListVisible(int row);

// Navigation.
// Loads row's song without playing it and applies its settings.
bool movePlaylist(int row);
// Loads row's song and plays it.
void playPlaylist(int row);
void playlistNext();
void playlistPrev();

// Files.
// Reads a playlist file into the list and loads its playing row.
void doLoadPlaylist(const platform::FolderItem& file);
// Reads the automatic playlist file (the main window's opening).
void loadPlaylist();
// Writes the automatic playlist file.
void savePlaylistIndex();
// Asks for a file and writes the playlist there.
void doExportPlaylist();
// Writes the list to file; false when that failed (*error, when given, says why).
bool writePlaylistFile(const platform::FolderItem& file, std::error_code* error = nullptr);

// Adding and removing.
void addCurrentPlaylist();
void doAddPlaylist();
// Appends the file as a row when it is a song, with the settings a song gets
// when it is opened and its length as the container gives it; the measured
// length follows (see RowLengths.h). Each file opens on a worker while the
// window answers (see platform::WaitForWorker); the program's end stops the
// adding.
void addFileToPlaylist(const platform::FolderItem& file);
// The same for each of files in order, the playlist saved once.
void addFilesToPlaylist(const std::vector<platform::FolderItem>& files);
void doDelItem();

// The list's rows as data, and the list made of rows (every cell through
// CellText). Empty without a list.
std::vector<Row> Rows();
void SetRows(const std::vector<Row>& rows);

}  // namespace playlist
