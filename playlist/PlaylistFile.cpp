/*
 * Reads and writes the playlist text format: a header line, then each row as kColumnCount lines,
 * one cell per line. Writing replaces line ends inside cells and writes the file atomically.
 * Reading checks that the file exists, its size and its row count before splitting lines. It
 * accepts a leading byte order mark and a header in any letter case, and reports the lines left
 * over after the last whole row.
 */
#include "playlist/PlaylistFile.h"

#include <system_error>

#include "platform/text/Text.h"

namespace playlist {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Only the line's ASCII capitals are lowered, so a header constant holding capitals could never
// match.
bool IsHeader(std::string_view line) {
    if (line.size() != kPlaylistHeader.size()) return false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != kPlaylistHeader[i]) return false;
    }
    return true;
}

// The lines that SplitLines makes of text, counted without making them.
std::size_t LineCount(std::string_view text) {
    std::size_t lines = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') continue;
        ++lines;
        // A CR LF pair counts as one line end: "a\r\nb" gives one end plus the open last line, 2
        // lines, as SplitLines would.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    const bool openLast = !text.empty() && text.back() != '\r' && text.back() != '\n';
    return lines + (openLast ? 1 : 0);
}

}  // namespace

std::string CellText(std::string_view text) {
    // Each CR or LF becomes a space, so a cell cannot spread over two lines and shift every row
    // after it.
    std::string cell(text);
    for (char& c : cell)
        if (c == '\r' || c == '\n') c = ' ';
    return cell;
}

std::string FormatPlaylist(const std::vector<Row>& rows) {
    std::string text(kPlaylistHeader);
    text += platform::kLineEnd;
    for (const Row& row : rows) {
        for (const std::string& cell : row) {
            text += CellText(cell);
            text += platform::kLineEnd;
        }
    }
    return text;
}

ParsedPlaylist ParsePlaylist(std::string_view text) {
    ParsedPlaylist parsed;
    // The byte order mark is dropped before counting, so it cannot spoil the header match.
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    // Rows beyond the limit make it no playlist, before any line is kept.
    const std::size_t lineCount = LineCount(text);
    // The first line is the header, so (lineCount - 1) / kColumnCount counts the whole rows; a
    // header plus 2 * kColumnCount lines is 2 rows.
    if (lineCount > 0 && (lineCount - 1) / std::size_t{kColumnCount} > kMostPlaylistRows) {
        return parsed;
    }
    std::vector<std::string> lines = platform::SplitLines(text);
    if (lines.empty() || !IsHeader(lines.front())) return parsed;
    parsed.isPlaylist = true;
    size_t next = 1;
    // The header line ensures that next never exceeds lines.size(). A trailing partial row is not
    // kept but counted in leftoverLines.
    while (lines.size() - next >= size_t(kColumnCount)) {
        Row row;
        for (int c = 0; c < kColumnCount; ++c) row[c] = std::move(lines[next + c]);
        parsed.rows.push_back(std::move(row));
        next += kColumnCount;
    }
    parsed.leftoverLines = int(lines.size() - next);
    return parsed;
}

PlaylistRead ReadPlaylistFile(const std::filesystem::path& path) {
    PlaylistRead read;
    std::error_code ec;
    std::filesystem::file_status st = std::filesystem::status(path, ec);
    if (st.type() == std::filesystem::file_type::not_found) {
        read.status = ReadStatus::Missing;
        return read;
    }
    // The size limit applies only to a regular file whose size could be read; any other error
    // falls through to the read, which reports it as Unreadable.
    if (std::filesystem::is_regular_file(st) &&
        std::filesystem::file_size(path, ec) > kLargestPlaylistBytes && !ec) {
        read.status = ReadStatus::NotAPlaylist;
        return read;
    }
    std::optional<std::string> text = platform::ReadWholeFile(path);
    if (!text) {
        read.status = ReadStatus::Unreadable;
        return read;
    }
    ParsedPlaylist parsed = ParsePlaylist(*text);
    if (!parsed.isPlaylist) {
        read.status = ReadStatus::NotAPlaylist;
        return read;
    }
    read.status = ReadStatus::Read;
    read.rows = std::move(parsed.rows);
    read.leftoverLines = parsed.leftoverLines;
    return read;
}

bool WritePlaylistFile(const std::filesystem::path& path, const std::vector<Row>& rows,
                       std::error_code* error) {
    return platform::WriteFileAtomically(path, FormatPlaylist(rows), error);
}

}  // namespace playlist
