// The playlist list's handlers in the main window and its two timers: the
// rows' colours (the playing row inverted), a click that loads a row while
// nothing plays, a double click that plays it, renaming in place, and the
// save 5 s after the rows were reordered.

#include "engine/Trainer.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmMainDesign.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/MouseEvents.h"
#include "platform/text/Text.h"
#include "playlist/PlaylistInternal.h"
#include "playlist/playlist.h"

namespace {

// The background of an ordinary row and the text of the playing one, and
// the other way round.
constexpr platform::Color kDark = frmMainDesign::kListDark;
constexpr platform::Color kLight = frmMainDesign::kListLight;

bool isPlayingRow(int row) {
    return playlist::detail::HasRow(row) &&
           playlist::detail::CellOf(row, playlist::Column::Playing) == playlist::kPlayingMark;
}

}  // namespace

// Rows past the last one (the empty area) have the ordinary background.
bool frmMainWindow::lstPlaylist_CellBackgroundPaint(platform::Graphics& g, int row, int) {
    g.ForeColor = isPlayingRow(row) ? kLight : kDark;
    g.FillRect(0, 0, g.Width(), g.Height());
    return false;
}

bool frmMainWindow::lstPlaylist_CellTextPaint(platform::Graphics& g, int row, int, int, int) {
    g.ForeColor = isPlayingRow(row) ? kDark : kLight;
    return false;
}

// The keys stay with the main window.
void frmMainWindow::lstPlaylist_GotFocus() { SetFocus(); }

// Clears the selection now and, after the list selected the clicked row
// itself, again within 500 ms.
static void deselect(frmMainWindow& w) {
    w.lstPlaylist->SetListIndex(-1);
    w.Timer4->SetMode(platform::Timer::kMultiple);
}

bool frmMainWindow::lstPlaylist_DragReorderRows(int, int) {
    Timer3->SetMode(platform::Timer::kMultiple);
    deselect(*this);
    return false;
}

void frmMainWindow::lstPlaylist_DoubleClick() {
    Trainer::boolPauseClicked = true;
    doPause();
    // The timer that would carry an advance is off: none is pending.
    Timer1->SetMode(platform::Timer::kOff);
    cancelAdvance();
    Trainer::boolMovingPlaylist = false;
    playlist::playPlaylist(lstPlaylist->ListIndex());
    deselect(*this);
}

bool frmMainWindow::lstPlaylist_CellClick(int row, int column, int, int) {
    namespace Column = playlist::Column;
    using playlist::detail::CellOf;
    if (platform::IsContextualClick() && playlist::detail::HasRow(row))
        lstPlaylist->EditCell(row, column);
    if (Trainer::intPlaying == 0 && playlist::detail::HasRow(row) &&
        row != playlist::getCurrentPlaying()) {
        std::string name = CellOf(row, Column::Name), path = CellOf(row, Column::Path);
        if (playlist::movePlaylist(row)) {
            playlist::detail::SetCellOf(row, Column::Playing, playlist::kPlayingMark);
            lstPlaylist->Refresh();
        } else {
            std::string eol(platform::kLineEnd);
            std::string question = "There is a problem with the following track:" + eol + eol +
                                   name + eol + eol +
                                   "Do you wish to remove it from the play list?";
            int answer = platform::MsgBoxQuestion(question, platform::kYesNoQuestion, "");
            // The messages ran their own event loops: the row is removed only
            // while it is still the one asked about.
            if (answer == platform::kAnswerYes && CellOf(row, Column::Name) == name &&
                CellOf(row, Column::Path) == path) {
                lstPlaylist->RemoveRow(row);
                lstPlaylist->Refresh();
            }
        }
    }
    deselect(*this);
    return false;
}

void frmMainWindow::lstPlaylist_CellAction(int row, int) {
    namespace Column = playlist::Column;
    if (playlist::detail::HasRow(row)) {
        // A pasted name keeps to one line.
        std::string name = playlist::CellText(playlist::detail::CellOf(row, Column::Name));
        playlist::detail::SetCellOf(row, Column::Name, name);
        if (isPlayingRow(row)) {
            Trainer::strLoadedFilename = name;
            labTrackName->SetText("Filename: " + name);
            lstPlaylist->SetListIndex(-1);
        }
    }
    playlist::savePlaylistIndex();
    deselect(*this);
}

bool frmMainWindow::lstPlaylist_MouseDown(int, int) {
    closeSlider();
    sortInput();
    return false;
}

void frmMainWindow::lstPlaylist_MouseEnter() { Trainer::intOverPlaylist = 1; }

void frmMainWindow::lstPlaylist_MouseExit() { Trainer::intOverPlaylist = 0; }

void frmMainWindow::Timer3_Action() {
    playlist::savePlaylistIndex();
    lstPlaylist->SetListIndex(-1);
    Timer3->SetMode(platform::Timer::kOff);
}

void frmMainWindow::Timer4_Action() {
    lstPlaylist->SetListIndex(-1);
    Timer4->SetMode(platform::Timer::kOff);
}
