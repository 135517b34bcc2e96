// The preferences file "Practello.dat" in the support folder: the 17
// settings as bracket-key text, written whole when the main window closes
// (and on OK in the preferences window), read once when it opens. GUI thread.

#include <algorithm>
#include <cctype>
#include <string>
#include <variant>

#include "engine/Trainer.h"
#include "engine/WaveformCache.h"
#include "engine/modReusableMethods.h"
#include "mainwindow/frmMain.h"
#include "platform/files/AtomicFile.h"
#include "platform/gui/Dialogs.h"
#include "platform/text/Text.h"

namespace {

constexpr const char* kPreferencesFileName = "Practello.dat";

// The files the program writes in the support folder: the preferences and
// the automatic playlist file with its backup.
bool isSupportFileName(std::string_view name) {
    return name == kPreferencesFileName || name == "Playlist.prplaylist" ||
           name == "Playlist.prplaylist.bak";
}

std::string lowerCase(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::int32_t currentValue(const Trainer::PreferenceSetting& s) {
    if (auto* b = std::get_if<bool*>(&s.value)) return modReusableMethods::boolToInt(**b);
    return *std::get<std::int32_t*>(s.value);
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
    if (!modReusableMethods::stringToFile(support.Child(kPreferencesFileName), text)) {
        platform::MsgBox("Error" + eol + "There was a problem saving the preferences.");
    }
}

void frmMainWindow::loadPrefs() {
    platform::FolderItem support = platform::SupportFolder();
    platform::FolderItem file = support.Child(kPreferencesFileName);
    if (support.Directory() && file.Exists()) {
        for (const Trainer::PreferenceSetting& s : Trainer::kPreferenceSettings) {
            const std::string text =
                modReusableMethods::loadFromIniDefault(file, lowerCase(s.key), s.fileDefault);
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
