#pragma once
// The playlist file: a "playlist" line, then the 14 cells of each row, one a
// line, every line ended by the program's line end. Reading tells a missing
// file from an unreadable one and from one that is no playlist, and keeps
// only complete rows. Plain data and files; any thread, no GUI.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "playlist/PlaylistRow.h"

namespace playlist {

// The first line of every playlist file.
inline constexpr std::string_view kPlaylistHeader = "playlist";

// The largest playlist file read: a file of more bytes or more rows than
// these is taken for no playlist (without reading it, where its size tells).
inline constexpr std::uintmax_t kLargestPlaylistBytes = std::uintmax_t{16} << 20;
inline constexpr std::size_t kMostPlaylistRows = 100000;

// The whole text of a playlist file holding rows.
std::string FormatPlaylist(const std::vector<Row>& rows);

struct ParsedPlaylist {
    bool isPlaylist = false;  // the first line is the header (any case), within the row limit
    std::vector<Row> rows;    // the complete rows, in file order
    int leftoverLines = 0;    // lines after the last complete row (a file cut short)
};

// Reads text as a playlist file: CR, LF or CRLF line ends, an optional UTF-8
// byte-order mark, the header in any letter case.
ParsedPlaylist ParsePlaylist(std::string_view text);

enum class ReadStatus {
    Read,          // a playlist; rows holds its complete rows
    Missing,       // no file at the path
    Unreadable,    // something is there but could not be read as a file
    NotAPlaylist,  // read, but the first line is not the header
};

struct PlaylistRead {
    ReadStatus status = ReadStatus::Missing;
    std::vector<Row> rows;
    int leftoverLines = 0;
};

PlaylistRead ReadPlaylistFile(const std::filesystem::path& path);

// Replaces the file at path by the playlist of rows as a whole: afterwards it
// holds either its old content or exactly the new one. False on any failure
// (*error, when given, then says why).
bool WritePlaylistFile(const std::filesystem::path& path, const std::vector<Row>& rows,
                       std::error_code* error = nullptr);

}  // namespace playlist
