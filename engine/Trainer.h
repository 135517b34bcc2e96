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

// A setting kept in the preferences file, in the order the file is written.
struct PreferenceSetting {
    const char* key;
    std::variant<int32_t*, bool*> value;
};
inline const std::array<PreferenceSetting, 17> kPreferenceSettings = {{
    {"Volume", &intVolume},
    {"Treble", &intTreble},
    {"Bass", &intBass},
    {"Quality", &intQuality},
    {"VU", &intVURes},
    {"Pan", &intPan},
    {"SaveEQ", &intSaveEQ},
    {"SaveVol", &intSaveVol},
    {"WaveForm", &intUseWave},
    {"Playlist", &intPlaylist},
    {"Slider", &intSliderPause},
    {"SlidersEnabled", &intSliderEnabled},
    {"VUEnabled", &intShowVU},
    {"DirectEntry", &intDirectEntry},
    {"NewWave", &boolNewWave},
    {"NewWaveExport", &allowExport},
    {"NewWaveTimeout", &intWaveTimeout},
}};

// HH:MM:SS.FF with FF in 25ths of a second.
std::string getTimecode(double seconds);

// Shows the update-check window, which runs the check itself, through the
// hook the program installs (the window lives above this layer); without one
// it does nothing. GUI thread.
void checkUpdate();
void installUpdateCheck(void (*showUpdateWindow)());

}  // namespace Trainer
