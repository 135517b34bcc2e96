/*
 * Turns Qt key events into KeyDown text through a table of control codes, and keeps a repeat flag
 * that a scope sets for one event and restores after.
 */
#include "platform/gui/Keys.h"

#include <QKeyEvent>

namespace platform {

namespace {
bool autoRepeat = false;  // GUI thread only

struct KeyCode {
    int qtKey;
    char code;
};
constexpr KeyCode kKeyCodes[] = {
    {Qt::Key_Home, 1},    {Qt::Key_End, 4},       {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9},
    {Qt::Key_PageUp, 11}, {Qt::Key_PageDown, 12}, {Qt::Key_Return, 13},   {Qt::Key_Enter, 3},
    {Qt::Key_Escape, 27}, {Qt::Key_Left, 28},     {Qt::Key_Right, 29},    {Qt::Key_Up, 30},
    {Qt::Key_Down, 31},   {Qt::Key_Delete, 127},
};
}  // namespace

std::string KeyText(const QKeyEvent& e) {
    // The modifier check comes before the table, so Ctrl+Return and the like also give empty text.
    if (e.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return {};
    for (const KeyCode& k : kKeyCodes)
        if (e.key() == k.qtKey) return std::string(1, k.code);
    return e.text().toStdString();
}

bool IsKeyAutoRepeat() { return autoRepeat; }

// Saving the previous value lets a nested scope, for a key event delivered inside a handler,
// restore the outer event's answer.
KeyAutoRepeatScope::KeyAutoRepeatScope(const QKeyEvent& e) : saved_(autoRepeat) {
    autoRepeat = e.isAutoRepeat();
}

KeyAutoRepeatScope::~KeyAutoRepeatScope() { autoRepeat = saved_; }

}  // namespace platform
