#include "engine/Trainer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/media/Movie.h"
#include "platform/text/Text.h"

namespace Trainer {

void resetToProgramStart() {
    intPlaying = intPlayType = intSavePlaying = intSavePlayType = intReverse = intRepeat = 0;
    intSpeed = 0;
    intPitch = intVolume = intTreble = intBass = intPan = 0;
    intSelStart = intSelEnd = 0;
    intCleared = intLength = 0;
    intButton.fill(0);
    intVULeft.fill(0);
    intVURight.fill(0);
    intLastLeft = intLastRight = intOffset = 0;
    strSliderType.clear();
    topOffset = leftOffset = intSliderTop = intSliderLeft = 0;
    boolRightClick = false;
    intSliderOpen = 0;
    strInputType.clear();
    intShowVU = intVURes = intDirectEntry = intUseWave = 0;
    boolNewWave = allowExport = false;
    intWaveTimeout = intQuality = 0;
    intQualityList.fill(0);
    intSaveEQ = intSaveVol = intSliderEnabled = intSliderPause = 0;
    intPlaylist = intCurrentPlaylist = intOverPlaylist = 0;
    boolMovingPlaylist = boolPauseClicked = boolMenuEnabled = boolTrackLoaded = boolLoading = false;
    fileInputFile = fileTrack = fileMovie = fileTrackBackup = FolderItem();
    strLoadFileBackup.clear();
    strLoadedFilename.clear();
    strPlaylistFile.clear();
    fileHash.clear();
    strLastFilePath.clear();
    strLastFileHash.clear();
    picWaveForm.reset();
    boolUseCachePic = false;
    runningThread.store(0);
    waveSuccess = false;
    tmpM.reset();
    tmpError.clear();
    strVersion.clear();
}

void setStartValues() {
    strVersion = "1.2";
    intOverPlaylist = 0;
    for (int i = 0; i <= SkinButtonIndex::PlaylistDelete; ++i) intButton[i] = 0;
    intPlaying = 0;
    intPitch = 0;
    intSpeed = 1.0;
    intVolume = 128;
    intTreble = 0;
    intBass = 0;
    intCleared = 0;
    intQuality = 4;
    intSaveEQ = 1;
    intSaveVol = 1;
    intUseWave = 1;
    intPlaylist = 0;
    boolMovingPlaylist = false;
    boolPauseClicked = false;
    intSliderPause = 500;
    intSliderEnabled = SliderMode::RightClick;
    intShowVU = 1;
    intDirectEntry = 1;
    boolNewWave = true;
    allowExport = false;
    intWaveTimeout = 60000;
    intCurrentPlaylist = -1;
    intQualityList = {0, 32, 64, 96, 127};
    intVURes = 50;
}

namespace {

// Below this every whole number is exact in a double and its hours fit a
// 64-bit integer; from here on every double is whole.
constexpr double kExactWholes = 9007199254740992.0;  // 2^53

// The last two characters of "0" + the whole number's text.
std::string twoDigits(double wholeValue) {
    if (std::fabs(wholeValue) < kExactWholes) {
        std::string text = "0" + platform::Str(static_cast<std::int64_t>(wholeValue));
        return text.substr(text.size() - 2);
    }
    // The number's text has more than two digits: its last two are its
    // remainder by 100, which fmod gives exactly.
    const int lastTwo = static_cast<int>(std::fmod(std::fabs(wholeValue), 100.0));
    return {char('0' + lastTwo / 10), char('0' + lastTwo % 10)};
}

// x mod m within [0, m), exact for every finite x.
double wrapped(double x, double m) {
    const double r = std::fmod(x, m);
    return r < 0 ? r + m : r;
}

}  // namespace

double timecodeFrames(double seconds) {
    return std::floor(((seconds - std::floor(seconds)) * 10000) / 400);
}

std::string getTimecode(double seconds) {
    // Positions that are no number show as 0; infinite ones as the largest
    // finite time, so that every double gives a time code.
    if (std::isnan(seconds)) seconds = 0;
    seconds = std::clamp(seconds, -std::numeric_limits<double>::max(),
                         std::numeric_limits<double>::max());
    double f = timecodeFrames(seconds);
    double s = std::floor(seconds);
    double h = 0;
    double m = 0;
    if (std::fabs(s) < kExactWholes) {
        h = std::floor(s / 3600);
        s = s - 3600 * h;
        m = std::floor(s / 60);
        s = s - 60 * m;
        return twoDigits(h) + ":" + twoDigits(m) + ":" + twoDigits(s) + "." + twoDigits(f);
    }
    // So far out that s / 3600 rounds: the fields come from exact remainders.
    // The hours field keeps the last two digits of the hour count, as below;
    // a negative count has more than two digits here, so no sign shows.
    const double inHour = wrapped(s, 3600);
    const double hoursLastTwo =
        s >= 0 ? std::floor(wrapped(s, 360000) / 3600)
               // of -floor(s / 3600) = (inHour - s) / 3600
               : std::floor(wrapped(inHour + wrapped(-s, 360000), 360000) / 3600);
    m = std::floor(inHour / 60);
    s = inHour - 60 * m;
    return twoDigits(hoursLastTwo) + ":" + twoDigits(m) + ":" + twoDigits(s) + "." + twoDigits(f);
}

namespace {
void (*updateWindowHook)() = nullptr;
}

void checkUpdate() {
    if (updateWindowHook) updateWindowHook();
}

void installUpdateCheck(void (*showUpdateWindow)()) { updateWindowHook = showUpdateWindow; }

}  // namespace Trainer
