#pragma once
// Scheduling priority of the calling thread.

namespace platform {

// Lets the calling thread yield the processor to every normal-priority thread
// (the GUI and the sound engine): background analysis uses it. Best effort:
// nothing happens where the system refuses.
void LowerCurrentThreadPriority();

// Puts the calling thread ahead of normal-priority threads (the threads
// that render sound). Best effort: most systems allow it only to a
// privileged user.
void RaiseCurrentThreadPriority();

}  // namespace platform
