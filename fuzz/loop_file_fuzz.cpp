// Fuzz target: loop files. Whatever a file holds, the settings read into the
// player state and held to a song lie within what the controls can set, and
// the labels show well-formed text.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/StoredValues.h"
#include "engine/Trainer.h"
#include "fuzz/FuzzInput.h"
#include "playback/LabelTexts.h"
#include "playback/LoopFileReading.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

bool within(std::int32_t value, engine::IntRange range) {
    return value >= range.lo && value <= range.hi;
}

// HH:MM:SS.FF: two characters a field (the hours may carry a sign).
bool isTimecode(const std::string& text) {
    return text.size() == 11 && text[2] == ':' && text[5] == ':' && text[8] == '.';
}

// "0", or a sign and a whole number of at most digits digits.
bool isSignedPart(const std::string& text, std::size_t digits) {
    if (text == "0") return true;
    if (text.size() < 2 || text.size() > digits + 1 || (text[0] != '+' && text[0] != '-'))
        return false;
    return text.find_first_not_of("0123456789", 1) == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const platform::FolderItem file(fuzzing::WriteInput(data, size, "take.practello"));
    Trainer::intSaveVol = Trainer::intSaveEQ = 1;
    Trainer::intPlaylist = 0;
    if (!readLoopFile(file)) return 0;

    using namespace Trainer;
    check(within(intVolume, engine::kVolumeRange) && within(intTreble, engine::kToneRange) &&
          within(intBass, engine::kToneRange) && within(intPan, engine::kPanRange) &&
          within(intPitch, engine::kPitchRange));
    check(intSpeed >= engine::kSlowestTempo && intSpeed <= engine::kFastestTempo);
    check((intRepeat == 0 || intRepeat == 1) && (intCleared == 0 || intCleared == 1));
    check(isTimecode(getTimecode(intSelStart)) && isTimecode(getTimecode(intSelEnd)));

    const PitchLabelTexts pitch = pitchLabelTexts(playedPitch(intPitch));
    check(isSignedPart(pitch.semitones, 2) && isSignedPart(pitch.cents, 2));
    const std::string tempo = tempoLabelText(intSpeed);
    check(tempo.size() >= 3 && tempo.size() <= 7 && tempo.back() == '%');

    // The song the file names, as long as it turns out to be.
    const double readStart = intSelStart, readEnd = intSelEnd;
    const std::int32_t readCleared = intCleared;
    for (double duration : {0.0, 0.5, 3.0, 7261.52}) {
        intSelStart = readStart;
        intSelEnd = readEnd;
        intCleared = readCleared;
        engine::holdMarks(duration);
        check(intSelStart >= 0 && intSelEnd <= duration && intLength == std::trunc(duration));
        check(intSelStart < intSelEnd || (intSelStart == 0 && intSelEnd == duration));
        check(intCleared == 0 || intCleared == 1);
        check(getTimecode(intSelStart) <= getTimecode(intSelEnd) || intSelEnd >= 360000);
        check(isTimecode(getTimecode(intSelStart)) && isTimecode(getTimecode(intSelEnd)));
    }
    return 0;
}
