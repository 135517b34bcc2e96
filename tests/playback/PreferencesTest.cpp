// The preferences file on a real main window: the first run, files with
// missing, empty, junk and out-of-range values and other line ends, the file
// written back unchanged, and failed writes.

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include "engine/PlayerConstants.h"
#include "engine/WavePictures.h"
#include "platform/files/SetAside.h"
#include "platform/text/Text.h"
#include "playlist/PlaylistFile.h"
#include "playlist/playlist.h"
#include "tests/playback/LoadingFixture.h"
#include "tests/support/Processes.h"
#include "tests/support/ResourceLimits.h"
#include "windows/SecondaryWindow.h"
#include "windows/frmPrefs.h"

namespace {

using platform::FolderItem;

// Every setting of the file, in its order, as the program holds it.
std::vector<int> settings() {
    std::vector<int> out;
    for (const Trainer::PreferenceSetting& s : Trainer::kPreferenceSettings) {
        if (auto* b = std::get_if<bool*>(&s.value))
            out.push_back(**b ? 1 : 0);
        else
            out.push_back(*std::get<std::int32_t*>(s.value));
    }
    return out;
}

// The file's keys in order: Volume, Treble, Bass, Quality, VU, Pan, SaveEQ,
// SaveVol, WaveForm, Playlist, Slider, SlidersEnabled, VUEnabled,
// DirectEntry, NewWave, NewWaveExport, NewWaveTimeout.
const std::vector<int> kStartValues = {128, 0, 0, 4, 50, 0, 1, 1, 1, 0, 500, 2, 1, 1, 1, 0, 60000};
const std::vector<int> kFileDefaults = {256, 0, 0, 4, 50, 0, 1, 1, 1, 1, 500, 1, 1, 1, 1, 0, 60000};

const char* const kHandWritten =
    "[Volume]\n200\n\n[Treble]\n-255\n\n[Bass]\n255\n\n[Quality]\n0\n\n[VU]\n500\n\n"
    "[Pan]\n-128\n\n[SaveEQ]\n0\n\n[SaveVol]\n0\n\n[WaveForm]\n0\n\n[Playlist]\n1\n\n"
    "[Slider]\n0\n\n[SlidersEnabled]\n0\n\n[VUEnabled]\n0\n\n[DirectEntry]\n0\n\n"
    "[NewWave]\n0\n\n[NewWaveExport]\n1\n\n[NewWaveTimeout]\n300000\n\n";

class Preferences : public LoadingTest {
  protected:
    void writePrefs(const std::string& text) {
        std::filesystem::create_directories(support.dataHome() / "Practello");
        std::ofstream(supportFile("Practello.dat"), std::ios::binary) << text;
    }
    std::string prefsText() const {
        return modReusableMethods::fileToString(FolderItem(supportFile("Practello.dat")));
    }
};

TEST_F(Preferences, AFirstRunKeepsTheStartValuesAndMakesTheFolders) {
    makeWindow();
    EXPECT_EQ(settings(), kStartValues);
    EXPECT_TRUE(std::filesystem::is_directory(support.cacheHome() / "practello"));
    EXPECT_EQ(window->Width(), 744);
    EXPECT_EQ(window->tmrSlider->Period(), 500);
    EXPECT_FALSE(std::filesystem::exists(supportFile("Practello.dat")));
}

TEST_F(Preferences, WhatAFileHoldsIsReadAndHeldToTheControlsRanges) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<int> expected;
        bool loadsSong = false;  // a song is loaded: its waveform is built or not
    };
    auto withDefaults = [](std::initializer_list<std::pair<int, int>> changes) {
        std::vector<int> v = kFileDefaults;
        for (auto [index, value] : changes) v[index] = value;
        return v;
    };
    const Case cases[] = {
        {.what = "only the volume",
         .text = "[Volume]\n200\n",
         .expected = withDefaults({{0, 200}}),
         .loadsSong = true},
        {.what = "empty file", .text = "", .expected = kFileDefaults},
        {.what = "empty values and a key without a value line",
         .text = "[Volume]\n\n[SlidersEnabled]\n\n[Quality]",
         .expected = kFileDefaults},
        {.what = "keys in any case",
         .text = "[volume]\n17\n[VU]\n70\n",
         .expected = withDefaults({{0, 17}, {4, 70}})},
        {.what = "CR line ends",
         .text = "[Pan]\r-20\r[Slider]\r900\r",
         .expected = withDefaults({{5, -20}, {10, 900}})},
        {.what = "CRLF line ends",
         .text = "[Pan]\r\n-20\r\n\r\n[Bass]\r\n-3\r\n",
         .expected = withDefaults({{5, -20}, {2, -3}})},
        {.what = "the last occurrence",
         .text = "[Volume]\n10\n[Volume]\n20\n",
         .expected = withDefaults({{0, 20}})},
        {.what = "fractions and a decimal comma drop their fraction",
         .text = "[Volume]\n99.9\n[Treble]\n-12,5\n",
         .expected = withDefaults({{0, 99}, {1, -12}})},
        {.what = "junk reads as 0, then held to the range",
         .text = "[Volume]\nloud\n[VU]\nfast\n[NewWaveTimeout]\nlong\n[SlidersEnabled]\nx\n",
         .expected = withDefaults({{0, 0}, {4, 50}, {16, 30000}, {11, 0}})},
        // An on/off flag is on only when it says 1.
        {.what = "out of range",
         .text = "[Volume]\n999\n[Treble]\n-300\n[Bass]\n1e12\n[Quality]\n9\n[VU]\n5\n[Pan]\n200\n"
                 "[SaveEQ]\n5\n[SaveVol]\n-1\n[WaveForm]\n2\n[Playlist]\n7\n[Slider]\n99999\n"
                 "[SlidersEnabled]\n3\n[VUEnabled]\n2\n[DirectEntry]\n-4\n[NewWave]\n2\n"
                 "[NewWaveExport]\n-1\n[NewWaveTimeout]\n5\n",
         .expected = {256, -255, 255, 4, 50, 127, 0, 0, 0, 0, 2000, 2, 0, 0, 1, 1, 30000}},
        {.what = "waveforms on only when the file says 1",
         .text = "[WaveForm]\n2\n",
         .expected = withDefaults({{8, 0}}),
         .loadsSong = true},
        {.what = "zero for the Booleans",
         .text = "[NewWave]\n0\n[NewWaveExport]\n0\n",
         .expected = withDefaults({{14, 0}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Trainer::resetToProgramStart();
        writePrefs(c.text);
        makeWindow();
        EXPECT_EQ(settings(), c.expected);
        EXPECT_EQ(window->Width(), Trainer::intPlaylist == 1 ? 1000 : 744);
        EXPECT_EQ(window->tmrSlider->Period(), Trainer::intSliderPause);
        EXPECT_EQ(window->WaveformCanvas1->useWave, Trainer::intUseWave == 1);
        // The preferences window shows the on/off settings as they were read.
        frmPrefsWindow* prefs = openSecondaryWindow<frmPrefsWindow>(*window);
        prefs->Show();
        testsupport::ProcessEvents();
        EXPECT_EQ(prefs->CheckBox1->Value(), c.expected[6] == 1);
        EXPECT_EQ(prefs->CheckBox2->Value(), c.expected[7] == 1);
        EXPECT_EQ(prefs->CheckBox3->Value(), c.expected[8] == 1);
        EXPECT_EQ(prefs->CheckBox4->Value(), c.expected[12] == 1);
        EXPECT_EQ(prefs->CheckBox6->Value(), c.expected[13] == 1);
        prefs->Close();
        testsupport::ProcessEvents();
        if (c.loadsSong) {
            // A waveform is built (and cached) only while waveforms are on;
            // off, the strip shows the flat line.
            const FolderItem file = song();
            load(file);
            ASSERT_TRUE(Trainer::boolTrackLoaded);
            ASSERT_TRUE(waveformSettled());
            ASSERT_TRUE(testsupport::ProcessEventsUntil([] { return !Trainer::fileHash.empty(); },
                                                        std::chrono::seconds(60)));
            ASSERT_TRUE(waveformSettled());
            const bool on = c.expected[8] == 1;
            EXPECT_EQ(std::filesystem::exists(cacheFile(Trainer::fileHash)), on);
            EXPECT_EQ(window->WaveformCanvas1->mPicture->image() ==
                          wave::makePlaceholder(wave::Placeholder::Flat)->image(),
                      !on);
            EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front();
            std::filesystem::remove_all(cacheFile(""));
            modReusableMethods::forgetHashMemo();
            wave::completePictureKey.clear();
        }
        window.reset();
    }
}

// The file is read once and only up to a megabyte, the bound of a loop file:
// one larger, or one that cannot be read, is moved aside to "Practello.dat.bak"
// and the user told where; every setting takes its default, and closing writes
// a new file.
TEST_F(Preferences, AFileTooLargeOrUnreadableIsSetAsideAndTheDefaultsApply) {
    namespace fs = std::filesystem;
    constexpr std::size_t kLargest = 1024 * 1024;
    const std::string volumeLast = "[Volume]\n200\n";
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        bool setAside;
    };
    const Case cases[] = {
        {.what = "20 MB of blank lines",
         .make = [](const fs::path& p) { std::ofstream(p) << std::string(20 << 20, '\n'); },
         .setAside = true},
        {.what = "a megabyte, its setting at the very end",
         .make =
             [&](const fs::path& p) {
                 std::ofstream(p) << std::string(kLargest - volumeLast.size(), '\n') << volumeLast;
             },
         .setAside = false},
        {.what = "one byte more",
         .make =
             [&](const fs::path& p) {
                 std::ofstream(p) << std::string(kLargest + 1 - volumeLast.size(), '\n')
                                  << volumeLast;
             },
         .setAside = true},
        {.what = "a folder in its place",
         .make = [](const fs::path& p) { fs::create_directories(p / "inside"); },
         .setAside = true},
    };
    const fs::path file = supportFile("Practello.dat");
    const fs::path kept = file.string() + ".bak";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Trainer::resetToProgramStart();
        fs::remove_all(support.dataHome() / "Practello");
        fs::create_directories(support.dataHome() / "Practello");
        c.make(file);
        const fs::file_status before = fs::status(file);
        const std::uintmax_t size = fs::is_regular_file(before) ? fs::file_size(file) : 0;
        dialogs.messages.clear();
        makeWindow();
        EXPECT_EQ(window->isVisible(), true);
        if (c.setAside) {
            EXPECT_EQ(settings(), kFileDefaults);
            EXPECT_EQ(dialogs.messages,
                      std::vector<std::string>{"The preferences could not be read in full.\n"
                                               "Their file is kept in:\n" +
                                               kept.string()});
            EXPECT_FALSE(fs::exists(file));
            ASSERT_EQ(fs::status(kept).type(), before.type()) << "moved aside whole";
            if (size) {
                EXPECT_EQ(fs::file_size(kept), size);
            }
        } else {
            EXPECT_EQ(settings()[0], 200);
            EXPECT_TRUE(dialogs.messages.empty());
            EXPECT_FALSE(fs::exists(kept));
        }
        window->close();
        EXPECT_NE(prefsText().find("[Volume]\n"), std::string::npos) << "a new file at closing";
        window.reset();
    }
}

