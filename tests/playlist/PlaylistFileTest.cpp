// The playlist file format: what the writer produces, what the reader takes
// (line ends, byte-order mark, header case, files cut short), and telling a
// missing file from an unreadable one and from one that is no playlist.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "playlist/PlaylistFile.h"
#include "tests/support/ResourceLimits.h"
#include "tests/support/TempFolder.h"

using namespace playlist;

namespace {

// Every cell but the name, path and playing mark holds a fixed non-empty value, so a reader that
// dropped or moved any column would fail the comparisons below; playing gives "*" in the third
// cell and otherwise leaves it empty.
Row makeRow(const std::string& name, const std::string& path, bool playing) {
    return Row{name,   path,    playing ? "*" : "",
               "200",  "-3",    "4",
               "-5",   "-150",  "0.85",
               "12.5", "40.04", "201",
               "1",    "0"};
}

// Adds eol after every line, the last one included, so a caller that wants no final line end has
// to strip it afterwards.
std::string join(const std::vector<std::string>& lines, const std::string& eol) {
    std::string text;
    for (const std::string& l : lines) text += l + eol;
    return text;
}

// A row's cells in column order, which is the order of the lines the row takes in the file.
std::vector<std::string> linesOf(const Row& row) { return {row.begin(), row.end()}; }

TEST(PlaylistFile, WritesAHeaderAndFourteenLinesPerRowAndReadsThemBack) {
    EXPECT_EQ(FormatPlaylist({}), "playlist\n");
    ParsedPlaylist empty = ParsePlaylist("playlist\n");
    EXPECT_TRUE(empty.isPlaylist);
    EXPECT_TRUE(empty.rows.empty());

    std::vector<Row> rows = {makeRow("First Song", "/music/a b.mp3", false),
                             makeRow("Second", "/music/c.wav", true)};
    std::string text = FormatPlaylist(rows);
    // 29 line ends: one for the header plus 2 rows of 14 lines each.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 29);
    // The empty third line is the playing cell of a row that is not playing, so an empty cell
    // still takes a line of its own.
    EXPECT_TRUE(text.starts_with("playlist\nFirst Song\n/music/a b.mp3\n\n200\n"));
    ParsedPlaylist back = ParsePlaylist(text);
    EXPECT_TRUE(back.isPlaylist);
    EXPECT_EQ(back.rows, rows);
    EXPECT_EQ(back.leftoverLines, 0);
    // Writing the parsed rows gives the same text back, byte for byte.
    EXPECT_EQ(FormatPlaylist(back.rows), text);
}

TEST(PlaylistFile, ReadsEveryLineEndAByteOrderMarkAndAnyCaseOfTheHeader) {
    Row a = makeRow("a", "/a.mp3", false), b = makeRow("b", "/b.mp3", true);
    std::vector<std::string> lines = {"playlist"};
    for (const Row* r : {&a, &b})
        for (const std::string& cell : linesOf(*r)) lines.push_back(cell);
    std::string noFinalEnd = join(lines, "\n");
    // join with "\n" ends in one '\n', so one pop_back leaves the last cell with no line end.
    noFinalEnd.pop_back();
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {.what = "LF", .text = join(lines, "\n")},
        {.what = "CRLF", .text = join(lines, "\r\n")},
        {.what = "CR", .text = join(lines, "\r")},
        {.what = "byte-order mark", .text = "\xEF\xBB\xBF" + join(lines, "\n")},
        {.what = "header in capitals", .text = "PlayList" + join(lines, "\n").substr(8)},
        {.what = "no line end after the last line", .text = noFinalEnd},
    };
    // Each case, the header in capitals included (built by replacing the 8 characters of
    // "playlist"), must give the same two rows with nothing left over.
    for (const Case& c : cases) {
        ParsedPlaylist p = ParsePlaylist(c.text);
        EXPECT_TRUE(p.isPlaylist) << c.what;
        EXPECT_EQ(p.rows, (std::vector<Row>{a, b})) << c.what;
        EXPECT_EQ(p.leftoverLines, 0) << c.what;
    }
}

// leftoverLines counts the lines after the last complete row: "\n" adds one empty line,
// "b\n/b.mp3\n\n" adds three, and "x\n/x.mp3\n" adds two with no row before them.
TEST(PlaylistFile, KeepsOnlyCompleteRows) {
    Row a = makeRow("a", "/a.mp3", true);
    std::string oneRow = FormatPlaylist({a});
    std::string cutShort = oneRow + "b\n/b.mp3\n\n";
    struct Case {
        const char* what;
        std::string text;
        std::size_t rows;
        int leftover;
    } cases[] = {
        {.what = "one more line end", .text = oneRow + "\n", .rows = 1, .leftover = 1},
        {.what = "cut short in the second row", .text = cutShort, .rows = 1, .leftover = 3},
        {.what = "cut short in the first row",
         .text = "playlist\nx\n/x.mp3\n",
         .rows = 0,
         .leftover = 2},
    };
    for (const Case& c : cases) {
        ParsedPlaylist p = ParsePlaylist(c.text);
        EXPECT_TRUE(p.isPlaylist) << c.what;
        ASSERT_EQ(p.rows.size(), c.rows) << c.what;
        if (c.rows) {
            EXPECT_EQ(p.rows[0], a) << c.what;
        }
        EXPECT_EQ(p.leftoverLines, c.leftover) << c.what;
    }
}

