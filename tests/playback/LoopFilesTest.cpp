// Loop files on a real main window: Save Loop and reading back, the "na"
// switches, the marks rule, foreign and broken files, failed writes, a song
// path no loop file can hold, the written file's mode, the song file itself
// as a target, and the copies a killed save leaves beside a loop file (or a
// playlist file).

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/PlayerConstants.h"
#include "platform/text/Text.h"
#include "tests/playback/LoadingFixture.h"
#include "tests/support/Processes.h"
#include "tests/support/ResourceLimits.h"
#include "tests/support/SongSettings.h"

namespace {

using platform::FolderItem;
namespace fs = std::filesystem;

const char* const kLoopError = "Error:\nThere was an error loading the loop file.";

// Every file and folder below folder, as paths relative to it.
std::set<std::string> everythingIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.insert(entry.path().lexically_relative(folder).string());
    return names;
}

void click(platform::Canvas& button) {
    testsupport::Press(button, {5, 5});
    testsupport::Release(button, {5, 5});
}

class LoopFiles : public LoadingTest {
  protected:
    void SetUp() override {
        LoadingTest::SetUp();
        makeWindow();
        load(song("tone.wav", 3.0));
        ASSERT_TRUE(Trainer::boolTrackLoaded);
    }

    // Save Loop into name in the songs folder; the file.
    FolderItem save(const std::string& name = "take.practello") {
        FolderItem target(songs / name);
        dialogs.saveAnswers.push_back(target);
        window->doSave();
        return target;
    }

    // A loop file of the given entries for the test song.
    FolderItem loopFile(const std::string& name, const std::string& entries) {
        return FolderItem(songs.write(
            name, "[filetype]\npractello\n[track]\n" + song().AbsolutePath() + "\n" + entries));
    }
};

TEST_F(LoopFiles, SavingAndOpeningRestoreTheSameSettings) {
    const testsupport::SongSettings saved = {.volume = 200,
                                             .treble = 30,
                                             .bass = -40,
                                             .pan = -128,
                                             .pitch = -250,
                                             .speed = 0.75,
                                             .selStart = 0.52,
                                             .selEnd = 1.5,
                                             .cleared = 1,
                                             .repeat = 1};
    saved.Apply();
    const FolderItem file = save();
    EXPECT_EQ(dialogs.saveNames, std::vector<std::string>{"tone.practello"});
    EXPECT_EQ(platform::DialogFilter(dialogs.saveTypes.at(0)), "practello (*.practello)");
    EXPECT_EQ(modReusableMethods::fileToString(file),
              "[filetype]\npractello\n\n[volume]\n200\n\n[treble]\n30\n\n[bass]\n-40\n\n"
              "[pan]\n-128\n\n[pitch]\n-250\n\n[repeat]\n1\n\n[speed]\n0.75\n\n[start]\n0.52\n\n"
              "[end]\n1.5\n\n[track]\n" +
                  song().AbsolutePath() + "\n\n[cleared]\n1\n\n[length]\n3\n\n");

    // Another song in between, other values, then the loop file.
    load(song("other.wav", 2.0));
    Trainer::intVolume = 128;
    Trainer::intTreble = Trainer::intBass = Trainer::intPan = 0;
    load(file);
    ASSERT_TRUE(Trainer::boolTrackLoaded);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(window->labTrackName->Text(), "Filename: take");
    EXPECT_EQ(Trainer::fileMovie, song());
    EXPECT_EQ(testsupport::SongSettings::Current(), saved);
    EXPECT_EQ(Trainer::intLength, 3);
    EXPECT_DOUBLE_EQ(player().SelStart(), 0.52);
    EXPECT_DOUBLE_EQ(player().SelLength(), 1.5 - 0.52);
    EXPECT_DOUBLE_EQ(window->WaveformCanvas1->inMarker, 0.52 / 3);
    EXPECT_DOUBLE_EQ(window->WaveformCanvas1->outMarker, 0.5);
    EXPECT_EQ(player().Volume(), 200);
    EXPECT_EQ(Trainer::intButton[SkinButtonIndex::MarkIn], 1);
    EXPECT_EQ(Trainer::intButton[SkinButtonIndex::Repeat], 1);
    EXPECT_EQ(Trainer::intButton[SkinButtonIndex::ClearMarks], 0);
    EXPECT_EQ(window->labSelStart->Text(), "00:00:00.13");
}

