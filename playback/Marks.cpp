// The mark in and the mark out: setting, clearing and frame nudges, the lit
// state of the mark buttons, and the position label after a drag on the
// waveform. On the GUI thread.
//
// The marks stay within the song's exact duration, and a correction keeps
// the mark out at least a frame after the mark in where the song leaves room
// for it; marks closer than that play as the whole song
// (engine/MarkSection.h). Every verb hands the player the section it plays.

#include "engine/MarkSection.h"
#include "engine/PlayerConstants.h"
#include "engine/Trainer.h"
#include "mainwindow/frmMain.h"
#include "platform/audio/MoviePlayer.h"
#include "platform/text/Text.h"
#include "playback/ButtonFaces.h"
#include "playback/PlayedSection.h"

namespace {

using engine::lessThanAFrameApart;

enum class Corrects { MarkOut, MarkIn };

// Marks read from a file may be unset (-1): the whole song stands for them.
void settleUnsetMarks(double duration) {
    if (Trainer::intSelStart == -1) Trainer::intSelStart = 0;
    if (Trainer::intSelEnd == -1) Trainer::intSelEnd = duration;
}

// When the marks are less than a frame apart: the mark out goes to the end
// of the song, or the mark in to its start.
void correct(Corrects which, double duration) {
    if (!lessThanAFrameApart(Trainer::intSelStart, Trainer::intSelEnd)) return;
    if (which == Corrects::MarkOut) {
        Trainer::intSelEnd = duration;
    } else {
        Trainer::intSelStart = 0;
    }
}

}  // namespace

// After a verb changed the marks: they count as set, the player and the
// waveform get them, and the buttons and labels show them.
static void showMarks(frmMainWindow& w) {
    platform::MoviePlayer& player = w.MoviePlayer1->player();
    const double duration = player.Duration();
    Trainer::intCleared = 1;
    selectPlayedSection(player);
    w.WaveformCanvas1->outMarker = platform::RatioOrZero(Trainer::intSelEnd, duration);
    w.WaveformCanvas1->inMarker = platform::RatioOrZero(Trainer::intSelStart, duration);
    w.highlightMarks();
    w.updateScreen();
}

void frmMainWindow::doClear() {
    platform::MoviePlayer& player = MoviePlayer1->player();
    player.SelectAllMBS();
    Trainer::intSelStart = 0;
    Trainer::intSelEnd = player.SelLength();
    Trainer::intCleared = 0;
    highlightMarks();
    updateScreen();
}

void frmMainWindow::doMarkIn() {
    const double duration = MoviePlayer1->player().Duration();
    settleUnsetMarks(duration);
    Trainer::intSelStart = MoviePlayer1->player().Position();
    correct(Corrects::MarkOut, duration);
    showMarks(*this);
}

void frmMainWindow::doMarkOut() {
    const double duration = MoviePlayer1->player().Duration();
    settleUnsetMarks(duration);
    Trainer::intSelEnd = MoviePlayer1->player().Position();
    correct(Corrects::MarkIn, duration);
    showMarks(*this);
}

void frmMainWindow::doPlusInFrame() {
    const double duration = MoviePlayer1->player().Duration();
    settleUnsetMarks(duration);
    Trainer::intSelStart = engine::nudgedMark(Trainer::intSelStart, 1);
    if (Trainer::intSelStart > duration) Trainer::intSelStart = duration;
    correct(Corrects::MarkOut, duration);
    showMarks(*this);
}

void frmMainWindow::doMinusInFrame() {
    const double duration = MoviePlayer1->player().Duration();
    settleUnsetMarks(duration);
    Trainer::intSelStart = engine::nudgedMark(Trainer::intSelStart, -1);
    if (Trainer::intSelStart < 0) Trainer::intSelStart = 0;
    correct(Corrects::MarkOut, duration);
    showMarks(*this);
}

void frmMainWindow::doPlusOutFrame() {
    const double duration = MoviePlayer1->player().Duration();
    settleUnsetMarks(duration);
    Trainer::intSelEnd = engine::nudgedMark(Trainer::intSelEnd, 1);
    if (Trainer::intSelEnd > duration) Trainer::intSelEnd = duration;
    correct(Corrects::MarkIn, duration);
    showMarks(*this);
}

void frmMainWindow::doMinusOutFrame() {
    const double duration = MoviePlayer1->player().Duration();
    settleUnsetMarks(duration);
    Trainer::intSelEnd = engine::nudgedMark(Trainer::intSelEnd, -1);
    if (Trainer::intSelEnd < 0) Trainer::intSelEnd = 0;
    correct(Corrects::MarkIn, duration);
    showMarks(*this);
}

// Clear lit while there are no marks, Mark out and Mark in while there are;
// a button already in its state is not repainted.
void frmMainWindow::highlightMarks() {
    auto light = [this](int i, bool lit) {
        if (lit != (Trainer::intButton[i] == 1)) setSkinButton(*this, i, lit);
    };
    const bool marks = Trainer::intCleared != 0;
    light(SkinButtonIndex::ClearMarks, !marks);
    light(SkinButtonIndex::MarkOut, marks);
    light(SkinButtonIndex::MarkIn, marks);
    WaveformCanvas1->Redraw();
}

void frmMainWindow::WaveformCanvas1_HeadMoved() {
    closeSlider();
    sortInput();
    labPosition->SetText(Trainer::getTimecode(MoviePlayer1->player().Position()));
}
