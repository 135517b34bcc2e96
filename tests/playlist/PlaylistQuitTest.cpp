// The automatic playlist file at a quit: a list as the file holds it is
// neither walked nor compared with the file (a long playlist quits at once),
// and every change of the list since the start reaches the file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/text/Text.h"
#include "playlist/PlaylistFile.h"
#include "playlist/playlist.h"
#include "tests/playback/LoadingFixture.h"

namespace {

using namespace playlist;
namespace fs = std::filesystem;

class PlaylistQuit : public LoadingTest {
  protected:
    fs::path automatic() const { return supportFile("Playlist.prplaylist"); }
    std::string automaticText() const {
        return platform::ReadWholeFile(automatic()).value_or("<none>");
    }
    // Starts the program with the playlist panel shown or hidden and the
    // automatic file holding rows.
    void start(bool panelShown, const std::vector<Row>& rows) {
        fs::create_directories(automatic().parent_path());
        std::ofstream(supportFile("Practello.dat")) << "[Playlist]\n"
                                                    << (panelShown ? 1 : 0) << "\n\n";
        std::ofstream(automatic(), std::ios::binary) << FormatPlaylist(rows);
        makeWindow();
    }
    Row songRow(const std::string& name, const std::string& path, bool playing = false) const {
        return Row{name, path, playing ? "*" : "", "128", "0", "0", "0", "0", "1", "0", "3", "3",
                   "0",  "0"};
    }
    // What stands in the file once the program has quit.
    std::string quit() {
        window->close();
        return automaticText();
    }
};

// Another program's content put in place of the file after the start stays
// through the quit: the quit neither rewrote the file nor read it to compare
// (which it did for every row of a list of any length).
TEST_F(PlaylistQuit, AnUnchangedPlaylistLeavesTheFileAlone) {
    const std::string playing = song("a.wav").AbsolutePath();
    struct Case {
        const char* what;
        bool panelShown;
        std::vector<Row> rows;
    };
    const Case cases[] = {
        {.what = "panel hidden, no row playing",
         .panelShown = false,
         .rows = {songRow("a", playing), songRow("b", "/none/b.mp3")}},
        // The playing row's song loads again at the start: the mark is
        // taken off and put back on the same row.
        {.what = "panel shown, the playing row restored",
         .panelShown = true,
         .rows = {songRow("b", "/none/b.mp3"), songRow("a", playing, true)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(c.panelShown, c.rows);
        ASSERT_EQ(Rows(), c.rows);
        ASSERT_EQ(Trainer::boolTrackLoaded, c.panelShown);
        std::ofstream(automatic(), std::ios::binary | std::ios::trunc) << "kept";
        EXPECT_EQ(quit(), "kept");
        EXPECT_TRUE(dialogs.messages.empty());
        window.reset();
    }
}

// Whatever changes the list, by whichever route, is written at the quit:
// rows added, removed, reordered or cleared, a cell's text (a rename, a
// measured length, a stored setting), and the playing mark moved or taken
// off, also by the start itself when the playing row's song is gone.
TEST_F(PlaylistQuit, EveryChangeOfTheListReachesTheFileAtTheQuit) {
    struct Case {
        const char* what;
        bool panelShown;
        std::function<void(platform::ListBox&)> change;
    };
    const Case cases[] = {
        {"a row added", false, [](platform::ListBox& l) { l.AddRow("c"); }},
        {"a row removed", false, [](platform::ListBox& l) { l.RemoveRow(0); }},
        {"the list cleared", false, [](platform::ListBox& l) { l.DeleteAllRows(); }},
        {"rows reordered", false,
         [](platform::ListBox&) {
             std::vector<Row> rows = Rows();
             std::swap(rows[0], rows[1]);
             SetRows(rows);
         }},
        {"a measured length", false,
         [](platform::ListBox& l) { l.SetCell(1, Column::Length, "181"); }},
        {"the mark moved", true, [](platform::ListBox&) { highlightPlaying(0); }},
        {"the mark taken off", true, [](platform::ListBox&) { clearPlaying(); }},
        {"the playing row's song gone at the start", true, [](platform::ListBox&) {}},
    };
    const std::string a = song("a.wav").AbsolutePath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool gone = std::string(c.what).find("gone") != std::string::npos;
        const std::vector<Row> rows = {songRow("a", a),
                                       songRow("b", gone ? "/none/b.wav" : a, true)};
        start(c.panelShown, rows);
        dialogs.messages.clear();
        c.change(*window->lstPlaylist);
        const std::vector<Row> now = Rows();
        ASSERT_NE(now, rows);
        EXPECT_EQ(quit(), FormatPlaylist(now));
        window.reset();
    }
}

}  // namespace
