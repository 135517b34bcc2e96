// Loop files: Save Loop writes the loaded song's practice settings (marks,
// tempo, pitch, repeat and, as the preferences say, volume, tone and pan) as
// bracket-key text; opening one restores them and gives back its song. GUI
// thread.

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <tuple>

#include "engine/StoredValues.h"
#include "engine/Trainer.h"
#include "engine/modReusableMethods.h"
#include "mainwindow/frmMain.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/FileType.h"
#include "platform/gui/Dialogs.h"
#include "platform/text/Text.h"
#include "playback/LoopFileReading.h"

namespace {

const std::string kEndOfLine(platform::kLineEnd);
constexpr const char* kLoopFileType = "practello";
constexpr const char* kNotStored = "na";
// A loop file is a few hundred bytes; anything this large is some other file.
constexpr std::uintmax_t kLargestLoopFile = 1024 * 1024;

const platform::FileType& loopFileType() {
    static const platform::FileType type{.Name = kLoopFileType,
                                         .Extensions = ".practello",
                                         .MacType = modReusableMethods::kMacType,
                                         .MacCreator = modReusableMethods::kMacCreator};
    return type;
}

std::int32_t int32Of(const std::string& text) {
    return platform::SaturatingInt32(platform::Val(text));
}

// An on/off flag: 1 is on, any other value off.
std::int32_t flagOf(const std::string& text) { return int32Of(text) == 1 ? 1 : 0; }

// The song's name without its last "." and what follows, then ".practello".
std::string defaultLoopName(const std::string& songName) {
    const std::string reversed = modReusableMethods::reverseString(songName);
    const std::size_t dot = reversed.find('.');
    const std::string stem = dot == std::string::npos
                                 ? songName
                                 : modReusableMethods::reverseString(reversed.substr(dot + 1));
    return stem + ".practello";
}

std::string loopFileText() {
    using Trainer::intSaveEQ, Trainer::intSaveVol;
    auto number = [](auto v) { return platform::Str(v); };
    const std::pair<const char*, std::string> entries[] = {
        {"filetype", kLoopFileType},
        {"volume", intSaveVol == 1 ? number(Trainer::intVolume) : kNotStored},
        {"treble", intSaveEQ == 1 ? number(Trainer::intTreble) : kNotStored},
        {"bass", intSaveEQ == 1 ? number(Trainer::intBass) : kNotStored},
        {"pan", intSaveEQ == 1 ? number(Trainer::intPan) : kNotStored},
        {"pitch", number(Trainer::intPitch)},
        {"repeat", number(Trainer::intRepeat)},
        {"speed", number(Trainer::intSpeed)},
        {"start", number(Trainer::intSelStart)},
        {"end", number(Trainer::intSelEnd)},
        {"track", Trainer::fileMovie.AbsolutePath()},
        {"cleared", number(Trainer::intCleared)},
        {"length", number(Trainer::intLength)},
    };
    std::string text;
    for (const auto& [key, value] : entries)
        text += "[" + std::string(key) + "]" + kEndOfLine + value + kEndOfLine + kEndOfLine;
    return text;
}

void showLoadError() {
    platform::MsgBox("Error:" + kEndOfLine + "There was an error loading the loop file.");
}

}  // namespace

