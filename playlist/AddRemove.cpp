// Putting songs into the playlist and taking the playing one out.

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Trainer.h"
#include "mainwindow/frmMain.h"
#include "platform/gui/Dialogs.h"
#include "platform/media/Movie.h"
#include "platform/text/Text.h"
#include "playback/LoadNames.h"
#include "playlist/PlaylistInternal.h"
#include "playlist/RowLengths.h"
#include "playlist/playlist.h"

namespace playlist {

namespace {

bool namesPlaylistFile(const platform::FolderItem& file) {
    return loadKindOf(file.Name()) == LoadKind::PlaylistFile;
}

// The line of a message naming a song that cannot be a row: its path holds a
// line end, which the playlist file cannot hold (read back, the row would
// name no song, or another one, and the rows after it would shift). Empty
// when it can be a row.
std::string notARowProblem(const platform::FolderItem& song) {
    const std::string path = song.AbsolutePath();
    return platform::HoldsLineEnd(path) ? platform::LineEndProblem(path, "a playlist file")
                                        : std::string();
}

// Tells the user which songs were not added, and why (notARowProblem), in
// one message.
void tellNotAdded(const std::vector<std::string>& problems) {
    if (problems.empty()) return;
    const std::string eol(platform::kLineEnd);
    std::string text = "Error" + eol +
                       (problems.size() == 1 ? "The song cannot be added to the playlist."
                                             : "The songs cannot be added to the playlist.");
    for (const std::string& problem : problems) text += eol + problem;
    platform::MsgBox(text);
}

// Appends a row naming the loaded song; its index.
int appendLoadedSong() {
    platform::ListBox* list = detail::List();
    list->AddRow(CellText(Trainer::strLoadFileBackup));
    int row = list->LastIndex();
    return row;
}

}  // namespace

void addCurrentPlaylist() {
    frmMainWindow* w = detail::Window();
    if (!w || !w->MoviePlayer1->HasMovie()) return;
    if (const std::string problem = notARowProblem(Trainer::fileTrackBackup); !problem.empty()) {
        tellNotAdded({problem});
        w->resetButtons();
        return;
    }
    if (Trainer::intPlaylist == 0) {
        Trainer::intPlaylist = 1;
        w->checkPlayList();
    }
    int row = appendLoadedSong();
    checkListVisible(row);
    addPlaylistSettings(row);
    highlightPlaying(row);
    savePlaylistIndex();
    w->resetButtons();
}

void doAddPlaylist() {
    // The dialog below runs its own event loop: one add at a time.
    static bool adding = false;
    const detail::OneAtATime add(adding);
    frmMainWindow* w = detail::Window();
    if (!add.taken() || !w) return;

    if (Trainer::intPlaying == 1) {
        // A stop by the user: no advance to the next row.
        Trainer::boolPauseClicked = true;
        w->doPause();
        w->Timer1->SetMode(platform::Timer::kOff);
        w->resetVU();
        w->resetButtons();
    }
    platform::FolderItem file = platform::GetOpenFolderItem();
    if (file.isNil()) {
        w->resetButtons();
        return;
    }
    Trainer::fileInputFile = file;
    w->doLoad();
    // A playlist file was read into the list; it is no song to add.
    if (!Trainer::boolTrackLoaded || namesPlaylistFile(file) || !detail::List()) {
        w->resetButtons();
        return;
    }
    // The song stays loaded; it is only no row.
    if (const std::string problem = notARowProblem(Trainer::fileTrackBackup); !problem.empty()) {
        tellNotAdded({problem});
        w->resetButtons();
        return;
    }
    int row = appendLoadedSong();
    addPlaylistSettings(row);
    highlightPlaying(row);
    savePlaylistIndex();
    w->resetButtons();
}

namespace {

// Appends file as a row when it is a song; false when it is none, or when
// it is a song that cannot be a row (then *problem says why).
bool appendFileRow(const platform::FolderItem& file, std::string* problem) {
    using namespace Trainer;
    platform::ListBox* list = detail::List();
    if (file.isNil() || !list) return false;
    int quality = intQuality >= 0 && intQuality < int(intQualityList.size())
                      ? intQualityList[size_t(intQuality)]
                      : 127;
    std::shared_ptr<platform::Movie> movie = platform::Movie::Open(file, quality);
    if (!movie) return false;
    if (*problem = notARowProblem(file); !problem->empty()) return false;
    // The row holds the file with the settings a song gets when it is
    // opened; the loaded song's own settings stay with it.
    Row row;
    row[Column::Name] = file.Name();
    row[Column::Path] = file.AbsolutePath();
    if (intSaveVol == 1) row[Column::Volume] = platform::Str(intVolume);
    if (intSaveEQ == 1) {
        row[Column::Treble] = platform::Str(intTreble);
        row[Column::Bass] = platform::Str(intBass);
        row[Column::Pan] = platform::Str(intPan);
    }
    row[Column::Pitch] = "0";
    row[Column::Speed] = "1";
    row[Column::SelStart] = "-1";
    row[Column::SelEnd] = "-1";
    // The container's figure until the song's measured length comes.
    row[Column::Length] = platform::Str(platform::SaturatingInt32(movie->EstimatedDurationMBS()));
    row[Column::Cleared] = "0";
    row[Column::Repeat] = "0";
    list->AddRow(CellText(row[Column::Name]));
    int r = list->LastIndex();
    for (int c = 1; c < kColumnCount; ++c) list->SetCell(r, c, CellText(row[c]));
    measureRowLength(r, file, quality);
    return true;
}

}  // namespace

void addFileToPlaylist(const platform::FolderItem& file) { addFilesToPlaylist({file}); }

void addFilesToPlaylist(const std::vector<platform::FolderItem>& files) {
    bool added = false;
    std::vector<std::string> problems;
    for (const platform::FolderItem& file : files) {
        std::string problem;
        added = appendFileRow(file, &problem) || added;
        if (!problem.empty()) problems.push_back(std::move(problem));
    }
    // Once for them all: every save writes the whole file and waits for the disk.
    if (added) savePlaylistIndex();
    tellNotAdded(problems);
}

void doDelItem() {
    int row = getCurrentPlaying();
    if (row < 0) return;
    platform::ListBox* list = detail::List();
    list->RemoveRow(row);
    // The list hands the selection of a removed row on to the next one.
    list->SetListIndex(-1);
    list->Refresh();
}

}  // namespace playlist
