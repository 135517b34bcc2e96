#pragma once
// The text of a key press as the KeyDown events hand it on: the typed
// character, or one control character for the keys that type none (Return
// 13, the keypad's Enter 3, the arrows 28 left, 29 right, 30 up, 31 down,
// ...). Empty for keys that mean nothing alone (Shift, Ctrl ...) and for any
// key pressed with Ctrl, Alt or Meta held: those are menu shortcuts, never
// typed characters (Ctrl+M would otherwise arrive as Return). Shift and the
// keypad change nothing. GUI thread.

#include <string>

class QKeyEvent;

namespace platform {

std::string KeyText(const QKeyEvent& e);

// True while a KeyDown handler runs for a key that the keyboard repeats
// because it is held down.
bool IsKeyAutoRepeat();

// While one lives, IsKeyAutoRepeat() answers whether e is a repeat.
class KeyAutoRepeatScope {
  public:
    explicit KeyAutoRepeatScope(const QKeyEvent& e);
    ~KeyAutoRepeatScope();
    KeyAutoRepeatScope(const KeyAutoRepeatScope&) = delete;
    KeyAutoRepeatScope& operator=(const KeyAutoRepeatScope&) = delete;

  private:
    bool saved_;
};

}  // namespace platform