void frmMainWindow::doSave() {
    // The user's stop: no playlist advance may start inside the dialog, also
    // not one armed by a song that has just ended.
    cancelAdvance();
    if (Trainer::intPlaying == 1) {
        Trainer::boolPauseClicked = true;
        doPause();
        resetButtons();
    }
    // The song and its settings as they are when the user asks.
    const FolderItem song = Trainer::fileMovie;
    const std::string saveFailed =
        "Error" + kEndOfLine + "There was a problem saving the loop file.";
    // A path with a line end in it would be read back cut at the line end:
    // the loop would name no song, or another one. No file is asked for.
    if (const std::string songPath = song.AbsolutePath(); platform::HoldsLineEnd(songPath)) {
        platform::MsgBox(saveFailed + kEndOfLine +
                         platform::LineEndProblem(songPath, "a loop file"));
        resetButtons();
        return;
    }
    const std::string text = loopFileText();
    const FolderItem target =
        platform::GetSaveFolderItem(loopFileType(), defaultLoopName(song.Name()));
    if (!target.isNil()) {
        if (target == song) {
            platform::MsgBox("Error" + kEndOfLine +
                             "A loop file cannot be saved over the song it belongs to.");
        } else {
            // What a save of this file cut short by a kill left beside it goes
            // first (it may be what the disk lacks).
            platform::RemoveLeftoverTemporariesOf(target.path());
            if (std::error_code error; !modReusableMethods::stringToFile(target, text, &error)) {
                // The old file, if any, stays as it was.
                platform::MsgBox(saveFailed + kEndOfLine +
                                 platform::FileProblem(target.path(), error));
            }
        }
    }
    resetButtons();
}

std::optional<std::string> readLoopFile(const platform::FolderItem& loopFile) {
    auto read = [&](const char* key) { return modReusableMethods::loadFromIni(loopFile, key); };
    if (loopFile.Length() > kLargestLoopFile || read("filetype") != kLoopFileType) {
        return std::nullopt;
    }
    auto number = [&](const char* key) { return platform::Val(read(key)); };
    // A setting the file leaves out or empty (a file from elsewhere) stays
    // as it is, like one not stored.
    auto given = [](const std::string& value) { return !value.empty() && value != kNotStored; };
    const std::string volume = read("volume");
    if (given(volume) && Trainer::intSaveVol == 1) {
        Trainer::intVolume = engine::heldInt(platform::Val(volume), engine::kVolumeRange);
    }
    for (auto [key, target, range] : {std::tuple{"treble", &Trainer::intTreble, engine::kToneRange},
                                      std::tuple{"bass", &Trainer::intBass, engine::kToneRange},
                                      std::tuple{"pan", &Trainer::intPan, engine::kPanRange}}) {
        const std::string value = read(key);
        if (given(value) && Trainer::intSaveEQ == 1) {
            *target = engine::heldInt(platform::Val(value), range);
        }
    }
    Trainer::intPitch = engine::heldInt(number("pitch"), engine::kPitchRange);
    if (Trainer::intPlaylist == 0) Trainer::intRepeat = flagOf(read("repeat"));
    Trainer::intSpeed = engine::heldTempo(number("speed"));
    Trainer::intSelStart = number("start");
    Trainer::intSelEnd = number("end");
    std::string track = read("track");
    Trainer::intCleared = flagOf(read("cleared"));
    Trainer::intLength = std::max(0, int32Of(read("length")));
    if (!(Trainer::intSelStart >= 0 && Trainer::intSelEnd >= 0)) {
        // Marks never set (or no numbers): the section is the whole song.
        Trainer::intSelStart = 0;
        Trainer::intSelEnd = Trainer::intLength;
        Trainer::intCleared = 0;
    }
    if (Trainer::intSelStart != 0 || Trainer::intSelEnd != double(Trainer::intLength)) {
        Trainer::intCleared = 1;
    }
    return track;
}

platform::FolderItem frmMainWindow::loadLoop(const FolderItem& loopFile) {
    if (loopFile.isNil()) return {};
    // Copies of the file that a save cut short by a kill left beside it.
    platform::RemoveLeftoverTemporariesOf(loopFile.path());
    if (!loopFile.Exists()) return {};
    FolderItem song;
    try {
        const std::optional<std::string> track = readLoopFile(loopFile);
        if (!track) {
            showLoadError();
            return {};
        }
        // Only an absolute path names the song; anything else (a relative
        // path would depend on the folder the program runs in) names no file,
        // and the load reports the song as not importable.
        const std::filesystem::path trackPath(*track);
        song =
            trackPath.is_absolute() ? FolderItem(trackPath) : FolderItem(std::filesystem::path());
        sortButtons();
    } catch (const std::exception&) {
        showLoadError();
    }
    return song;
}
