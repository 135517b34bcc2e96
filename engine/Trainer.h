#pragma once
// The player's program-wide state: transport, adjustments, marks, settings,
// the main window's button and meter state, the loaded song and its waveform.
// Everything here is read and written on the GUI thread, except
// runningThread, the waveform build's cancel signal.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include "engine/PlayerConstants.h"
#include "platform/files/FolderItem.h"
#include "platform/gui/Picture.h"

namespace platform {
class Movie;
}

namespace Trainer {

using std::int32_t;
using FolderItem = platform::FolderItem;

// Transport
inline int32_t intPlaying = 0;
inline int32_t intPlayType = 0;
inline int32_t intSavePlaying = 0;
inline int32_t intSavePlayType = 0;
inline int32_t intReverse = 0;
inline int32_t intRepeat = 0;

// Adjustments
inline double intSpeed = 0;
inline int32_t intPitch = 0;
inline int32_t intVolume = 0;
inline int32_t intTreble = 0;
inline int32_t intBass = 0;
inline int32_t intPan = 0;

// Marks
inline double intSelStart = 0;
inline double intSelEnd = 0;
inline int32_t intCleared = 0;
inline int32_t intLength = 0;

// Main window state
inline std::array<int32_t, SkinButtonIndex::Count> intButton{};
inline std::array<int32_t, kVULightCount> intVULeft{};
inline std::array<int32_t, kVULightCount> intVURight{};
inline int32_t intLastLeft = 0;
inline int32_t intLastRight = 0;
inline int32_t intOffset = 0;
inline std::string strSliderType;
inline int32_t topOffset = 0;
inline int32_t leftOffset = 0;
inline int32_t intSliderTop = 0;
inline int32_t intSliderLeft = 0;
inline bool boolRightClick = false;
inline int32_t intSliderOpen = 0;
inline std::string strInputType;

// Settings
inline int32_t intShowVU = 0;
inline int32_t intVURes = 0;
inline int32_t intDirectEntry = 0;
inline int32_t intUseWave = 0;
inline bool boolNewWave = false;
inline bool allowExport = false;
inline int32_t intWaveTimeout = 0;
inline int32_t intQuality = 0;
inline std::array<int32_t, 5> intQualityList{};
inline int32_t intSaveEQ = 0;
inline int32_t intSaveVol = 0;
inline int32_t intSliderEnabled = 0;
inline int32_t intSliderPause = 0;

// Playlist and window
inline int32_t intPlaylist = 0;
inline int32_t intCurrentPlaylist = 0;
inline int32_t intOverPlaylist = 0;
inline bool boolMovingPlaylist = false;
inline bool boolPauseClicked = false;
inline bool boolMenuEnabled = false;
inline bool boolTrackLoaded = false;
inline bool boolLoading = false;

// Song files and names
inline FolderItem fileInputFile;
inline FolderItem fileTrack;
inline FolderItem fileMovie;
inline FolderItem fileTrackBackup;
inline std::string strLoadFileBackup;
inline std::string strLoadedFilename;
inline std::string strPlaylistFile;
inline std::string fileHash;
inline std::string strLastFilePath;
inline std::string strLastFileHash;

// Waveform
inline platform::PicturePtr picWaveForm;
inline bool boolUseCachePic = false;
// Generation of the one waveform build allowed to finish; 0 = none. Only the
// loader and the time-out assign it; builds compare against their own.
inline std::atomic<int32_t> runningThread{0};
inline bool waveSuccess = false;
inline std::shared_ptr<platform::Movie> tmpM;

// Other
inline std::string tmpError;
inline std::string strVersion;

// Every property back to its program-start value (0, empty, false, nil).
void resetToProgramStart();

// The start values that the main window's opening gives before the
// preferences are read.
void setStartValues();

// A setting kept in the preferences file, in the order the file is written:
// its key, the value it reads into, the value taken when the file lacks it
// (or its line is empty), and the range of the control that sets it, which a
// value read back is held to (Booleans: 0 and 1). An on/off flag is on only
// when the file says 1: any other value reads as off.
struct PreferenceSetting {
    const char* key;
    std::variant<int32_t*, bool*> value;
    const char* fileDefault;
    int32_t min;
    int32_t max;
    bool onOnlyWhenOne = false;
};
inline const std::array<PreferenceSetting, 17> kPreferenceSettings = {{
    {.key = "Volume", .value = &intVolume, .fileDefault = "256", .min = 0, .max = 256},
    {.key = "Treble", .value = &intTreble, .fileDefault = "0", .min = -255, .max = 255},
    {.key = "Bass", .value = &intBass, .fileDefault = "0", .min = -255, .max = 255},
    {.key = "Quality", .value = &intQuality, .fileDefault = "4", .min = 0, .max = 4},
    {.key = "VU", .value = &intVURes, .fileDefault = "50", .min = 50, .max = 500},
    {.key = "Pan", .value = &intPan, .fileDefault = "0", .min = -128, .max = 127},
    {.key = "SaveEQ",
     .value = &intSaveEQ,
     .fileDefault = "1",
     .min = 0,
     .max = 1,
     .onOnlyWhenOne = true},
    {.key = "SaveVol",
     .value = &intSaveVol,
     .fileDefault = "1",
     .min = 0,
     .max = 1,
     .onOnlyWhenOne = true},
    {.key = "WaveForm",
     .value = &intUseWave,
     .fileDefault = "1",
     .min = 0,
     .max = 1,
     .onOnlyWhenOne = true},
    {.key = "Playlist",
     .value = &intPlaylist,
     .fileDefault = "1",
     .min = 0,
     .max = 1,
     .onOnlyWhenOne = true},
    {.key = "Slider", .value = &intSliderPause, .fileDefault = "500", .min = 0, .max = 2000},
    {.key = "SlidersEnabled", .value = &intSliderEnabled, .fileDefault = "1", .min = 0, .max = 2},
    {.key = "VUEnabled",
     .value = &intShowVU,
     .fileDefault = "1",
     .min = 0,
     .max = 1,
     .onOnlyWhenOne = true},
    {.key = "DirectEntry",
     .value = &intDirectEntry,
     .fileDefault = "1",
     .min = 0,
     .max = 1,
     .onOnlyWhenOne = true},
    {.key = "NewWave", .value = &boolNewWave, .fileDefault = "1", .min = 0, .max = 1},
    {.key = "NewWaveExport", .value = &allowExport, .fileDefault = "0", .min = 0, .max = 1},
    {.key = "NewWaveTimeout",
     .value = &intWaveTimeout,
     .fileDefault = "60000",
     .min = 30000,
     .max = 300000},
}};

// HH:MM:SS.FF with FF in 25ths of a second.
std::string getTimecode(double seconds);
// The frames field (0 to 24) of that time code: the whole 25ths of a second
// in the fraction of seconds, floored as the time code shows them.
double timecodeFrames(double seconds);

// Shows the update-check window, which runs the check itself, through the
// hook the program installs (the window lives above this layer); without one
// it does nothing. GUI thread.
void checkUpdate();
void installUpdateCheck(void (*showUpdateWindow)());

}  // namespace Trainer
