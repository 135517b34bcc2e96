// Writing files whole: a writer killed mid-write leaves no file behind, the
// data is on the disk before the name, names up to the longest a folder
// takes are written, a path that is a symbolic link is written through, the
// link kept, a file committed as new replaces nothing, and the sweep of
// leftover temporaries takes nothing but them.

#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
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

// What a traced run of DataReachesTheDiskBeforeTheName writes, and where.
constexpr const char* kTracedWritesFolder = "PRACTELLO_TEST_TRACED_WRITES";

// The writes of the program's files: whole (the preferences) and piece by
// piece with a header patched at the end (the waveform's sound file).
void writeTracedFiles(const fs::path& folder) {
    platform::WriteFileAtomically(folder / "Practello.dat", "[Volume]\n200\n\n");
    platform::AtomicFile out(folder / "temp.aif");
    const std::string block(8192, 'x');
    for (int i = 0; i < 4; ++i) out.Write(block.data(), block.size());
    out.WriteAt(0, "FORM", 4);
    out.Commit();
}

// One system call of strace's log: its name, its arguments as written, the
// strings among them, and its result; nothing for a line that is no
// finished call.
struct TracedCall {
    std::string name;
    std::string args;
    std::vector<std::string> strings;
    long result = 0;
};
std::optional<TracedCall> parseCall(const std::string& line) {
    // "name(args) = result", strace padding the result's column with blanks.
    const std::size_t open = line.find('(');
    const std::size_t equals = line.rfind(" = ");
    if (open == std::string::npos || equals == std::string::npos || equals < open) return {};
    const std::size_t close = line.find_last_not_of(' ', equals);
    if (line[close] != ')' || close <= open) return {};
    TracedCall call{.name = line.substr(0, open),
                    .args = line.substr(open + 1, close - open - 1),
                    .strings = {},
                    .result = std::strtol(line.c_str() + equals + 3, nullptr, 10)};
    for (std::size_t i = 0; i < call.args.size(); ++i) {
        if (call.args[i] != '"') continue;
        std::string text;
        for (++i; i < call.args.size() && call.args[i] != '"'; ++i) {
            if (call.args[i] == '\\' && i + 1 < call.args.size()) ++i;
            text += call.args[i];
        }
        call.strings.push_back(text);
    }
    return call;
}

// For each file renamed into place in strace's log of a run: whether its
// data had been flushed (fsync or fdatasync after the last write) before
// the rename. The temporary is opened unnamed and linked to a name, or
// opened by its name.
std::map<std::string, bool> flushedBeforeRename(const std::string& log) {
    constexpr std::string_view kOwnDescriptors = "/proc/self/fd/";
    std::map<int, bool> flushed;                // open descriptors: written data flushed
    std::map<std::string, int> named;           // a temporary's name: its descriptor
    std::map<std::string, bool> closedFlushed;  // a closed temporary: flushed
    std::map<std::string, bool> renamed;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        const std::optional<TracedCall> call = parseCall(line);
        if (!call) continue;
        const std::string& name = call->name;
        const std::vector<std::string>& paths = call->strings;
        const long result = call->result;
        const int fd = std::atoi(call->args.c_str());
        if (name == "openat" && result >= 0) {
            flushed[int(result)] = true;
            if (call->args.find("O_TMPFILE") == std::string::npos && !paths.empty())
                named[paths[0]] = int(result);
        } else if ((name == "write" || name == "pwrite64") && result > 0) {
            flushed[fd] = false;
        } else if ((name == "fsync" || name == "fdatasync") && result == 0) {
            flushed[fd] = true;
        } else if (name == "linkat" && result == 0 && paths.size() == 2 &&
                   paths[0].starts_with(kOwnDescriptors)) {
            named[paths[1]] = std::atoi(paths[0].c_str() + kOwnDescriptors.size());
        } else if (name == "close") {
            for (const auto& [temp, descriptor] : named)
                if (descriptor == fd && !closedFlushed.contains(temp))
                    closedFlushed[temp] = flushed[fd];
        } else if (name.starts_with("rename") && result == 0 && paths.size() == 2) {
            const auto closed = closedFlushed.find(paths[0]);
            const auto open = named.find(paths[0]);
            renamed[fs::path(paths[1]).filename()] =
                closed != closedFlushed.end() ? closed->second
                                              : open != named.end() && flushed[open->second];
        }
    }
    return renamed;
}

