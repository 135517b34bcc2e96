#pragma once
// The last step of the program's end, which waits for nothing it cannot
// cancel: once everything is saved, the process ends within a given time,
// whatever a worker is waiting for (a call inside FFmpeg, which nothing
// stops). Any thread; called once, at the end.

#include <chrono>

namespace platform {

// Ends the process with status once limit has passed, unless it has ended
// by then: without running what the end of main would (every object that
// waits for its worker), and writing nothing.
void EndProcessWithin(std::chrono::milliseconds limit, int status);

}  // namespace platform