// The first line must be the header word alone: a missing header, a longer word, a header on the
// second line or a leading space all fail.
TEST(PlaylistFile, AnotherFirstLineIsNoPlaylist) {
    for (const char* text : {"", "\n", "playlists\n", "loop\nplaylist\n", " playlist\n"})
        EXPECT_FALSE(ParsePlaylist(text).isPlaylist) << '"' << text << '"';
}

TEST(PlaylistFile, MoreRowsThanTheLimitIsNoPlaylist) {
    // CRLF line ends count once; a partial row beyond the last one is no row.
    std::string text = "playlist\r\n";
    // Enough empty lines for exactly the most rows allowed, plus one line short of another row.
    // Appending "x" at 489 supplies that missing line, so a full row too many stands in the file.
    for (std::size_t i = 0; i < kMostPlaylistRows * kColumnCount + kColumnCount - 1; ++i)
        text += "\r\n";
    ParsedPlaylist atTheLimit = ParsePlaylist(text);
    EXPECT_TRUE(atTheLimit.isPlaylist);
    EXPECT_EQ(atTheLimit.rows.size(), kMostPlaylistRows);
    EXPECT_EQ(atTheLimit.leftoverLines, kColumnCount - 1);
    EXPECT_FALSE(ParsePlaylist(text + "x").isPlaylist);
}

// Checking the second row shows that the first row's embedded line ends did not push later cells
// along. Each '\r' or '\n' becomes one space, so "\r\n" gives two spaces.
TEST(PlaylistFile, LineEndsInsideACellBecomeSpacesSoColumnsNeverShift) {
    Row row = makeRow("two\nlines\r\nname", "/music/odd\rname.mp3", true);
    ParsedPlaylist back = ParsePlaylist(FormatPlaylist({row, row}));
    ASSERT_EQ(back.rows.size(), 2u);
    EXPECT_EQ(back.rows[1][Column::Name], "two lines  name");
    EXPECT_EQ(back.rows[1][Column::Path], "/music/odd name.mp3");
    EXPECT_EQ(back.rows[1][Column::Playing], "*");
    EXPECT_EQ(back.rows[1][Column::Repeat], "0");
}

TEST(PlaylistFile, ReadingTellsMissingUnreadableAndForeignFiles) {
    testsupport::TempFolder dir;
    std::filesystem::create_directory(dir / "folder.prplaylist");
    std::filesystem::path good =
        dir.write("good.prplaylist", FormatPlaylist({makeRow("a", "/a", true)}));
    std::filesystem::path foreign = dir.write("loop.prplaylist", "[track]\n/a.mp3\n");
    struct Case {
        std::filesystem::path path;
        ReadStatus status;
        std::size_t rows;
    } cases[] = {
        {.path = dir / "none.prplaylist", .status = ReadStatus::Missing, .rows = 0},
        {.path = dir / "folder.prplaylist", .status = ReadStatus::Unreadable, .rows = 0},
        {.path = foreign, .status = ReadStatus::NotAPlaylist, .rows = 0},
        {.path = good, .status = ReadStatus::Read, .rows = 1},
    };
    // A path that is not there, a folder, a file with another first line and a real playlist each
    // give their own status, and only the real playlist gives rows.
    for (const Case& c : cases) {
        PlaylistRead r = ReadPlaylistFile(c.path);
        EXPECT_EQ(r.status, c.status) << c.path;
        EXPECT_EQ(r.rows.size(), c.rows) << c.path;
    }
}

TEST(PlaylistFile, AFailedWriteAnswersFalseAndLeavesTheOldFileWhole) {
    testsupport::TempFolder dir;
    EXPECT_FALSE(WritePlaylistFile(dir / "no folder" / "list.prplaylist", {}));

    std::filesystem::path file = dir.write("list.prplaylist", "old");
    bool written = true;
    {
        // The 64-byte file size limit only holds inside this block, so the write of two rows fails
        // but the checks that follow run without it.
        testsupport::FileSizeLimit limit(64);
        ASSERT_TRUE(limit.active());
        written = WritePlaylistFile(file, {makeRow("a", "/a", false), makeRow("b", "/b", true)});
    }
    EXPECT_FALSE(written);
    // The file still holds its three bytes "old", which have no header, so it still reads as no
    // playlist; the failed write left it untouched.
    EXPECT_EQ(ReadPlaylistFile(file).status, ReadStatus::NotAPlaylist);
    EXPECT_EQ(std::filesystem::file_size(file), 3u);
}

}  // namespace