// A power cut right after a save leaves the old file or the new one, never
// an empty one: each write's data reaches the disk before its new name
// does. Seen in the system calls of a run of the writes, traced by strace.
TEST(AtomicFile, DataReachesTheDiskBeforeTheName) {
    if (const char* folder = std::getenv(kTracedWritesFolder)) {
        writeTracedFiles(folder);  // the traced run
        return;
    }
    if (std::system("strace -V >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "strace is not installed (scripts/deps installs it)";
    testsupport::TempFolder folder;
    const fs::path log = folder / "trace.log";
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    // A leak check cannot run under a tracer (sanitizer builds).
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    const std::string noLeakCheck =
        "ASAN_OPTIONS='" + std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0' ";
    const std::string command =
        noLeakCheck + kTracedWritesFolder + "='" + folder.path().string() + "' strace -qq -o '" +
        log.string() +
        "' -e trace=openat,write,pwrite64,fsync,fdatasync,linkat,close,rename,renameat,renameat2 "
        "'" +
        self + "' --gtest_filter=AtomicFile.DataReachesTheDiskBeforeTheName >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    if (status != 0 && platform::ReadWholeFile(log).value_or("").empty())
        GTEST_SKIP() << "strace cannot trace here (ptrace refused)";
    ASSERT_EQ(status, 0) << command;
    EXPECT_EQ(contentOf(folder / "Practello.dat"), "[Volume]\n200\n\n");
    const std::string trace = platform::ReadWholeFile(log).value_or("");
    std::string ours;  // the calls on the files written
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);)
        if (line.find(folder.path().string()) != std::string::npos || line.starts_with("fsync") ||
            line.starts_with("fdatasync"))
            ours += line + "\n";
    EXPECT_EQ(flushedBeforeRename(trace),
              (std::map<std::string, bool>{{"Practello.dat", true}, {"temp.aif", true}}))
        << ours;
}

// A name up to the longest a folder takes (a loop file named after a long
// song's title) is written: the temporary's name, which adds to it, is cut
// to fit, whatever the width of the writer's process id.
TEST(AtomicFile, NamesUpToTheLongestAFolderTakesAreWritten) {
    constexpr std::size_t kLongestName = 255;
    testsupport::TempFolder folder;
    std::vector<std::size_t> lengths = {1, 100};
    for (std::size_t n = 220; n <= kLongestName; ++n) lengths.push_back(n);
    for (const std::size_t n : lengths) {
        SCOPED_TRACE(n);
        const std::string extension = ".practello";
        const std::string name = n > extension.size()
                                     ? std::string(n - extension.size(), 'a') + extension
                                     : std::string(n, 'a');
        ASSERT_EQ(name.size(), n);
        EXPECT_TRUE(platform::WriteFileAtomically(folder / name, "loop"));
        EXPECT_EQ(contentOf(folder / name), "loop");
        EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{name});
        fs::remove(folder / name);
    }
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

// A file committed as new never replaces what took its name meanwhile (a
// copy kept beside a damaged file must not cost an earlier one): the commit
// fails with EEXIST, what came first stays as it was, and no temporary is
// left; with the name still free the file appears whole.
TEST(AtomicFile, ANewFileNeverReplacesWhatTookItsNameMeanwhile) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> comeFirst;  // nothing: the name stays free
    };
    const Case cases[] = {
        {.what = "the name free", .comeFirst = {}},
        {.what = "a file", .comeFirst = [](const fs::path& p) { std::ofstream(p) << "first"; }},
        {.what = "a link leading nowhere",
         .comeFirst = [](const fs::path& p) { fs::create_symlink("nowhere", p); }},
        {.what = "a folder", .comeFirst = [](const fs::path& p) { fs::create_directory(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempFolder folder;
        const fs::path name = folder / "Playlist.prplaylist.bak";
        platform::AtomicFile out(name);
        ASSERT_TRUE(out.Write("new", 3));
        if (c.comeFirst) c.comeFirst(name);
        const bool committed = out.CommitAsNew();
        EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{name.filename()});
        if (!c.comeFirst) {
            EXPECT_TRUE(committed);
            EXPECT_EQ(contentOf(name), "new");
            continue;
        }
        EXPECT_FALSE(committed);
        EXPECT_EQ(out.error(), std::errc::file_exists);
        if (fs::is_symlink(name)) {
            EXPECT_EQ(fs::read_symlink(name), "nowhere");
        } else if (fs::is_directory(name)) {
            EXPECT_TRUE(fs::is_empty(name));
        } else {
            EXPECT_EQ(contentOf(name), "first");
        }
    }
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

// A temporary whose writer runs as another user is a running writer's,
// although this process may not signal it (EPERM): it stays. The sweep runs
// in a process of a user other than pid 1's (root becomes nobody for it).
TEST(AtomicFile, TheSweepKeepsTheTemporaryOfAnotherUsersWriter) {
    constexpr uid_t kNobody = 65534;
    const uid_t sweeper = ::geteuid() == 0 ? kNobody : ::geteuid();
    struct stat init {};
    if (::stat("/proc/1", &init) != 0 || init.st_uid == sweeper)
        GTEST_SKIP() << "no process of another user to be seen here";
    testsupport::TempFolder folder;
    fs::permissions(folder.path(), fs::perms::all);  // the sweep may remove what it takes
    const std::string ofAnotherUser = ".Practello.dat.practello-1-a1B2c3";
    const std::string gone = ".Playlist.prplaylist.practello-" +
                             std::to_string(testsupport::GoneProcessId()) + "-a1B2c3";
    folder.write(ofAnotherUser, "x");
    folder.write(gone, "x");
    EXPECT_EXIT(
        {
            if (::geteuid() == 0 &&
                (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
                 ::setresuid(kNobody, kNobody, kNobody) != 0))
                std::_Exit(2);
            if (::kill(1, 0) == 0 || errno != EPERM) std::_Exit(3);
            platform::RemoveLeftoverTemporaries(folder.path());
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{ofAnotherUser});
}

}  // namespace
