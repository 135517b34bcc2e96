// The automatic playlist file and playlist files the user opens: a file that
// fails to load never costs the user their playlist, the content of an
// automatic file that did not read whole is kept in "Playlist.prplaylist.bak"
// when it is read, and failures are told.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "engine/Trainer.h"
#include "platform/gui/ListBox.h"
#include "platform/text/Text.h"
#include "playlist/PlaylistFile.h"
#include "playlist/playlist.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScopedDialogs.h"
#include "tests/support/TempFolder.h"

using namespace playlist;
namespace fs = std::filesystem;

namespace {

class PlaylistAutomaticFileTest : public ::testing::Test, testsupport::WithQtApp {
  protected:
    PlaylistAutomaticFileTest() : list(nullptr, "lstPlaylist", kColumnCount) {
        UseList(&list);
        Trainer::resetToProgramStart();
        Trainer::setStartValues();  // the playlist panel is hidden: no row is loaded
        fs::create_directories(folder());
    }
    ~PlaylistAutomaticFileTest() override {
        UseList(nullptr);
        Trainer::resetToProgramStart();
    }
    fs::path folder() const { return support.dataHome() / "Practello"; }
    fs::path automatic() const { return folder() / "Playlist.prplaylist"; }
    fs::path backup() const { return folder() / "Playlist.prplaylist.bak"; }
    static std::string contentOf(const fs::path& p) {
        return platform::ReadWholeFile(p).value_or("<unreadable>");
    }
    static Row row(const std::string& name) {
        return Row{name, "/music/" + name + ".mp3",
                   "",   "128",
                   "0",  "0",
                   "0",  "0",
                   "1",  "-1",
                   "-1", "180",
                   "0",  "0"};
    }

    testsupport::ScopedSupportFolder support;
    testsupport::ScopedDialogs dialogs;
    platform::ListBox list;
};

TEST_F(PlaylistAutomaticFileTest, AMissingFileStartsEmptyAndAnUnchangedListIsNotRewritten) {
    loadPlaylist();
    EXPECT_EQ(list.ListCount(), 0);
    savePlaylistIndex();
    EXPECT_EQ(contentOf(automatic()), "playlist\n");
    EXPECT_FALSE(fs::exists(backup()));

    std::string text = FormatPlaylist({row("a"), row("b")});
    fs::remove(automatic());
    std::ofstream(automatic(), std::ios::binary) << text;
    auto before = fs::last_write_time(automatic());
    loadPlaylist();
    EXPECT_EQ(Rows(), (std::vector<Row>{row("a"), row("b")}));
    savePlaylistIndex();
    EXPECT_EQ(contentOf(automatic()), text);
    EXPECT_EQ(fs::last_write_time(automatic()), before);
    EXPECT_FALSE(fs::exists(backup()));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(PlaylistAutomaticFileTest, AFileThatFailsToLoadIsKeptAndBackedUpBeforeItIsReplaced) {
    std::string cutShort = FormatPlaylist({row("a")}) + "b\n/music/b.mp3\n";
    struct Case {
        const char* what;
        std::string text;
        std::size_t rowsRead;
    } cases[] = {
        {.what = "another header", .text = "[Volume]\n128\n", .rowsRead = 0},
        {.what = "empty", .text = "", .rowsRead = 0},
        {.what = "cut short", .text = cutShort, .rowsRead = 1},
    };
    for (const Case& c : cases) {
        fs::remove(backup());
        std::ofstream(automatic(), std::ios::binary | std::ios::trunc) << c.text;
        loadPlaylist();
        EXPECT_EQ(list.ListCount(), int(c.rowsRead)) << c.what;
        // The old content is copied at once, and the user is told where.
        EXPECT_EQ(contentOf(backup()), c.text) << c.what;
        EXPECT_EQ(dialogs.messages.back(),
                  "The playlist could not be read in full.\nA copy of its file is kept in:\n" +
                      backup().string())
            << c.what;
        // Closing with the list as the file left it leaves the file whole.
        savePlaylistIndex();
        EXPECT_EQ(contentOf(automatic()), c.text) << c.what;
        // Later writes of the session leave that copy alone.
        list.AddRow("new");
        savePlaylistIndex();
        EXPECT_EQ(contentOf(backup()), c.text) << c.what;
        EXPECT_EQ(ParsePlaylist(contentOf(automatic())).rows.size(), c.rowsRead + 1) << c.what;
        list.DeleteAllRows();
        savePlaylistIndex();
        EXPECT_EQ(contentOf(automatic()), "playlist\n") << c.what;
        EXPECT_EQ(contentOf(backup()), c.text) << c.what;
        // A later session whose file reads whole leaves the copy alone.
        loadPlaylist();
        list.AddRow("later");
        savePlaylistIndex();
        EXPECT_EQ(contentOf(backup()), c.text) << c.what;
        list.DeleteAllRows();
    }
    // Once a session, at its start.
    EXPECT_EQ(dialogs.messages.size(), std::size(cases));
}

// A playlist kept in a synced folder through a link: the link stays and the
// folder's file gets the rows.
TEST_F(PlaylistAutomaticFileTest, ALinkedFileIsWrittenThroughAndStaysALink) {
    const fs::path synced = folder().parent_path() / "synced" / "list.prplaylist";
    fs::create_directories(synced.parent_path());
    std::ofstream(synced, std::ios::binary) << FormatPlaylist({row("a")});
    fs::create_symlink("../synced/list.prplaylist", automatic());
    loadPlaylist();
    EXPECT_EQ(Rows(), std::vector<Row>{row("a")});
    list.AddRow("b");
    savePlaylistIndex();
    EXPECT_TRUE(fs::is_symlink(automatic()));
    EXPECT_EQ(ParsePlaylist(contentOf(synced)).rows.size(), 2u);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(PlaylistAutomaticFileTest, AnUnreadableFileIsNeverReplacedAndTheFailureIsToldOnce) {
    fs::create_directory(automatic());
    fs::path inside = automatic() / "keep";
    std::ofstream(inside) << "x";
    loadPlaylist();
    EXPECT_EQ(list.ListCount(), 0);
    savePlaylistIndex();
    EXPECT_EQ(dialogs.messages,
              std::vector<std::string>{
                  "The playlist could not be read in full.\nIts file is left as it is:\n" +
                  automatic().string()});
    list.AddRow("new");
    savePlaylistIndex();
    savePlaylistIndex();
    EXPECT_TRUE(fs::exists(inside));
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1], "Error\nThere was a problem saving the playlist.\n" +
                                       automatic().string() + ": Is a directory");
}

TEST_F(PlaylistAutomaticFileTest, AFailedWriteIsToldOncePerSession) {
    fs::remove_all(folder());
    std::ofstream(folder()) << "not a folder";
    loadPlaylist();
    list.AddRow("a");
    savePlaylistIndex();
    savePlaylistIndex();
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(contentOf(folder()), "not a folder");
}

// A file of more than 16 MB or 100,000 rows is no playlist: opened by the
// user it is refused with the message and the list stays; as the automatic
// file it gives an empty list and is never written back.
TEST_F(PlaylistAutomaticFileTest, AFileBeyondTheLimitsIsNoPlaylist) {
    testsupport::TempFolder dir;
    const std::string header = std::string(kPlaylistHeader) + "\n";
    // Sparse: the size is there without the bytes being written.
    const fs::path big = dir.write("big.prplaylist", header);
    fs::resize_file(big, kLargestPlaylistBytes + 1);
    const fs::path manyRows = dir.write(
        "rows.prplaylist", header + std::string((kMostPlaylistRows + 1) * kColumnCount, '\n'));
    for (const fs::path& path : {big, manyRows}) {
        SCOPED_TRACE(path.filename());
        SetRows({row("kept")});
        dialogs.messages.clear();
        doLoadPlaylist(platform::FolderItem(path));
        EXPECT_EQ(Rows(), std::vector<Row>{row("kept")});
        EXPECT_EQ(dialogs.messages, std::vector<std::string>{"This file is not a playlist:\n" +
                                                             path.filename().string()});

        list.DeleteAllRows();
        fs::copy_file(path, automatic(), fs::copy_options::overwrite_existing);
        const auto before = fs::last_write_time(automatic());
        loadPlaylist();
        EXPECT_EQ(list.ListCount(), 0);
        savePlaylistIndex();
        EXPECT_EQ(fs::file_size(automatic()), fs::file_size(path));
        EXPECT_EQ(fs::last_write_time(automatic()), before);
    }
}

// The address space the process holds now, in bytes.
std::uint64_t addressSpaceBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
    }
    return 0;
}