TEST_F(Preferences, AFileOfInRangeValuesIsWrittenBackUnchanged) {
    writePrefs(kHandWritten);
    makeWindow();
    window->savePrefs();
    EXPECT_EQ(prefsText(), kHandWritten);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(Preferences, ClosingWritesTheSeventeenSettingsAndMakesTheFolder) {
    makeWindow();
    std::filesystem::remove_all(support.dataHome() / "Practello");
    Trainer::intPan = -128;
    window->close();
    EXPECT_EQ(prefsText(),
              "[Volume]\n128\n\n[Treble]\n0\n\n[Bass]\n0\n\n[Quality]\n4\n\n[VU]\n50\n\n"
              "[Pan]\n-128\n\n[SaveEQ]\n1\n\n[SaveVol]\n1\n\n[WaveForm]\n1\n\n[Playlist]\n0\n\n"
              "[Slider]\n500\n\n[SlidersEnabled]\n2\n\n[VUEnabled]\n1\n\n[DirectEntry]\n1\n\n"
              "[NewWave]\n1\n\n[NewWaveExport]\n0\n\n[NewWaveTimeout]\n60000\n\n");
}

// A kill while the workers wind down (a session's log-out) loses nothing:
// the build sees the files on disk when it is told to end.
TEST_F(Preferences, ClosingDuringAWaveformBuildWritesTheFilesBeforeEndingIt) {
    using namespace std::chrono_literals;
    makeWindow();
    struct Seen {
        std::atomic<bool> building{false};
        std::atomic<bool> prefs{false};
        std::atomic<bool> playlist{false};
    };
    auto seen = std::make_shared<Seen>();
    const std::filesystem::path prefsFile = supportFile("Practello.dat");
    const std::filesystem::path playlistFile = supportFile("Playlist.prplaylist");
    // The build's first step lasts until it is told to end.
    waveformOf(*window).setMedia(wave::WaveformMedia{
        .open = [=](const FolderItem&) -> std::shared_ptr<platform::Movie> {
            seen->building = true;
            const auto limit = std::chrono::steady_clock::now() + 60s;
            while (Trainer::runningThread.load() != 0 && std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(1ms);
            seen->prefs = std::filesystem::exists(prefsFile);
            seen->playlist = std::filesystem::exists(playlistFile);
            return nullptr;
        },
        .exportAiff = {},
        .readDigest = {},
    });
    load(song());
    ASSERT_TRUE(Trainer::boolTrackLoaded);
    playlist::addCurrentPlaylist();
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return seen->building.load(); }, 60s));
    ASSERT_FALSE(std::filesystem::exists(prefsFile));
    std::filesystem::remove(playlistFile);

    window->close();
    EXPECT_TRUE(seen->prefs);
    EXPECT_TRUE(seen->playlist);
}