TEST_F(LoopFiles, TheSwitchesDecideWhatIsWrittenAndWhatIsTaken) {
    struct Case {
        int written;  // intSaveVol and intSaveEQ when saving: 1 each, or 0
        int writtenEQ;
        int read;  // and when reading
        int readEQ;
        bool volumeTaken, toneTaken;
        const char* volumeText;
        const char* toneText;
    };
    const Case cases[] = {
        {.written = 1,
         .writtenEQ = 1,
         .read = 1,
         .readEQ = 1,
         .volumeTaken = true,
         .toneTaken = true,
         .volumeText = "220",
         .toneText = "50"},
        // "na" never changes a value.
        {.written = 0,
         .writtenEQ = 0,
         .read = 1,
         .readEQ = 1,
         .volumeTaken = false,
         .toneTaken = false,
         .volumeText = "na",
         .toneText = "na"},
        // A number is not taken while the switch is off.
        {.written = 1,
         .writtenEQ = 1,
         .read = 0,
         .readEQ = 0,
         .volumeTaken = false,
         .toneTaken = false,
         .volumeText = "220",
         .toneText = "50"},
        {.written = 0,
         .writtenEQ = 1,
         .read = 1,
         .readEQ = 1,
         .volumeTaken = false,
         .toneTaken = true,
         .volumeText = "na",
         .toneText = "50"},
        {.written = 1,
         .writtenEQ = 0,
         .read = 1,
         .readEQ = 1,
         .volumeTaken = true,
         .toneTaken = false,
         .volumeText = "220",
         .toneText = "na"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.volumeText << " " << c.toneText << " read with " << c.read << c.readEQ);
        Trainer::intSaveVol = c.written;
        Trainer::intSaveEQ = c.writtenEQ;
        Trainer::intVolume = 220;
        Trainer::intTreble = Trainer::intBass = Trainer::intPan = 50;
        const FolderItem file = save();
        EXPECT_EQ(modReusableMethods::loadFromIni(file, "volume"), c.volumeText);
        EXPECT_EQ(modReusableMethods::loadFromIni(file, "treble"), c.toneText);
        EXPECT_EQ(modReusableMethods::loadFromIni(file, "pan"), c.toneText);

        Trainer::intSaveVol = c.read;
        Trainer::intSaveEQ = c.readEQ;
        Trainer::intVolume = 7;
        Trainer::intTreble = Trainer::intBass = Trainer::intPan = 7;
        load(file);
        ASSERT_TRUE(Trainer::boolTrackLoaded);
        EXPECT_EQ(Trainer::intVolume, c.volumeTaken ? 220 : 7);
        EXPECT_EQ(Trainer::intTreble, c.toneTaken ? 50 : 7);
        EXPECT_EQ(Trainer::intBass, c.toneTaken ? 50 : 7);
        EXPECT_EQ(Trainer::intPan, c.toneTaken ? 50 : 7);
    }
}