// A refused automatic file of any size is kept in the backup without being
// held in memory: in a process whose address space may grow by far less than
// the file, the backup is made all the same and the file stays.
TEST_F(PlaylistAutomaticFileTest, ARefusedFileIsBackedUpWithoutBeingHeldInMemory) {
    constexpr std::uintmax_t kFileBytes = std::uintmax_t{128} << 20;  // sparse
    constexpr std::uint64_t kHeadroomBytes = std::uint64_t{32} << 20;
    std::ofstream(automatic(), std::ios::binary) << kPlaylistHeader << "\n";
    fs::resize_file(automatic(), kFileBytes);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit limit{addressSpaceBytes() + kHeadroomBytes,
                           addressSpaceBytes() + kHeadroomBytes};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(2);
        loadPlaylist();
        std::error_code ec;
        const bool kept = fs::file_size(backup(), ec) == kFileBytes &&
                          fs::file_size(automatic(), ec) == kFileBytes;
        const bool told = dialogs.messages == std::vector<std::string>{
                                                  "The playlist could not be read in full.\n"
                                                  "A copy of its file is kept in:\n" +
                                                  backup().string()};
        ::_exit(kept && told ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
}

TEST_F(PlaylistAutomaticFileTest, AFileTheUserOpensThatIsNoPlaylistLeavesTheListAndIsTold) {
    SetRows({row("kept")});
    testsupport::TempFolder dir;
    fs::create_directory(dir / "folder.prplaylist");
    struct Case {
        fs::path path;
        std::string message;
    } cases[] = {
        {.path = dir.write("loop.prplaylist", "[track]\n/a.mp3\n"),
         .message = "This file is not a playlist:\nloop.prplaylist"},
        {.path = dir / "folder.prplaylist",
         .message = "The playlist file could not be read:\nfolder.prplaylist"},
    };
    for (const Case& c : cases) {
        dialogs.messages.clear();
        doLoadPlaylist(platform::FolderItem(c.path));
        EXPECT_EQ(Rows(), std::vector<Row>{row("kept")}) << c.path;
        EXPECT_EQ(dialogs.messages, std::vector<std::string>{c.message}) << c.path;
    }

    // A playlist replaces the rows; with the panel hidden no row stays marked.
    Row marked = row("b");
    marked[Column::Playing] = "*";
    doLoadPlaylist(platform::FolderItem(
        dir.write("list.prplaylist", FormatPlaylist({row("a"), marked}) + "c\n")));
    EXPECT_EQ(Rows(), (std::vector<Row>{row("a"), row("b")}));
}

}  // namespace