// A full disk at the quit: each save's message names the file it could not
// write and why, on a line of its own, and both old files stay byte for byte
// as they were. A support folder that cannot be made is told the same way.
TEST_F(Preferences, AFullDiskAtTheQuitKeepsTheFilesAndSaysWhichAndWhy) {
    const std::string prefsFile = supportFile("Practello.dat");
    const std::string playlistFile = supportFile("Playlist.prplaylist");
    writePrefs(kHandWritten);
    const std::string rows =
        playlist::FormatPlaylist({{"a", song().AbsolutePath(), "", "128", "0", "0", "0", "0", "1",
                                   "0", "3", "3", "0", "0"}});
    std::ofstream(playlistFile, std::ios::binary) << rows;
    makeWindow();
    Trainer::intVolume = 3;
    window->lstPlaylist->AddRow("added");
    {
        testsupport::FileSizeLimit full(16);
        ASSERT_TRUE(full.active());
        window->close();
    }
    EXPECT_EQ(dialogs.messages,
              (std::vector<std::string>{"Error\nThere was a problem saving the preferences.\n" +
                                            prefsFile + ": File too large",
                                        "Error\nThere was a problem saving the playlist.\n" +
                                            playlistFile + ": File too large"}));
    EXPECT_EQ(prefsText(), kHandWritten);
    EXPECT_EQ(platform::ReadWholeFile(playlistFile), rows);

    std::filesystem::remove_all(support.dataHome() / "Practello");
    std::ofstream(support.dataHome() / "Practello") << "in the way";
    dialogs.messages.clear();
    window->savePrefs();
    EXPECT_EQ(dialogs.messages,
              std::vector<std::string>{"Error\nThere was a problem saving the preferences.\n" +
                                       prefsFile + ": Not a directory"});
}

