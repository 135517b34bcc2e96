// Writing files whole: a writer killed mid-write leaves no file behind, a
// path that is a symbolic link is written through, the link kept, and the
// sweep of leftover temporaries takes nothing but them.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/AtomicFile.h"
#include "platform/text/Text.h"
#include "tests/support/Processes.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

std::string contentOf(const fs::path& p) {
    return platform::ReadWholeFile(p).value_or("<unreadable>");
}

// Runs write in a process that a file-size limit ends in the middle of its
// write: the kernel's SIGXFSZ, as abrupt as any kill.
[[noreturn]] void killedMidWrite(const std::function<void()>& write) {
    ::signal(SIGXFSZ, SIG_DFL);
    const rlimit limit{.rlim_cur = 4096, .rlim_max = RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    write();
    std::_Exit(0);
}

TEST(AtomicFile, AWriterKilledMidWriteLeavesNoFileBehind) {
    testsupport::TempFolder folder;
    const fs::path file = folder.write("Playlist.prplaylist", "old");
    EXPECT_EXIT(
        killedMidWrite([&] { platform::WriteFileAtomically(file, std::string(1 << 16, 'x')); }),
        ::testing::KilledBySignal(SIGXFSZ), "");
    EXPECT_EXIT(killedMidWrite([&] {
                    platform::AtomicFile out(folder / "temp.aif");
                    const std::string block(1024, 'x');
                    for (int i = 0; i < 16; ++i) out.Write(block.data(), block.size());
                }),
                ::testing::KilledBySignal(SIGXFSZ), "");
    EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{"Playlist.prplaylist"});
    EXPECT_EQ(contentOf(file), "old");
}

TEST(AtomicFile, ALinkIsWrittenThroughAndStaysALink) {
    const mode_t oldMask = ::umask(022);
    struct Case {
        const char* name;
        const char* link;    // the file written, as the program knows it
        const char* target;  // where its link leads, relative to the link's folder
        bool targetExists;
    };
    for (const Case& c : {
             Case{.name = "into another folder",
            .link = "support/Practello.dat",
            .target = "../synced/Practello.dat",
            .targetExists = true},
             Case{.name = "through a second link",
             .link = "support/Practello.dat",
             .target = "../synced/link.dat",
             .targetExists = true},
             Case{.name = "to a file not there yet",
             .link = "support/Playlist.prplaylist",
             .target = "../synced/Playlist.prplaylist",
             .targetExists = false},
         }) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder root;
        fs::create_directories(root / "support");
        fs::create_directories(root / "synced");
        const fs::path final = root / "synced" / fs::path(c.link).filename();
        if (c.targetExists) {
            root.write("synced/" + fs::path(c.link).filename().string(), "old");
            fs::permissions(final, fs::perms::owner_read | fs::perms::owner_write);
        }
        const fs::path link = root / c.link;
        fs::create_symlink(c.target, link);
        if (fs::path(c.target).filename() == "link.dat")
            fs::create_symlink(fs::path(c.link).filename(), root / "synced" / "link.dat");

        ASSERT_TRUE(platform::WriteFileAtomically(link, "new"));
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fs::read_symlink(link), c.target);
        EXPECT_EQ(contentOf(final), "new");
        EXPECT_EQ(fs::status(final).permissions() & fs::perms::all,
                  c.targetExists ? fs::perms::owner_read | fs::perms::owner_write
                                 : fs::perms::owner_read | fs::perms::owner_write |
                                       fs::perms::group_read | fs::perms::others_read);
        EXPECT_EQ(namesIn(root / "support"), std::set<std::string>{fs::path(c.link).filename()});
        EXPECT_EQ(namesIn(root / "synced").size(),
                  fs::path(c.target).filename() == "link.dat" ? 2u : 1u);
    }
    ::umask(oldMask);
}

// Only a regular file named exactly as a temporary is, whose writer is
// gone, is a leftover: a user's hidden file with an extension of six
// characters, a folder or a link of that name, the temporary of a process
// that still runs (another start writing) and names close to the shape stay.
TEST(AtomicFile, TheSweepRemovesOnlyTemporariesOfWritersThatAreGone) {
    testsupport::TempFolder folder;
    const std::string gone = std::to_string(testsupport::GoneProcessId());
    testsupport::RunningProcess running;
    const std::string live = std::to_string(running.id());
    const std::vector<std::string> leftovers = {
        ".Playlist.prplaylist.practello-" + gone + "-a1B2c3",
        ".Practello.dat.practello-" + gone + "-Zz9yX8",
        ".x.practello-" + gone + "-000000",
    };
    const std::vector<std::string> kept = {
        ".notes.backup",
        ".Practello.dat.Zz9yX8",  // no writer named
        ".Practello.dat.practello-" + live + "-a1B2c3",
        ".practello-" + gone + "-a1B2c3",               // no NAME
        "Practello.dat.practello-" + gone + "-a1B2c3",  // not hidden
        ".a.practello-" + gone + "-a1B2c",              // a short suffix
        ".a.practello-" + gone + "-a1B2c_",             // a character no suffix has
        ".a.practello-0" + gone + "-a1B2c3",            // no id starts with 0
        ".a.practello--a1B2c3",
        ".a.practello-9999999999-a1B2c3",  // beyond any process id
        ".a.tmp-" + gone + "-a1B2c3",
    };
    for (const auto& names : {leftovers, kept})
        for (const std::string& name : names) folder.write(name, "x");
    const std::string folderName = ".Cache.practello-" + gone + "-aaaaaa";
    const std::string linkName = ".link.practello-" + gone + "-bbbbbb";
    fs::create_directory(folder / folderName);
    folder.write(folderName + "/inside", "x");
    fs::create_symlink(".notes.backup", folder / linkName);

    platform::RemoveLeftoverTemporaries(folder.path());

    std::set<std::string> expected(kept.begin(), kept.end());
    expected.insert({folderName, linkName});
    EXPECT_EQ(namesIn(folder.path()), expected);
    EXPECT_EQ(contentOf(folder / folderName / "inside"), "x");
    EXPECT_EQ(contentOf(folder / ".notes.backup"), "x");

    // An older version's temporary named no process: it goes only where its
    // NAME is a file the folder's owner writes, and only as a regular file.
    fs::create_symlink(".notes.backup", folder / ".Playlist.prplaylist.Ab12Cd");
    platform::RemoveLeftoverTemporaries(
        folder.path(), [](std::string_view name) { return name == "Practello.dat"; });
    expected.erase(".Practello.dat.Zz9yX8");
    expected.insert(".Playlist.prplaylist.Ab12Cd");
    EXPECT_EQ(namesIn(folder.path()), expected);
    platform::RemoveLeftoverTemporaries(
        folder.path(), [](std::string_view name) { return name == "Playlist.prplaylist"; });
    EXPECT_EQ(namesIn(folder.path()), expected);
}

}  // namespace
