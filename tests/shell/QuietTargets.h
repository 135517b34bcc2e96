#pragma once
// The program's real targets for tests that start the whole program on the
// test's own thread (the GUI thread), as on a machine with a sound card.

#include <string>

#include "shell/LiveAppTargets.h"

// A machine without sound output shows a modal box at the start: these
// targets report one.
class WithSoundTargets : public LiveAppTargets {
  public:
    bool soundOutputAvailable() override { return true; }
};

// The same, without the program's message boxes.
class QuietTargets : public WithSoundTargets {
  public:
    void msgBox(const std::string&) override {}
};
