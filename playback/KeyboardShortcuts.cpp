// The main window's keyboard shortcuts.

#include "playback/KeyboardShortcuts.h"

#include <cctype>

#include "engine/PlayerConstants.h"
#include "engine/Trainer.h"
#include "mainwindow/frmMain.h"
#include "platform/gui/Keys.h"

namespace shortcuts {

namespace {

// Key strings for keys that type no printable character, each one character plus a terminating
// zero so it converts to a string_view of length one.
constexpr char kReturn[] = {13, 0};
constexpr char kUp[] = {30, 0};
constexpr char kDown[] = {31, 0};
constexpr char kRight[] = {29, 0};
constexpr char kLeft[] = {28, 0};

// shortcutFor returns the first row whose keys hold the character, so a character listed in two
// rows would only ever reach the earlier one.
constexpr Shortcut kShortcuts[] = {
    {.keys = " ", .action = Action::PlayOrPause, .ignoresAutoRepeat = true},
    {.keys = "r", .action = Action::ReverseOrPause, .ignoresAutoRepeat = true},
    {.keys = kReturn, .action = Action::MarksOrPause, .ignoresAutoRepeat = true},
    {.keys = "l", .action = Action::Repeat, .ignoresAutoRepeat = true},
    {.keys = "i", .action = Action::MarkIn, .ignoresAutoRepeat = false},
    {.keys = "o", .action = Action::MarkOut, .ignoresAutoRepeat = false},
    {.keys = "c", .action = Action::ClearMarks, .ignoresAutoRepeat = false},
    {.keys = kUp, .action = Action::TempoUp, .ignoresAutoRepeat = false},
    {.keys = kDown, .action = Action::TempoDown, .ignoresAutoRepeat = false},
    {.keys = kRight, .action = Action::SemitoneUp, .ignoresAutoRepeat = false},
    {.keys = kLeft, .action = Action::SemitoneDown, .ignoresAutoRepeat = false},
    {.keys = "+=", .action = Action::CentUp, .ignoresAutoRepeat = false},
    {.keys = "-_", .action = Action::CentDown, .ignoresAutoRepeat = false},
};

}  // namespace

// Only a key of exactly one character can match; an empty or longer key string gets nothing.
const Shortcut* shortcutFor(std::string_view key) {
    if (key.size() != 1) return nullptr;
    // The cast to unsigned char keeps tolower defined for bytes above 127; "L" becomes 'l' and
    // finds the Repeat row, while '+' passes unchanged.
    char c = char(std::tolower(static_cast<unsigned char>(key[0])));
    for (const Shortcut& s : kShortcuts)
        if (s.keys.find(c) != std::string_view::npos) return &s;
    return nullptr;
}

}  // namespace shortcuts

namespace {

using shortcuts::Action;

// The three play keys pause whatever plays; stopped, each starts its own mode
// and lights its transport button first.
void playOrPause(frmMainWindow& w, int button, void (frmMainWindow::*start)()) {
    // Anything other than 1 counts as not playing and starts the mode.
    if (Trainer::intPlaying == 1) {
        // The flag is set before doPause runs, so the pause counts as the user's.
        Trainer::boolPauseClicked = true;
        w.highlightControl(SkinButtonIndex::Pause);
        w.doPause();
    } else {
        w.highlightControl(button);
        (w.*start)();
    }
}

void act(frmMainWindow& w, Action action) {
    switch (action) {
        case Action::PlayOrPause:
            return playOrPause(w, SkinButtonIndex::Play, &frmMainWindow::doPlay);
        case Action::ReverseOrPause:
            return playOrPause(w, SkinButtonIndex::Reverse, &frmMainWindow::doReverse);
        case Action::MarksOrPause:
            return playOrPause(w, SkinButtonIndex::PlayMarks, &frmMainWindow::doMarks);
        case Action::Repeat:
            // Any state other than 1 becomes 1, so an unexpected value turns Repeat on.
            Trainer::intButton[SkinButtonIndex::Repeat] =
                Trainer::intButton[SkinButtonIndex::Repeat] == 1 ? 0 : 1;
            w.doRepeat();
            // Runs after doRepeat, which may depend on the new state.
            w.resetButtons();
            return;
        case Action::MarkIn:
            return w.doMarkIn();
        case Action::MarkOut:
            return w.doMarkOut();
        case Action::ClearMarks:
            return w.doClear();
        case Action::TempoUp:
            return w.doPlusSpeed();
        case Action::TempoDown:
            return w.doMinusSpeed();
        case Action::SemitoneUp:
            return w.doPlusSemi();
        case Action::SemitoneDown:
            return w.doMinusSemi();
        case Action::CentUp:
            return w.doPlusCent();
        case Action::CentDown:
            return w.doMinusCent();
    }
}

}  // namespace

// Every key reaching the window is taken. While the in-place entry is open
// the keys belong to it, and the shortcuts do nothing.
bool frmMainWindow::Event_KeyDown(const std::string& key) {
    // An open slider closes on any key, even one with no shortcut or one typed into the in-place
    // entry.
    closeSlider();
    // The key is still reported as taken, so nothing else receives it.
    if (!Trainer::strInputType.empty()) return true;
    const shortcuts::Shortcut* s = shortcuts::shortcutFor(key);
    // Only toggle rows drop auto-repeats; a held arrow or cent key still repeats its step.
    bool repeatIgnored = s && s->ignoresAutoRepeat && platform::IsKeyAutoRepeat();
    // Without a loaded movie no shortcut acts.
    if (s && MoviePlayer1->Movie() && !repeatIgnored) act(*this, s->action);
    // This runs for every key that gets past the entry check, matched or not.
    storePlaylistSettings();
    return true;
}
