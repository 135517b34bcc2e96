#pragma once
// The main window's single-key shortcuts as a table: which typed character
// selects which action. Letters match in either case. Used on the GUI thread
// by the window's key handler.

#include <string_view>

namespace shortcuts {

enum class Action {
    PlayOrPause,     // space
    ReverseOrPause,  // "r"
    MarksOrPause,    // Return
    Repeat,          // "l"
    MarkIn,          // "i"
    MarkOut,         // "o"
    ClearMarks,      // "c"
    TempoUp,         // up arrow
    TempoDown,       // down arrow
    SemitoneUp,      // right arrow
    SemitoneDown,    // left arrow
    CentUp,          // "+" or "="
    CentDown,        // "-" or "_"
};

struct Shortcut {
    std::string_view keys;  // each character selects the row
    Action action;
    // A held key repeats the arrows and the cent keys; the toggles act once
    // per press, so holding space does not play, pause, play ...
    bool ignoresAutoRepeat;
};

// The row of a typed key; nothing for a key without one (the keypad's Enter,
// character 3, among them).
const Shortcut* shortcutFor(std::string_view key);

}  // namespace shortcuts
