#pragma once
// Reading a loop file into the player state: every value held to what the
// controls can set (the knobs' ranges, the pitch and tempo limits, on/off
// flags); the marks are held to the song once it is open (engine::
// holdMarks). GUI thread, like the player state it writes.

#include <optional>
#include <string>

#include "platform/files/FolderItem.h"

// Reads the loop file's settings into Trainer and gives back the text of
// its "track" entry; nothing, with Trainer untouched, when the file is no
// loop file (another type, or larger than a loop file can be). Throws what
// reading the file throws.
std::optional<std::string> readLoopFile(const platform::FolderItem& file);
