#pragma once
// The text of a key press as the KeyDown events hand it on: the typed
// character, or one control character for the keys that type none (Return
// 13, the arrows 28 left, 29 right, 30 up, 31 down, ...). Empty for keys
// that mean nothing alone (Shift, Ctrl ...).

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
