// The volume, treble, bass and pan knobs and the tone and balance setters.
// A knob is a small canvas dragged along its slot; where it stands is the
// setting (playback/KnobMapping.h has the numbers).

#include <memory>

#include "engine/Trainer.h"
#include "mainwindow/frmMain.h"
#include "platform/gui/MouseEvents.h"
#include "platform/media/Movie.h"
#include "playback/KnobMapping.h"

namespace {

struct Knob {
    platform::Canvas* frmMainWindow::*control;
    bool horizontal;  // the pan knob moves along Left, the others along Top
    knobs::Travel travel;
    // Stores the value of a position and hands it on.
    void (*apply)(frmMainWindow& w, std::int32_t position);
    // Where the knob rests when released there; nothing for the volume.
    std::int32_t (*detent)(std::int32_t position);
};

const Knob kVolume{
    .control = &frmMainWindow::imgSliderRed,
    .horizontal = false,
    .travel = knobs::kVolumeTravel,
    .apply =
        [](frmMainWindow& w, std::int32_t top) {
            Trainer::intVolume = knobs::volumeAtTop(top);
            w.MoviePlayer1->player().SetVolume(Trainer::intVolume);
        },
    .detent = nullptr,
};
const Knob kTreble{
    .control = &frmMainWindow::imgSliderTreble,
    .horizontal = false,
    .travel = knobs::kToneTravel,
    .apply =
        [](frmMainWindow& w, std::int32_t top) {
            Trainer::intTreble = knobs::toneAtTop(top);
            w.setTreble(Trainer::intTreble);
        },
    .detent = knobs::toneDetent,
};
const Knob kBass{
    .control = &frmMainWindow::imgSliderTreble1,
    .horizontal = false,
    .travel = knobs::kToneTravel,
    .apply =
        [](frmMainWindow& w, std::int32_t top) {
            Trainer::intBass = knobs::toneAtTop(top);
            w.setBass(Trainer::intBass);
        },
    .detent = knobs::toneDetent,
};
const Knob kPan{
    .control = &frmMainWindow::imgSliderBlue,
    .horizontal = true,
    .travel = knobs::kPanTravel,
    .apply =
        [](frmMainWindow& w, std::int32_t left) {
            Trainer::intPan = knobs::panAtLeft(left);
            w.setPan(Trainer::intPan);
        },
    .detent = knobs::panDetent,
};

// The press being dragged: where its knob stood when it was taken, and
// whether the knob has left that place since. A knob that never moved keeps
// its value: the two mappings are no inverses, so reading back the position a
// stored value was placed at could change the value by a mere click.
struct Press {
    const Knob* knob = nullptr;
    std::int32_t start = 0;
    bool moved = false;
};
Press press;  // GUI thread only

std::int32_t positionOf(frmMainWindow& w, const Knob& k) {
    platform::Canvas& c = *(w.*k.control);
    return k.horizontal ? c.Left() : c.Top();
}

void place(frmMainWindow& w, const Knob& k, std::int32_t position) {
    platform::Canvas& c = *(w.*k.control);
    if (k.horizontal)
        c.SetLeft(position);
    else
        c.SetTop(position);
}

bool knobDown(frmMainWindow& w, const Knob& k, int x, int y) {
    w.closeSlider();
    w.sortInput();
    if (platform::IsContextualClick()) return false;  // the left button drags
    Trainer::intOffset = k.horizontal ? x : y;
    press = {.knob = &k, .start = positionOf(w, k), .moved = false};
    return true;
}

void knobDrag(frmMainWindow& w, const Knob& k, int x, int y) {
    int at = k.horizontal ? x : y;
    if (Trainer::intOffset != -1 && at != Trainer::intOffset) {
        std::int32_t to = knobs::dragTo(positionOf(w, k), at - Trainer::intOffset, k.travel);
        place(w, k, to);
        if (press.knob == &k && to != press.start) press.moved = true;
    }
    if (press.knob == &k && press.moved) k.apply(w, positionOf(w, k));
}

void knobUp(frmMainWindow& w, const Knob& k) {
    Trainer::intOffset = -1;
    bool moved = press.knob == &k && press.moved;
    press = {};
    // The volume reaches the player while it is dragged; tone and pan settle
    // where they are released.
    if (moved && k.detent) {
        place(w, k, k.detent(positionOf(w, k)));
        k.apply(w, positionOf(w, k));
    }
    w.storePlaylistSettings();
}

// Sets one of a sound track's controls on every sound track of the song.
void setOnSoundTracks(frmMainWindow& w, void (platform::Track::*set)(int), int value) {
    const std::shared_ptr<platform::Movie>& movie = w.MoviePlayer1->Movie();
    if (!movie) return;
    try {
        for (int i = 1; i <= movie->TrackCountMBS(); ++i) {
            std::shared_ptr<platform::Track> track = movie->GetTrackIndexMBS(i);
            if (track && track->MediaType() == "soun") ((*track).*set)(value);
        }
    } catch (...) {
        // A track that cannot take the setting leaves the rest unset.
    }
}

}  // namespace

bool frmMainWindow::imgSliderRed_MouseDown(int x, int y) { return knobDown(*this, kVolume, x, y); }
void frmMainWindow::imgSliderRed_MouseDrag(int x, int y) { knobDrag(*this, kVolume, x, y); }
void frmMainWindow::imgSliderRed_MouseUp(int, int) { knobUp(*this, kVolume); }

bool frmMainWindow::imgSliderTreble_MouseDown(int x, int y) {
    return knobDown(*this, kTreble, x, y);
}
void frmMainWindow::imgSliderTreble_MouseDrag(int x, int y) { knobDrag(*this, kTreble, x, y); }
void frmMainWindow::imgSliderTreble_MouseUp(int, int) { knobUp(*this, kTreble); }

bool frmMainWindow::imgSliderTreble1_MouseDown(int x, int y) {
    return knobDown(*this, kBass, x, y);
}
void frmMainWindow::imgSliderTreble1_MouseDrag(int x, int y) { knobDrag(*this, kBass, x, y); }
void frmMainWindow::imgSliderTreble1_MouseUp(int, int) { knobUp(*this, kBass); }

bool frmMainWindow::imgSliderBlue_MouseDown(int x, int y) { return knobDown(*this, kPan, x, y); }
void frmMainWindow::imgSliderBlue_MouseDrag(int x, int y) { knobDrag(*this, kPan, x, y); }
void frmMainWindow::imgSliderBlue_MouseUp(int, int) { knobUp(*this, kPan); }

// Puts the knobs where the stored values say, within their travels.
void frmMainWindow::positionSliders() {
    place(*this, kBass, knobs::topForTone(Trainer::intBass));
    place(*this, kTreble, knobs::topForTone(Trainer::intTreble));
    place(*this, kVolume, knobs::topForVolume(Trainer::intVolume));
    place(*this, kPan, knobs::leftForPan(Trainer::intPan));
}

void frmMainWindow::setTreble(int treble) {
    setOnSoundTracks(*this, &platform::Track::SetSoundTreble, treble);
}

void frmMainWindow::setBass(int bass) {
    setOnSoundTracks(*this, &platform::Track::SetSoundBass, bass);
}

void frmMainWindow::setPan(int balance) {
    setOnSoundTracks(*this, &platform::Track::SetSoundBalance, balance);
}
