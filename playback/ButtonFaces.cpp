/*
 * Copies the backdrop of a button's lit or normal picture canvas onto the button itself; the lit
 * state lives in Trainer::intButton as 1 or 0.
 */
#include "playback/ButtonFaces.h"

#include "engine/Trainer.h"
#include "mainwindow/frmMain.h"

void showSkinButtonFace(frmMainWindow& w, int index, bool lit) {
    platform::Canvas* face = lit ? w.imgButtonHigh(index) : w.imgButtonNorm(index);
    w.imgButton(index)->SetBackdrop(face->Backdrop());
}

void setSkinButton(frmMainWindow& w, int index, bool lit) {
    Trainer::intButton[index] = lit ? 1 : 0;
    showSkinButtonFace(w, index, lit);
}

void showSkinButtonState(frmMainWindow& w, int index) {
    showSkinButtonFace(w, index, Trainer::intButton[index] == 1);
}
