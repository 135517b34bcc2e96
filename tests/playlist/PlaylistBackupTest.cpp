// The copy of an automatic playlist file that did not read whole, at a real
// start and quit: it takes the first free name of "Playlist.prplaylist.bak",
// "Playlist.prplaylist.2.bak" ..., never replaces an earlier one, and the
// start-up message says where the copy is and where the earlier ones are.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files/SetAside.h"
#include "platform/text/Text.h"
#include "playlist/PlaylistFile.h"
#include "playlist/playlist.h"
#include "tests/playback/LoadingFixture.h"

namespace {

namespace fs = std::filesystem;

class PlaylistBackup : public LoadingTest {
  protected:
    std::string automatic() const { return supportFile("Playlist.prplaylist"); }
    std::string backupName(int number) const {
        return automatic() + (number == 1 ? "" : "." + std::to_string(number)) + ".bak";
    }
    static std::string bytesOf(const std::string& path) {
        return platform::ReadWholeFile(path).value_or("<unreadable>");
    }
};

// Earlier copies (of earlier starts, or anything else of their names) stay
// byte for byte through the start and the quit; the new copy holds the
// damaged file's bytes. With every name taken no copy is made, the file stays
// as it is, as the message says, and the quit does not write over it but
// says why.
TEST_F(PlaylistBackup, AnEarlierCopyIsNeverReplacedAndTheMessageSaysWhereEachIs) {
    struct Case {
        const char* what;
        std::vector<int> taken;  // the backup names that hold earlier copies
        int keptAs;              // the name the new copy takes; 0: none
    };
    const Case cases[] = {
        {.what = "an earlier copy", .taken = {1}, .keptAs = 2},
        {.what = "two earlier copies", .taken = {1, 2}, .keptAs = 3},
        {.what = "a free name before an earlier copy", .taken = {2}, .keptAs = 1},
        {.what = "every name taken", .taken = {1, 2, 3, 4, 5, 6, 7, 8, 9}, .keptAs = 0},
    };
    static_assert(platform::kMostSetAsides == 9);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(support.dataHome() / "Practello");
        fs::create_directories(support.dataHome() / "Practello");
        const std::string damaged = std::string("[Volume]\n128\n") + c.what + "\n";
        std::ofstream(automatic(), std::ios::binary) << damaged;
        std::vector<std::string> earlier;
        for (int n : c.taken) {
            std::ofstream(backupName(n), std::ios::binary) << "earlier " << n;
            earlier.push_back(backupName(n));
        }
        dialogs.messages.clear();
        makeWindow();

        std::string told =
            "The playlist could not be read in full.\n" +
            (c.keptAs ? "A copy of its file is kept in:\n" + backupName(c.keptAs)
                      : "Its file is left as it is:\n" + automatic()) +
            (earlier.size() == 1 ? "\nAn earlier one is kept in:" : "\nEarlier ones are kept in:");
        for (const std::string& name : earlier) told += "\n" + name;
        EXPECT_EQ(dialogs.messages, std::vector<std::string>{told});
        if (c.keptAs) {
            EXPECT_EQ(bytesOf(backupName(c.keptAs)), damaged);
        }

        // The user changes the list and quits.
        window->lstPlaylist->AddRow("added");
        window->close();
        if (c.keptAs) {
            EXPECT_EQ(playlist::ParsePlaylist(bytesOf(automatic())).rows.size(), 1u);
            EXPECT_EQ(dialogs.messages.size(), 1u);
            EXPECT_EQ(bytesOf(backupName(c.keptAs)), damaged);
        } else {
            EXPECT_EQ(bytesOf(automatic()), damaged) << "not written over at the quit";
            EXPECT_EQ(dialogs.messages.back(),
                      "Error\nThere was a problem saving the playlist.\n" + automatic() +
                          ": left as it is, since it could not be read in full");
        }
        for (int n : c.taken) EXPECT_EQ(bytesOf(backupName(n)), "earlier " + std::to_string(n));
        window.reset();
    }
}

}  // namespace
