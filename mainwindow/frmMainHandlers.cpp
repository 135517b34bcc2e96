/*
 * Builds the table that maps each control handler's name to its frmMainWindow member. The creation
 * steps hand this table to platform::BindEvents. Both macros stringize the member name, so each
 * key always spells the method it points to. imgButton's two handlers are wrapped as indexed,
 * because all 26 buttons share them and pass their own index first.
 */
#include "mainwindow/frmMainHandlers.h"

// Each handler is bound under its own name.
#define BY_NAME(handler) \
    { #handler, platform::Handler(&frmMainWindow::handler) }
// IndexedHandler wraps members whose first parameter is the index of a control array's member.
#define INDEXED_BY_NAME(handler) \
    { #handler, platform::IndexedHandler(&frmMainWindow::handler) }

// Every call returns the same table.
const platform::HandlerTable<frmMainWindow>& frmMainHandlers() {
    // A function-local static is built once, on the first call, and C++ guarantees that
    // initialization runs only once even under concurrent calls.
    static const platform::HandlerTable<frmMainWindow> table = {
        BY_NAME(MoviePlayer1_Stop),
        BY_NAME(labSelStart_MouseDown),
        BY_NAME(labSelStart_MouseUp),
        BY_NAME(labSelEnd_MouseDown),
        BY_NAME(labSelEnd_MouseUp),
        INDEXED_BY_NAME(imgButton_MouseDown),
        INDEXED_BY_NAME(imgButton_MouseUp),
        BY_NAME(imgSliderRed_MouseDown),
        BY_NAME(imgSliderRed_MouseUp),
        BY_NAME(imgSliderRed_MouseDrag),
        BY_NAME(imgSliderTreble_MouseDrag),
        BY_NAME(imgSliderTreble_MouseDown),
        BY_NAME(imgSliderTreble_MouseUp),
        BY_NAME(imgSliderTreble1_MouseDown),
        BY_NAME(imgSliderTreble1_MouseDrag),
        BY_NAME(imgSliderTreble1_MouseUp),
        BY_NAME(imgSliderBlue_MouseDown),
        BY_NAME(imgSliderBlue_MouseDrag),
        BY_NAME(imgSliderBlue_MouseUp),
        BY_NAME(Timer1_Action),
        BY_NAME(labCents_MouseEnter),
        BY_NAME(labCents_MouseExit),
        BY_NAME(labCents_MouseMove),
        BY_NAME(labCents_MouseUp),
        BY_NAME(labCents_MouseDown),
        BY_NAME(labSemi_MouseEnter),
        BY_NAME(labSemi_MouseExit),
        BY_NAME(labSemi_MouseMove),
        BY_NAME(labSemi_MouseDown),
        BY_NAME(labSemi_MouseUp),
        BY_NAME(labTempo_MouseExit),
        BY_NAME(labTempo_MouseEnter),
        BY_NAME(labTempo_MouseMove),
        BY_NAME(labTempo_MouseUp),
        BY_NAME(labTempo_MouseDown),
        BY_NAME(WaveformCanvas1_HeadMoved),
        BY_NAME(lstPlaylist_CellBackgroundPaint),
        BY_NAME(lstPlaylist_CellTextPaint),
        BY_NAME(lstPlaylist_GotFocus),
        BY_NAME(lstPlaylist_DragReorderRows),
        BY_NAME(lstPlaylist_DoubleClick),
        BY_NAME(lstPlaylist_CellClick),
        BY_NAME(lstPlaylist_CellAction),
        BY_NAME(lstPlaylist_MouseDown),
        BY_NAME(lstPlaylist_MouseEnter),
        BY_NAME(lstPlaylist_MouseExit),
        BY_NAME(Timer3_Action),
        BY_NAME(Timer4_Action),
        BY_NAME(tmrSlider_Action),
        BY_NAME(txtInput_KeyDown),
        BY_NAME(BevelButton1_Action),
        BY_NAME(waveTimer_Action),
    };
    // The reference stays valid for the rest of the program, since the table is static.
    return table;
}

#undef BY_NAME
#undef INDEXED_BY_NAME
