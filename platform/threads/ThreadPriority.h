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

// Gives the calling thread the priority the program runs at (its main
// thread's), whatever the thread that started it had: a thread inherits its
// maker's, so one started from a sound thread would otherwise keep that
// thread's. Best effort, as above.
void NormalCurrentThreadPriority();

}  // namespace platform
