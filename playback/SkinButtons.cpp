// The skin buttons' press and release, their pictures by state, and the
// small window events that only close the popup slider or commit the entry.

#include "engine/PlayerConstants.h"
#include "engine/Trainer.h"
#include "mainwindow/frmMain.h"

namespace {

// Without a song only Menu, Load and the playlist's previous, next and add
// buttons react.
bool reactsWithoutSong(int index) {
    using namespace SkinButtonIndex;
    return index == Menu || index == Load || index == PlaylistPrevious || index == PlaylistNext ||
           index == PlaylistAdd;
}

}  // namespace

bool frmMainWindow::imgButton_MouseDown(int index, int, int) {
    closeSlider();
    if (!MoviePlayer1->Movie() && !reactsWithoutSong(index)) return false;
    imgButton(index)->SetBackdrop(imgButtonDown(index)->Backdrop());
    imgButton(index)->Refresh(true);
    return true;
}

void frmMainWindow::imgButton_MouseUp(int index, int, int) {
    lstPlaylist->SetListIndex(-1);
    sortInput();
    if (index <= SkinButtonIndex::PlayMarks) {  // the transport buttons light one at a time
        highlightControl(index);
    } else {
        Trainer::intButton[index] = Trainer::intButton[index] == 0 ? 1 : 0;
        Canvas* face = Trainer::intButton[index] == 1 ? imgButtonHigh(index) : imgButtonNorm(index);
        imgButton(index)->SetBackdrop(face->Backdrop());
    }
}

void frmMainWindow::highlightControl(int n) {
    for (int i = SkinButtonIndex::Reverse; i <= SkinButtonIndex::PlayMarks; ++i) {
        if (i == n) {
            Trainer::intButton[i] = 1;
            imgButton(i)->SetBackdrop(imgButtonHigh(i)->Backdrop());
        } else if (Trainer::intButton[i] == 1) {
            Trainer::intButton[i] = 0;
            imgButton(i)->SetBackdrop(imgButtonNorm(i)->Backdrop());
        }
    }
}

void frmMainWindow::resetButtons() {
    for (int i = SkinButtonIndex::Reverse; i <= SkinButtonIndex::PlaylistExport; ++i) {
        Canvas* face = Trainer::intButton[i] == 1 ? imgButtonHigh(i) : imgButtonNorm(i);
        imgButton(i)->SetBackdrop(face->Backdrop());
    }
}

// The mark time labels take a press and do nothing with it.
bool frmMainWindow::labSelStart_MouseDown(int, int) { return true; }
void frmMainWindow::labSelStart_MouseUp(int, int) {}
bool frmMainWindow::labSelEnd_MouseDown(int, int) { return true; }
void frmMainWindow::labSelEnd_MouseUp(int, int) {}

void frmMainWindow::Event_Moved() { closeSlider(); }

void frmMainWindow::Event_Activate() { closeSlider(); }

bool frmMainWindow::Event_MouseDown(int, int) {
    closeSlider();
    sortInput();
    return false;
}

void frmMainWindow::menuEnable() { Trainer::boolMenuEnabled = true; }

void frmMainWindow::menuDisable() { Trainer::boolMenuEnabled = false; }
