// Moving from one playlist row to another: loading a row's song with its
// stored settings, playing it, and the next and previous moves, which carry
// on in the play mode that was running (the automatic advance at a song's
// end is a next move).

#include <exception>

#include "engine/PlayerConstants.h"
#include "engine/Trainer.h"
#include "mainwindow/frmMain.h"
#include "platform/gui/Dialogs.h"
#include "platform/text/Text.h"
#include "playback/LoadNames.h"
#include "playlist/PlaylistInternal.h"
#include "playlist/playlist.h"

namespace playlist {

namespace {

using detail::CellOf;
using detail::HasRow;

// The song file of row: nil when the row holds no absolute path to an
// existing file, or names a playlist file (which a row cannot play).
platform::FolderItem songFileOf(int row) {
    std::string path = CellOf(row, Column::Path);
    if (path.empty() || path.front() != '/') return {};
    platform::FolderItem file{std::filesystem::path(path)};
    if (loadKindOf(file.Name()) == LoadKind::PlaylistFile || !file.Exists()) return {};
    return file;
}

// Loads file as row's song and applies the row's settings: steps shared by
// loading and playing a row. True when the song loaded.
bool loadRowSong(int row, const platform::FolderItem& file) {
    frmMainWindow* w = detail::Window();
    if (!w) return false;
    std::string path = CellOf(row, Column::Path);
    Trainer::fileInputFile = file;
    w->doLoad();
    Trainer::strPlaylistFile = path;
    // The row may have gone while the load showed a message.
    if (!Trainer::boolTrackLoaded || !HasRow(row)) return false;
    Trainer::strLoadedFilename = CellOf(row, Column::Name);
    w->labTrackName->SetText("Filename: " + Trainer::strLoadedFilename);
    setItems(row);
    w->sortButtons();
    w->setSettings();
    w->positionSliders();
    w->updateScreen();
    return true;
}

// A move that fails leaves the transport as the player is: after an
// automatic advance the play state was put back for the next song, and with
// no next song the program is stopped, not "playing" a stopped player.
void settleTransport() {
    frmMainWindow* w = detail::Window();
    if (Trainer::intPlaying == 1 && (!w || !w->MoviePlayer1->player().IsPlaying())) {
        Trainer::intPlaying = 0;
        Trainer::intPlayType = PlayType::Stopped;
    }
}

// The last row carrying the playing mark, or 0 when none does.
int markedRowOrFirst() {
    int current = getCurrentPlaying();
    return current < 0 ? 0 : current;
}

// Keeps boolMovingPlaylist true for the whole move and false at every exit.
class MoveScope {
  public:
    MoveScope() {
        ++detail::movesRunning;
        Trainer::boolMovingPlaylist = true;
    }
    ~MoveScope() {
        --detail::movesRunning;
        Trainer::boolMovingPlaylist = false;
    }
    MoveScope(const MoveScope&) = delete;
    MoveScope& operator=(const MoveScope&) = delete;
};

void resume(int mode) {
    frmMainWindow* w = detail::Window();
    if (!w) return;
    if (mode == PlayType::Play) {
        w->doPlay();
        w->highlightControl(SkinButtonIndex::Play);
    } else if (mode == PlayType::PlayMarks) {
        w->doMarks();
        w->highlightControl(SkinButtonIndex::PlayMarks);
    }
}

// The common road of the next and previous moves; target answers the row to
// go to, or -1 to stay.
template <class ChooseTarget>
void moveTo(ChooseTarget chooseTarget) {
    MoveScope scope;
    try {
        platform::ListBox* list = detail::List();
        if (!list || list->ListCount() == 0) return settleTransport();
        int mode = Trainer::intPlaying == 0 ? -1 : Trainer::intPlayType;
        int target = chooseTarget(markedRowOrFirst(), list->ListCount());
        if (target < 0) return settleTransport();
        platform::FolderItem file = songFileOf(target);
        if (file.isNil()) return settleTransport();
        checkListVisible(target);
        if (!loadRowSong(target, file)) return settleTransport();
        highlightPlaying(target);
        resume(mode);
    } catch (const std::exception&) {
        settleTransport();
        platform::MsgBox("There was an error loading the play list item.");
    }
}

}  // namespace

bool movePlaylist(int row) {
    try {
        platform::FolderItem file = songFileOf(row);
        if (file.isNil()) {
            Trainer::boolPauseClicked = true;
            if (frmMainWindow* w = detail::Window()) w->doPause();
            clearPlaying();
            platform::MsgBox("There was a problem loading the playlist item.");
            return false;
        }
        return loadRowSong(row, file);
    } catch (const std::exception&) {
        return false;
    }
}

void playPlaylist(int row) {
    try {
        if (!HasRow(row)) return;
        platform::FolderItem file = songFileOf(row);
        if (file.isNil()) {
            platform::MsgBox("Problem loading track.");
            return;
        }
        if (!loadRowSong(row, file)) return;
        frmMainWindow* w = detail::Window();
        w->doPlay();
        w->highlightControl(SkinButtonIndex::Play);
        highlightPlaying(row);
    } catch (const std::exception&) {
    }
}

void playlistNext() {
    moveTo([](int current, int count) {
        if (current == count - 1) return -1;  // no wrapping
        return Trainer::strPlaylistFile.empty() ? 0 : current + 1;
    });
}

void playlistPrev() {
    moveTo([](int current, int count) {
        if (Trainer::strPlaylistFile.empty()) current = count;
        return current == 0 ? -1 : current - 1;
    });
}

}  // namespace playlist