TEST_F(LoopFiles, MarksOtherThanTheWholeSongAreMarksWhateverTheStoredFlag) {
    struct Case {
        const char* entries;
        double start, end;
        int cleared;
    };
    const Case cases[] = {
        {.entries = "[start]\n0\n[end]\n3\n[length]\n3\n[cleared]\n0\n",
         .start = 0,
         .end = 3,
         .cleared = 0},
        {.entries = "[start]\n0\n[end]\n3\n[length]\n3\n[cleared]\n1\n",
         .start = 0,
         .end = 3,
         .cleared = 1},
        {.entries = "[start]\n0.5\n[end]\n3\n[length]\n3\n[cleared]\n0\n",
         .start = 0.5,
         .end = 3,
         .cleared = 1},
        {.entries = "[start]\n0\n[end]\n2.96\n[length]\n3\n[cleared]\n0\n",
         .start = 0,
         .end = 2.96,
         .cleared = 1},
        // Marks never set read as the whole song.
        {.entries = "[start]\n-1\n[end]\n-1\n[length]\n3\n[cleared]\n1\n",
         .start = 0,
         .end = 3,
         .cleared = 0},
        {.entries = "[start]\n1\n[end]\n-1\n[length]\n3\n[cleared]\n1\n",
         .start = 0,
         .end = 3,
         .cleared = 0},
        // Keys in any case and order, other lines between, the last one counting.
        {.entries = "noise\n[END]\n1\n[Start]\n0.25\n\n[end]\n2\n[LENGTH]\n3\n",
         .start = 0.25,
         .end = 2,
         .cleared = 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        load(loopFile("marks.practello", c.entries));
        ASSERT_TRUE(Trainer::boolTrackLoaded);
        EXPECT_DOUBLE_EQ(Trainer::intSelStart, c.start);
        EXPECT_DOUBLE_EQ(Trainer::intSelEnd, c.end);
        EXPECT_EQ(Trainer::intCleared, c.cleared);
        EXPECT_EQ(Trainer::intButton[SkinButtonIndex::ClearMarks], c.cleared == 1 ? 0 : 1);
    }
}

// The player gets the section Play Marks plays, by the same rule as every
// mark verb: marks less than a frame apart stand for the whole song, and a
// mark out past the end is held at it.
TEST_F(LoopFiles, ThePlayerGetsTheSectionThatPlayMarksPlays) {
    struct Case {
        const char* entries;
        double selStart, selLength;
    };
    const Case cases[] = {
        {.entries = "[start]\n1\n[end]\n1.01\n[length]\n3\n", .selStart = 0, .selLength = 3},
        {.entries = "[start]\n2\n[end]\n9\n[length]\n9\n", .selStart = 2, .selLength = 1},
        {.entries = "[start]\n0.5\n[end]\n2\n[length]\n3\n", .selStart = 0.5, .selLength = 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        load(loopFile("section.practello", c.entries));
        ASSERT_TRUE(Trainer::boolTrackLoaded);
        EXPECT_NEAR(player().SelStart(), c.selStart, 1e-9);
        EXPECT_NEAR(player().SelLength(), c.selLength, 1e-3);
    }
}

// Whatever a loop file holds, the player takes only what its controls can
// set, and the labels show it: marks within the song, pitch within two
// octaves, the knobs within their ranges, flags 1 or 0. (A missing number
// reads as 0.)
// The cases load in turn: a volume, tone or pan a case leaves out stays as
// the one before left it (the fixture's volume is 128).
TEST_F(LoopFiles, EveryValueIsHeldToWhatTheControlsCanSet) {
    struct Case {
        const char* entries;
        testsupport::SongSettings held;
        const char *semi, *cents, *tempo, *markIn, *markOut;
    };
    const Case cases[] = {
        {.entries = "[start]\n1e300\n[end]\n2e300\n[pitch]\n99999999999\n[length]\n1e300\n",
         .held = {.volume = 128, .pitch = 2400, .selEnd = 3},
         .semi = "+24",
         .cents = "0",
         .tempo = "100%",
         .markIn = "--:--:--",
         .markOut = "--:--:--"},
        {.entries = "[start]\n1\n[end]\n1e300\n[pitch]\n-1e300\n[volume]\n1e12\n"
                    "[treble]\n-99999\n[bass]\n300\n[pan]\n1000\n[speed]\n1e300\n"
                    "[repeat]\n7\n[cleared]\n-3\n[length]\n-5\n",
         .held = {.volume = 256,
                  .treble = -255,
                  .bass = 255,
                  .pan = 127,
                  .pitch = -2400,
                  .speed = 2.0,
                  .selStart = 1,
                  .selEnd = 3,
                  .cleared = 1},
         .semi = "-24",
         .cents = "0",
         .tempo = "200%",
         .markIn = "00:00:01.00",
         .markOut = "00:00:03.00"},
        {.entries = "[start]\n2\n[end]\n1\n[speed]\n-2\n[pan]\n-1e300\n[volume]\n-1\n"
                    "[repeat]\n1\n[cleared]\n1\n[length]\n3\n",
         .held = {.treble = -255, .bass = 255, .pan = -128, .selEnd = 3, .repeat = 1},
         .semi = "0",
         .cents = "0",
         .tempo = "100%",
         .markIn = "--:--:--",
         .markOut = "--:--:--"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        load(loopFile("wild.practello", c.entries));
        ASSERT_TRUE(Trainer::boolTrackLoaded);
        EXPECT_TRUE(dialogs.messages.empty());
        EXPECT_EQ(testsupport::SongSettings::Current(), c.held);
        EXPECT_EQ(Trainer::intLength, 3);
        EXPECT_EQ(window->labSemi->Text(), c.semi);
        EXPECT_EQ(window->labCents->Text(), c.cents);
        EXPECT_EQ(window->labTempo->Text(), c.tempo);
        EXPECT_EQ(window->labSelStart->Text(), c.markIn);
        EXPECT_EQ(window->labSelEnd->Text(), c.markOut);
        EXPECT_DOUBLE_EQ(window->WaveformCanvas1->inMarker, c.held.selStart / 3);
        EXPECT_DOUBLE_EQ(window->WaveformCanvas1->outMarker, c.held.selEnd / 3);
    }
}

// A file from elsewhere may leave entries out, or leave them empty: the
// volume, tone and pan it does not give stay as the user set them (not 0,
// which would silence the song).
TEST_F(LoopFiles, ASettingTheFileDoesNotGiveIsLeftAsItIs) {
    for (const char* entries :
         {"[end]\n2\n[length]\n3\n", "[volume]\n\n[treble]\n\n[bass]\n\n[pan]\n\n[end]\n2\n"}) {
        SCOPED_TRACE(entries);
        Trainer::intSaveVol = 1;
        Trainer::intSaveEQ = 1;
        Trainer::intVolume = 150;
        Trainer::intTreble = 20;
        Trainer::intBass = -30;
        Trainer::intPan = 10;
        load(loopFile("sparse.practello", entries));
        ASSERT_TRUE(Trainer::boolTrackLoaded);
        EXPECT_EQ(Trainer::intVolume, 150);
        EXPECT_EQ(Trainer::intTreble, 20);
        EXPECT_EQ(Trainer::intBass, -30);
        EXPECT_EQ(Trainer::intPan, 10);
        EXPECT_EQ(Trainer::intSelEnd, 2);
    }
}

TEST_F(LoopFiles, RepeatIsLeftAsItIsWhileThePlaylistIsShown) {
    Trainer::intPlaylist = 1;
    window->checkPlayList();
    load(loopFile("rep.practello", "[repeat]\n1\n[end]\n3\n[length]\n3\n"));
    ASSERT_TRUE(Trainer::boolTrackLoaded);
    EXPECT_EQ(Trainer::intRepeat, 0);
    Trainer::intPlaylist = 0;
    load(loopFile("rep.practello", "[repeat]\n1\n[end]\n3\n[length]\n3\n"));
    EXPECT_EQ(Trainer::intRepeat, 1);
}

TEST_F(LoopFiles, AForeignOrMissingFileLoadsNothingAndKeepsTheSong) {
    struct Case {
        const char* what;
        FolderItem file;
        bool message;
    };
    std::string big = "[filetype]\npractello\n[track]\n" + song().AbsolutePath() + "\n";
    big.resize(1024 * 1024 + 1, '\n');
    const Case cases[] = {
        {.what = "another type",
         .file = FolderItem(songs.write("a.practello", "[filetype]\nother\n")),
         .message = true},
        {.what = "no type",
         .file = FolderItem(songs.write("b.practello", "[track]\n/x\n")),
         .message = true},
        {.what = "larger than a loop file can be",
         .file = FolderItem(songs.write("c.practello", big)),
         .message = true},
        {.what = "missing", .file = FolderItem(songs / "gone.practello"), .message = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.messages.clear();
        load(c.file);
        EXPECT_EQ(dialogs.messages,
                  c.message ? std::vector<std::string>{kLoopError} : std::vector<std::string>{});
        EXPECT_FALSE(Trainer::boolTrackLoaded);
        EXPECT_TRUE(window->MoviePlayer1->HasMovie());
    }
}

TEST_F(LoopFiles, ASongPathThatIsNotAbsoluteCountsAsMissing) {
    for (const char* track : {"tone.wav", "", "../tone.wav"}) {
        SCOPED_TRACE(track);
        dialogs.messages.clear();
        load(FolderItem(
            songs.write("rel.practello", std::string("[filetype]\npractello\n[track]\n") + track +
                                             "\n[end]\n3\n[length]\n3\n")));
        EXPECT_EQ(dialogs.messages,
                  std::vector<std::string>{"Error Loading Track:\nCould not import audio data."
                                           "\nThe file does not exist."});
        EXPECT_FALSE(window->MoviePlayer1->HasMovie());
    }
}

// A loop file that cannot be written (a full disk, a folder that is a file):
// Save Loop, pressed on its skin button, names the file and the system's
// reason under its message, and what stood there stays byte for byte.
TEST_F(LoopFiles, AFailedSaveNamesTheFileAndWhyAndKeepsWhatWasThere) {
    struct Case {
        const char* what;
        const char* target;  // in the songs folder
        const char* kept;    // what stands there already
        bool fullDisk;
        const char* reason;
    };
    const Case cases[] = {
        {.what = "a full disk",
         .target = "take.practello",
         .kept = "take.practello",
         .fullDisk = true,
         .reason = "File too large"},
        {.what = "a folder that is a file",
         .target = "notes/take.practello",
         .kept = "notes",
         .fullDisk = false,
         .reason = "Not a directory"},
    };
    save("take.practello");
    songs.write("notes", "my notes");
    Trainer::intPitch = 1200;
    platform::Canvas& saveButton = *window->imgButton(SkinButtonIndex::SaveLoop);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<std::string> before = platform::ReadWholeFile(songs / c.kept);
        ASSERT_TRUE(before);
        dialogs.messages.clear();
        dialogs.saveAnswers.push_back(FolderItem(songs / c.target));
        {
            std::optional<testsupport::FileSizeLimit> full;
            if (c.fullDisk) {
                ASSERT_TRUE(full.emplace(16).active());
            }
            testsupport::Press(saveButton, {5, 5});
            testsupport::Release(saveButton, {5, 5});
        }
        EXPECT_TRUE(dialogs.saveAnswers.empty()) << "the button asked for a file";
        EXPECT_EQ(dialogs.messages,
                  std::vector<std::string>{"Error\nThere was a problem saving the loop file.\n" +
                                           (songs / c.target).string() + ": " + c.reason});
        EXPECT_EQ(platform::ReadWholeFile(songs / c.kept), before);
    }
}

// A song in a folder whose name holds a line end plays, but a loop file is
// made of lines: its path would be read back cut at the line end, naming no
// song or another one. Save Loop, pressed on its skin button, names the path
// (its line end shown) and why, asks for no file and writes nothing.
TEST_F(LoopFiles, ASongPathWithALineEndIsNamedAndNothingIsWritten) {
    struct Case {
        const char* folder;
        const char* shown;
    };
    const Case cases[] = {
        {.folder = "Live\nTake", .shown = "Live[line break]Take"},
        {.folder = "Live\rTake", .shown = "Live[carriage return]Take"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        fs::create_directory(songs / c.folder);
        load(song(std::string(c.folder) + "/tone.wav"));
        ASSERT_TRUE(Trainer::boolTrackLoaded);
        const std::set<std::string> before = everythingIn(songs.path());
        dialogs.messages.clear();
        const int saves = dialogs.saves;
        click(*window->imgButton(SkinButtonIndex::SaveLoop));
        EXPECT_EQ(dialogs.saves, saves) << "a file was asked for";
        EXPECT_EQ(dialogs.messages,
                  std::vector<std::string>{"Error\nThere was a problem saving the loop file.\n" +
                                           songs.path().string() + "/" + c.shown +
                                           "/tone.wav: the path holds a line break, which a "
                                           "loop file cannot hold"});
        EXPECT_EQ(everythingIn(songs.path()), before);
        EXPECT_TRUE(window->MoviePlayer1->HasMovie()) << "the song stays loaded";
    }
}

// A save cut short by a kill between its temporary getting a name and the
// rename leaves a complete, hidden copy beside the user's file. Opening or
// saving a loop file, and opening or exporting a playlist file, removes the
// copies of that very file whose writer no longer runs; a running writer's,
// another file's, and names merely like them stay.
TEST_F(LoopFiles, CopiesAKilledSaveLeftBesideTheFileGoWhenItIsOpenedOrSaved) {
    const std::string gone = std::to_string(testsupport::GoneProcessId());
    const testsupport::RunningProcess running;
    const std::string live = std::to_string(running.id());
    // The name a writer names a temporary of file by: NAME cut short where
    // the whole would pass the longest name a folder takes.
    auto temporaryOf = [](const std::string& file, const std::string& pid,
                          const std::string& suffix = "a1B2c3") {
        constexpr std::size_t kLongestName = 255;
        const std::string tail = ".practello-" + pid + "-" + suffix;
        return "." + file.substr(0, std::min(file.size(), kLongestName - 1 - tail.size())) + tail;
    };
    const std::string loop = "[filetype]\npractello\n[track]\n" + song().AbsolutePath() + "\n";
    struct Case {
        const char* what;
        std::string file;
        std::string content;
        std::function<void(const FolderItem&)> use;
    };
    const Case cases[] = {
        {.what = "a loop file opened",
         .file = "take.practello",
         .content = loop,
         .use = [&](const FolderItem& f) { load(f); }},
        {.what = "a loop file saved",
         .file = "take.practello",
         .content = loop,
         .use =
             [&](const FolderItem& f) {
                 dialogs.saveAnswers.push_back(f);
                 click(*window->imgButton(SkinButtonIndex::SaveLoop));
             }},
        {.what = "a loop file whose name is too long to be kept whole in a temporary's, saved",
         .file = std::string(240, 'a') + ".practello",
         .content = loop,
         .use =
             [&](const FolderItem& f) {
                 dialogs.saveAnswers.push_back(f);
                 click(*window->imgButton(SkinButtonIndex::SaveLoop));
             }},
        {.what = "a playlist file opened",
         .file = "set.prplaylist",
         .content = "playlist\n",
         .use = [&](const FolderItem& f) { load(f); }},
        {.what = "a playlist file exported",
         .file = "set.prplaylist",
         .content = "playlist\n",
         .use =
             [&](const FolderItem& f) {
                 dialogs.saveAnswers.push_back(f);
                 click(*window->imgButton(SkinButtonIndex::PlaylistExport));
             }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempFolder beside;
        const FolderItem file(beside.write(c.file, c.content));
        const std::vector<std::string> leftovers = {temporaryOf(c.file, gone),
                                                    temporaryOf(c.file, gone, "Zz9yX8")};
        std::vector<std::string> kept = {
            temporaryOf(c.file, live),
            temporaryOf("other-" + c.file, gone),
            temporaryOf(c.file, gone).substr(1),  // not hidden
            temporaryOf(c.file, gone, "a1B2c"),   // a short suffix
            temporaryOf(c.file, "0" + gone),      // no id starts with 0
            "." + c.file + ".Ab12Cd",             // an older writer's, naming no process
            "." + c.file + ".tmp-" + gone + "-a1B2c3",
        };
        // What no folder takes cannot be there.
        std::erase_if(kept, [](const std::string& name) { return name.size() > 255; });
        for (const auto& names : {leftovers, kept})
            for (const std::string& name : names) beside.write(name, c.content);
        const std::string folderName = temporaryOf(c.file, gone, "bbbbbb");
        fs::create_directory(beside / folderName);
        dialogs.messages.clear();

        c.use(file);

        EXPECT_TRUE(dialogs.messages.empty());
        std::set<std::string> expected(kept.begin(), kept.end());
        expected.insert({c.file, folderName});
        EXPECT_EQ(everythingIn(beside.path()), expected);
    }
}

TEST_F(LoopFiles, ANewLoopFileIsReadableByAllAndAReplacedOneKeepsItsMode) {
    struct UsualUmask {
        mode_t old = ::umask(022);
        ~UsualUmask() { ::umask(old); }
    } umask;
    auto mode = [](const FolderItem& f) {
        struct stat st {};
        return ::stat(f.path().c_str(), &st) == 0 ? st.st_mode & 07777 : mode_t(0);
    };
    const FolderItem file = save();
    EXPECT_EQ(mode(file), mode_t(0644));
    ASSERT_EQ(::chmod(file.path().c_str(), 0640), 0);
    Trainer::intPitch = 1200;
    save();
    EXPECT_EQ(mode(file), mode_t(0640));
    EXPECT_NE(modReusableMethods::fileToString(file).find("[pitch]\n1200\n"), std::string::npos);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(LoopFiles, TheSongItselfIsNeverOverwritten) {
    const std::string before = modReusableMethods::fileToString(song());
    dialogs.saveAnswers.push_back(song());
    window->doSave();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(modReusableMethods::fileToString(song()), before);
}

TEST_F(LoopFiles, SavingWhilePlayingIsTheUsersStopAndACancelWritesNothing) {
    // A playlist song that is not the last one plays.
    Trainer::intPlaylist = 1;
    window->lstPlaylist->AddRow("a");
    window->lstPlaylist->AddRow("b");
    window->lstPlaylist->SetCell(0, 2, "*");
    Trainer::intPlaying = 1;
    window->doSave();  // cancelled
    EXPECT_FALSE(Trainer::boolMovingPlaylist) << "the user's stop moves the playlist nowhere";
    EXPECT_EQ(dialogs.saves, 1);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(LoopFiles, TheProposedNameReplacesOnlyTheLastDotOfTheSongsName) {
    const std::pair<const char*, const char*> cases[] = {
        {"live.at.home.mp3", "live.at.home.practello"},
        {"noextension", "noextension.practello"},
        {"é.flac", "é.practello"},
    };
    for (const auto& [name, proposed] : cases) {
        Trainer::fileMovie = FolderItem(songs / name);
        dialogs.saveNames.clear();
        window->doSave();
        EXPECT_EQ(dialogs.saveNames, std::vector<std::string>{proposed});
    }
}

}  // namespace
