#pragma once
// The text of a key press as the KeyDown events hand it on: the typed
// character, or one control character for the keys that type none (Return
// 13, the arrows 28 left, 29 right, 30 up, 31 down, ...). Empty for keys
// that mean nothing alone (Shift, Ctrl ...).

#include <string>

class QKeyEvent;

namespace platform {

std::string KeyText(const QKeyEvent& e);

}  // namespace platform
