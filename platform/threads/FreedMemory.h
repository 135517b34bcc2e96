#pragma once
// How the process's allocator gives memory back. Called once, on the main
// thread at start-up, before any other thread runs.

namespace platform {

// Makes freed memory go back to the system soon: blocks of a quarter of a MB
// and more get mappings of their own, returned when freed, and no heap keeps
// more than a MB of free space at its top. By default the C library raises
// those limits to 32 and 64 MB once the process has freed a large block, and
// then each worker thread's heap keeps megabytes of a long song's decoding
// buffers long after the song has gone. Best effort: nothing happens where
// the allocator has no such settings.
void ReturnFreedMemoryPromptly();

}  // namespace platform
