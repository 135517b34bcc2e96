#pragma once
// A song's own settings as the player state holds them (what a loop file and
// a playlist row keep), set and read in one step so that a test can put them
// in place and compare them whole. Test (GUI) thread only, like the state.

#include <cstdint>
#include <iomanip>
#include <ostream>

#include "engine/Trainer.h"

namespace testsupport {

struct SongSettings {
    std::int32_t volume = 0, treble = 0, bass = 0, pan = 0, pitch = 0;
    double speed = 1.0, selStart = 0, selEnd = 0;
    std::int32_t cleared = 0, repeat = 0;

    static SongSettings Current() {
        return {.volume = Trainer::intVolume,
                .treble = Trainer::intTreble,
                .bass = Trainer::intBass,
                .pan = Trainer::intPan,
                .pitch = Trainer::intPitch,
                .speed = Trainer::intSpeed,
                .selStart = Trainer::intSelStart,
                .selEnd = Trainer::intSelEnd,
                .cleared = Trainer::intCleared,
                .repeat = Trainer::intRepeat};
    }
    void Apply() const {
        Trainer::intVolume = volume;
        Trainer::intTreble = treble;
        Trainer::intBass = bass;
        Trainer::intPan = pan;
        Trainer::intPitch = pitch;
        Trainer::intSpeed = speed;
        Trainer::intSelStart = selStart;
        Trainer::intSelEnd = selEnd;
        Trainer::intCleared = cleared;
        Trainer::intRepeat = repeat;
    }
    bool operator==(const SongSettings&) const = default;

    friend void PrintTo(const SongSettings& s, std::ostream* os) {
        *os << std::setprecision(17) << "{volume " << s.volume << ", treble " << s.treble
            << ", bass " << s.bass << ", pan " << s.pan << ", pitch " << s.pitch << ", speed "
            << s.speed << ", marks " << s.selStart << " to " << s.selEnd << ", cleared "
            << s.cleared << ", repeat " << s.repeat << "}";
    }
};

}  // namespace testsupport
