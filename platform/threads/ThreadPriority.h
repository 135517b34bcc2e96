#pragma once
// Scheduling priority of the calling thread.

namespace platform {

// Lets the calling thread yield the processor to every normal-priority thread
// (the GUI and the sound engine): background analysis uses it. Best effort:
// nothing happens where the system refuses.
void LowerCurrentThreadPriority();

}  // namespace platform
