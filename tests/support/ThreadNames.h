#pragma once
// The threads of this process, by name (as /proc shows them).

#include <string>
#include <vector>

namespace testsupport {

std::vector<std::string> ThreadNames();
// Threads of a player's sound output: its feeder and SDL's device threads.
int SoundOutputThreads();

}  // namespace testsupport