// A file set aside never replaces an earlier one (a set-aside of an earlier
// start, or anything else of that name): it takes the next free name, and
// the message says where it went and where each earlier one is. With every
// name taken it stays where it is, as the message says, and the quit does
// not write over it but says why.
TEST_F(Preferences, ASetAsideKeepsEveryEarlierOneAndSaysWhereEachIs) {
    namespace fs = std::filesystem;
    const std::string file = supportFile("Practello.dat");
    const auto setAsideName = [&](int n) {
        return file + (n == 1 ? "" : "." + std::to_string(n)) + ".bak";
    };
    struct Case {
        const char* what;
        int foldersTaken;  // names 1 .. this are folders already
        bool earlierFile;  // and the first name an earlier set-aside file
        int keptAs;        // the name it goes to; 0: it stays
    };
    const Case cases[] = {
        {.what = "an earlier set-aside", .foldersTaken = 0, .earlierFile = true, .keptAs = 2},
        {.what = "a folder of that name", .foldersTaken = 1, .earlierFile = false, .keptAs = 2},
        {.what = "every name taken",
         .foldersTaken = platform::kMostSetAsides,
         .earlierFile = false,
         .keptAs = 0},
    };
    // More than a megabyte: too large to be preferences.
    const std::string junk = std::string(1 << 20, '\n') + "[Volume]\n200\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Trainer::resetToProgramStart();
        fs::remove_all(support.dataHome() / "Practello");
        writePrefs(junk);
        std::vector<std::string> earlier;
        if (c.earlierFile) {
            std::ofstream(setAsideName(1)) << "earlier";
            earlier.push_back(setAsideName(1));
        }
        for (int n = 1; n <= c.foldersTaken; ++n) {
            fs::create_directories(fs::path(setAsideName(n)) / "inside");
            earlier.push_back(setAsideName(n));
        }
        dialogs.messages.clear();
        makeWindow();
        std::string told =
            "The preferences could not be read in full.\n" +
            (c.keptAs ? "Their file is kept in:\n" + setAsideName(c.keptAs)
                      : "Their file is left as it is:\n" + file) +
            (earlier.size() == 1 ? "\nAn earlier one is kept in:" : "\nEarlier ones are kept in:");
        for (const std::string& name : earlier) told += "\n" + name;
        EXPECT_EQ(dialogs.messages, std::vector<std::string>{told});
        EXPECT_EQ(settings(), kFileDefaults);
        const std::string kept = c.keptAs ? setAsideName(c.keptAs) : file;
        EXPECT_TRUE(platform::ReadWholeFile(kept) == junk) << "kept whole in " << kept;

        window->close();
        if (c.keptAs) {
            EXPECT_NE(prefsText().find("[Volume]\n"), std::string::npos) << "a new file";
            EXPECT_EQ(dialogs.messages.size(), 1u);
        } else {
            EXPECT_TRUE(platform::ReadWholeFile(file) == junk) << "not written over at the quit";
            EXPECT_EQ(dialogs.messages.back(),
                      "Error\nThere was a problem saving the preferences.\n" + file +
                          ": left as it is, since it could not be read in full");
        }
        if (c.earlierFile) {
            EXPECT_EQ(platform::ReadWholeFile(setAsideName(1)), "earlier");
        }
        for (int n = 1; n <= c.foldersTaken; ++n) {
            EXPECT_TRUE(fs::is_directory(fs::path(setAsideName(n)) / "inside"));
        }
        window.reset();
    }
}

