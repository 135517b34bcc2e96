// The preferences file "Practello.dat" in the support folder: the 17
// settings as bracket-key text, written whole when the main window closes
// (and on OK in the preferences window), read once when it opens (one read
// of at most a megabyte, taken apart once). GUI thread.

#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <variant>

#include "engine/Trainer.h"
#include "engine/WaveformCache.h"
#include "engine/modReusableMethods.h"
#include "mainwindow/frmMain.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/SetAside.h"
#include "platform/gui/Dialogs.h"
#include "platform/text/Text.h"

namespace {

constexpr const char* kPreferencesFileName = "Practello.dat";
// The file is well under a kilobyte; one as large as this is no preferences
// file (the same bound as a loop file's), and reading it must not hold up
// the start.
constexpr std::uintmax_t kLargestPreferencesFile = 1024 * 1024;

// The files the program writes in the support folder: the preferences and
// the automatic playlist file with its backup.
bool isSupportFileName(std::string_view name) {
    return name == kPreferencesFileName || name == "Playlist.prplaylist" ||
           name == "Playlist.prplaylist.bak";
}

std::int32_t currentValue(const Trainer::PreferenceSetting& s) {
    if (auto* b = std::get_if<bool*>(&s.value)) return modReusableMethods::boolToInt(**b);
    return *std::get<std::int32_t*>(s.value);
}

// A file that failed to load and could not be set aside, while it stands
// where it was: no save of this run replaces it.
std::filesystem::path unreadFileLeftInPlace;

// A file that could not be read is moved aside (to "Practello.dat.bak", or
// the next free name beside it: an earlier one is never replaced), so that it
// is kept as it is and the next save and start meet no such file; the user is
// told once the window shows where it went and where the earlier ones are. A
// file that cannot be moved stays, and is not saved over.
void setAside(const platform::FolderItem& file, QObject* owner) {
    const platform::SetAsideResult result = platform::SetAside(file.path());
    if (result.keptIn.empty()) unreadFileLeftInPlace = file.path();
    const std::string eol(platform::kLineEnd);
    const std::string text =
        "The preferences could not be read in full." + eol +
        (result.keptIn.empty() ? "Their file is left as it is:" + eol + file.path().string()
                               : "Their file is kept in:" + eol + result.keptIn.string()) +
        platform::EarlierSetAsidesText(result);
    QTimer::singleShot(0, owner, [text] { platform::MsgBox(text); });
}

// Whether path is the file that failed to load and stays where it was.
bool leftInPlace(const std::filesystem::path& path) {
    std::error_code ec;
    return !unreadFileLeftInPlace.empty() && path == unreadFileLeftInPlace &&
           std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

}  // namespace

void frmMainWindow::savePrefs() {
    platform::FolderItem support = platform::SupportFolder();
    support.CreateAsFolder();
    const std::string eol(platform::kLineEnd);
    std::string text;
    for (const Trainer::PreferenceSetting& s : Trainer::kPreferenceSettings) {
        text += "[" + std::string(s.key) + "]" + eol + platform::Str(currentValue(s)) + eol + eol;
    }
    const platform::FolderItem file = support.Child(kPreferencesFileName);
    std::string problem;
    std::error_code error;
    if (leftInPlace(file.path())) {
        problem = platform::FileProblem(file.path(), platform::kLeftUnreadReason);
    } else if (!modReusableMethods::stringToFile(file, text, &error)) {
        problem = platform::FileProblem(file.path(), error);
    }
    if (!problem.empty())
        platform::MsgBox("Error" + eol + "There was a problem saving the preferences." + eol +
                         problem);
}

void frmMainWindow::loadPrefs() {
    platform::FolderItem support = platform::SupportFolder();
    platform::FolderItem file = support.Child(kPreferencesFileName);
    unreadFileLeftInPlace.clear();
    if (support.Directory() && file.Exists()) {
        // Read and taken apart once. A file too large or unreadable is set
        // aside, and every setting takes its default.
        const platform::BoundedRead read =
            platform::ReadFileWithin(file.path(), kLargestPreferencesFile);
        if (read.status == platform::BoundedReadStatus::TooLarge ||
            read.status == platform::BoundedReadStatus::Unreadable)
            setAside(file, this);
        const modReusableMethods::BracketKeyText keys(read.text);
        for (const Trainer::PreferenceSetting& s : Trainer::kPreferenceSettings) {
            const std::string text = keys.valueOr(s.key, s.fileDefault);
            const std::int32_t value = platform::SaturatingInt32(platform::Val(text));
            // Held to what the setting's control can produce: a value out of
            // range (or junk) must not break a later load. A flag keeps the
            // file's meaning: 1 is on, anything else off.
            if (auto* b = std::get_if<bool*>(&s.value))
                **b = modReusableMethods::intToBool(value);
            else if (s.onOnlyWhenOne)
                *std::get<std::int32_t*>(s.value) = value == 1 ? 1 : 0;
            else
                *std::get<std::int32_t*>(s.value) = std::clamp(value, s.min, s.max);
        }
    }
    // The support folder and its cache, when missing; what writes there cut
    // short by a kill left behind goes.
    platform::RemoveLeftoverTemporaries(support.path(), isSupportFileName);
    platform::RemoveLeftoverTemporaries(wave::cacheFolder().path(), wave::isCacheFileName);
    checkPlayList();
    checkShowWave();
    positionSliders();
}
