// Putting songs into the playlist and taking the playing one out.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/Trainer.h"
#include "mainwindow/frmMain.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/WorkerWait.h"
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

// The thread a file added to the list opens on.
constexpr const char* kRowOpenThreadName = "row open";

// What the list learns of a file by opening it as a song: whether it is
// one, and the container's figure of its length.
struct RowSong {
    bool song = false;
    double estimate = 0;
};

// file opened as a song at quality on a worker, while the window answers (an
// opening inside FFmpeg may take long and nothing cancels it); nothing when
// the program ended first.
std::optional<RowSong> openRowSong(const platform::FolderItem& file, int quality) {
    return platform::ResultFromWorker<RowSong>(kRowOpenThreadName, [file, quality] {
        const std::shared_ptr<platform::Movie> movie = platform::Movie::Open(file, quality);
        return movie ? RowSong{.song = true, .estimate = movie->EstimatedDurationMBS()} : RowSong{};
    });
}

enum class RowAdding { Added, NotAdded, ProgramEnding };

// The render quality a row's song opens with; the best one when the stored
// index has no entry in the list.
int rowQuality() {
    using namespace Trainer;
    return intQuality >= 0 && intQuality < int(intQualityList.size())
               ? intQualityList[size_t(intQuality)]
               : 127;
}

// Appends file as a row when it is a song (its row then in *row); NotAdded
// when it is none, or when it is a song that cannot be a row (then *problem
// says why).
RowAdding appendFileRow(const platform::FolderItem& file, int* row, std::string* problem) {
    using namespace Trainer;
    if (file.isNil() || !detail::List()) return RowAdding::NotAdded;
    const std::optional<RowSong> opened = openRowSong(file, rowQuality());
    if (!opened) return RowAdding::ProgramEnding;
    // The list as it is once the song has opened.
    platform::ListBox* list = detail::List();
    if (!opened->song || !list) return RowAdding::NotAdded;
    if (*problem = notARowProblem(file); !problem->empty()) return RowAdding::NotAdded;
    // The row holds the file with the settings a song gets when it is
    // opened; the loaded song's own settings stay with it.
    Row cells;
    cells[Column::Name] = file.Name();
    cells[Column::Path] = file.AbsolutePath();
    if (intSaveVol == 1) cells[Column::Volume] = platform::Str(intVolume);
    if (intSaveEQ == 1) {
        cells[Column::Treble] = platform::Str(intTreble);
        cells[Column::Bass] = platform::Str(intBass);
        cells[Column::Pan] = platform::Str(intPan);
    }
    cells[Column::Pitch] = "0";
    cells[Column::Speed] = "1";
    cells[Column::SelStart] = "-1";
    cells[Column::SelEnd] = "-1";
    // The container's figure until the song's measured length comes.
    cells[Column::Length] = platform::Str(platform::SaturatingInt32(opened->estimate));
    cells[Column::Cleared] = "0";
    cells[Column::Repeat] = "0";
    list->AddRow(CellText(cells[Column::Name]));
    *row = list->LastIndex();
    for (int c = 1; c < kColumnCount; ++c) list->SetCell(*row, c, CellText(cells[c]));
    return RowAdding::Added;
}

}  // namespace

void addFileToPlaylist(const platform::FolderItem& file) { addFilesToPlaylist({file}); }

void addFilesToPlaylist(const std::vector<platform::FolderItem>& files) {
    std::vector<std::string> problems;
    struct Added {
        int row;
        platform::FolderItem file;
    };
    std::vector<Added> rows;
    for (const platform::FolderItem& file : files) {
        std::string problem;
        int row = -1;
        const RowAdding adding = appendFileRow(file, &row, &problem);
        // The program ends: nothing more is added, or saved.
        if (adding == RowAdding::ProgramEnding) return;
        if (adding == RowAdding::Added) rows.push_back({row, file});
        if (!problem.empty()) problems.push_back(std::move(problem));
    }
    // Measured once every row is in: no length comes back while the next
    // file opens.
    for (const Added& a : rows) measureRowLength(a.row, a.file, rowQuality());
    const bool added = !rows.empty();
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
