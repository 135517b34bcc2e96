// The text a key press hands to KeyDown: typed characters, the control
// characters of keys that type none, and nothing for shortcuts.

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <string>

#include "platform/gui/Keys.h"

namespace {

// One key press: a label for failures, the key, its modifiers, the text Qt attaches, and what
// KeyText must return.
struct KeyCase {
    const char* what;
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* typed;  // the text Qt gives the event
    std::string expected;
};

// Keys without text map to control characters (Home gives "\x01", Left "\x1c"), and Shift or the
// keypad flag leave that unchanged. Any Ctrl, Alt or Meta gives "" even when Qt supplies text:
// Ctrl+M arrives with "\r" but must not pass for Return. Keypad Enter gives "\x03", not Return's
// "\r".
TEST(KeyText, MapsKeysAndLeavesShortcutsOut) {
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const KeyCase cases[] = {
        {"letter", Qt::Key_M, none, "m", "m"},
        {"Shift types the capital", Qt::Key_M, Qt::ShiftModifier, "M", "M"},
        {"space", Qt::Key_Space, none, " ", " "},
        {"keypad digit", Qt::Key_5, Qt::KeypadModifier, "5", "5"},
        {"Return", Qt::Key_Return, none, "\r", "\r"},
        {"keypad Enter is not Return", Qt::Key_Enter, Qt::KeypadModifier, "\r", "\x03"},
        {"Escape", Qt::Key_Escape, none, "\x1b", "\x1b"},
        {"Tab", Qt::Key_Tab, none, "\t", "\t"},
        {"Backspace", Qt::Key_Backspace, none, "\b", "\b"},
        {"Delete", Qt::Key_Delete, none, "\x7f", "\x7f"},
        {"Home", Qt::Key_Home, none, "", "\x01"},
        {"End", Qt::Key_End, none, "", "\x04"},
        {"Page Up", Qt::Key_PageUp, none, "", "\x0b"},
        {"Page Down", Qt::Key_PageDown, none, "", "\x0c"},
        {"left", Qt::Key_Left, none, "", "\x1c"},
        {"right", Qt::Key_Right, none, "", "\x1d"},
        {"up", Qt::Key_Up, none, "", "\x1e"},
        {"down", Qt::Key_Down, none, "", "\x1f"},
        {"Shift+up", Qt::Key_Up, Qt::ShiftModifier, "", "\x1e"},
        {"keypad up", Qt::Key_Up, Qt::KeypadModifier, "", "\x1e"},
        {"Shift alone", Qt::Key_Shift, Qt::ShiftModifier, "", ""},
        {"Ctrl alone", Qt::Key_Control, Qt::ControlModifier, "", ""},
        {"Ctrl+M is no Return", Qt::Key_M, Qt::ControlModifier, "\r", ""},
        {"Ctrl+^ is no up arrow", Qt::Key_AsciiCircum, Qt::ControlModifier, "\x1e", ""},
        {"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier, "\r", ""},
        {"Ctrl+Shift+left", Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier, "", ""},
        {"Alt+letter", Qt::Key_P, Qt::AltModifier, "p", ""},
        {"Meta+letter", Qt::Key_P, Qt::MetaModifier, "p", ""},
        {"Alt+keypad Enter", Qt::Key_Enter, Qt::AltModifier | Qt::KeypadModifier, "\r", ""},
    };
    // Each failure is labelled with its case's description.
    for (const KeyCase& c : cases) {
        // fromLatin1 turns the case's bytes into the event's text; an empty string gives an event
        // with no text.
        QKeyEvent e(QEvent::KeyPress, c.key, c.modifiers, QString::fromLatin1(c.typed));
        EXPECT_EQ(platform::KeyText(e), c.expected) << c.what;
    }
}

}  // namespace