// Settings kept in a synced folder through a link: closing writes the
// folder's file and the link stays.
TEST_F(Preferences, ALinkedFileIsWrittenThroughAndStaysALink) {
    const std::filesystem::path synced = support.dataHome() / "synced";
    std::filesystem::create_directories(synced);
    std::ofstream(synced / "Practello.dat", std::ios::binary) << kHandWritten;
    std::filesystem::create_directories(support.dataHome() / "Practello");
    std::filesystem::create_symlink("../synced/Practello.dat", supportFile("Practello.dat"));
    makeWindow();
    EXPECT_EQ(Trainer::intVolume, 200);
    Trainer::intVolume = 77;
    window->close();
    EXPECT_TRUE(std::filesystem::is_symlink(supportFile("Practello.dat")));
    const std::string saved = prefsText();
    EXPECT_NE(saved.find("[Volume]\n77\n"), std::string::npos) << saved;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(synced),
                            std::filesystem::directory_iterator()),
              1);
}

// Saves cut short by a kill leave hidden temporaries beside the support
// folder's files and the cache's; the next start removes them and nothing
// else: those of a process that is gone, and an older version's (which named
// no process) of a file the program writes there. The user's own hidden
// files stay, whatever their extension, and a running process's temporary.
TEST_F(Preferences, StartingRemovesWhatCutShortSavesLeftBehind) {
    const std::string gone = ".practello-" + std::to_string(testsupport::GoneProcessId());
    const std::string live = ".practello-" + std::to_string(::getppid());
    const std::string key = "0123456789abcdef0123456789abcde";
    const std::vector<std::string> leftovers = {".Playlist.prplaylist" + gone + "-a1B2c3",
                                                ".Practello.dat" + gone + "-Zz9yX8",
                                                "Cache/." + key + gone + "-QWERTY",
                                                "Cache/.temp-1-2.aif" + gone + "-abcdef",
                                                ".Playlist.prplaylist.a1B2c3",
                                                ".Playlist.prplaylist.bak.a1B2c3",
                                                ".Practello.dat.Zz9yX8",
                                                "Cache/." + key + ".QWERTY",
                                                "Cache/.temp.aif.abcdef"};
    const std::vector<std::string> kept = {"Playlist.prplaylist",
                                           ".hidden",
                                           "notes.abcdef",
                                           ".Practello.dat.abc",
                                           "Cache/0f3a9c",
                                           ".notes.backup",
                                           "Cache/.notes.backup",
                                           "Cache/.0f3a9c.QWERTY",
                                           ".Practello.dat" + live + "-Zz9yX8"};
    // "Cache/": in the cache folder.
    const auto place = [&](const std::string& name) {
        return name.rfind("Cache/", 0) == 0 ? cacheFile(name.substr(6)) : supportFile(name);
    };
    for (const auto& names : {leftovers, kept}) {
        for (const std::string& name : names) {
            std::filesystem::create_directories(std::filesystem::path(place(name)).parent_path());
            std::ofstream(place(name)) << "x";
        }
    }
    makeWindow();
    for (const std::string& name : leftovers)
        EXPECT_FALSE(std::filesystem::exists(place(name))) << name;
    for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(place(name))) << name;
}

}  // namespace
