#pragma once
// How the process's allocator gives memory back. Called once, on the main
// thread at start-up, before any other thread runs.

namespace platform {

// Makes freed memory go back to the system soon: no heap keeps more than a
// MB of free space at its top, and blocks of 32 MB and more get mappings of
// their own. By default the C library lets a heap keep up to 64 MB once the
// process has freed a large block, and then each worker thread's heap keeps
// megabytes of a long song's decoding buffers long after the song has gone.
// Smaller blocks stay in the heaps, where growing one (an MP4's index as it
// is read) is cheap. Best effort: nothing happens where the allocator has no
// such settings.
void ReturnFreedMemoryPromptly();

}  // namespace platform
