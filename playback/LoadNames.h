#pragma once
// What a file handed to the loading flow is, by its own name: a loop file
// (".practello"), else a playlist file (".prplaylist"), else a song; the
// suffixes in any case. And the name the player shows for it. Pure functions,
// any thread.

#include <string>
#include <string_view>

enum class LoadKind { Song, LoopFile, PlaylistFile };

LoadKind loadKindOf(std::string_view fileName);

// The file's name, less ".practello" for a loop file.
std::string displayNameOf(std::string_view fileName);
