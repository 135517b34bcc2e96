// The four knobs on the main window: dragged by the left button along their
// slots, the volume heard while dragging, tone and pan applied to the song's
// sound track where they are released, detents, and clicks that do not move
// a knob changing nothing.

#include "platform/gui/Canvas.h"
#include "tests/playback/ControlsFixture.h"
#include "tests/support/WidgetInput.h"

namespace {

using testsupport::Drag;
using testsupport::Press;
using testsupport::Release;

struct KnobCase {
    const char* name;
    platform::Canvas* frmMainWindow::*knob;
    std::int32_t* value;
    bool horizontal;
};

const KnobCase kKnobs[] = {
    {.name = "volume",
     .knob = &frmMainWindow::imgSliderRed,
     .value = &Trainer::intVolume,
     .horizontal = false},
    {.name = "treble",
     .knob = &frmMainWindow::imgSliderTreble,
     .value = &Trainer::intTreble,
     .horizontal = false},
    {.name = "bass",
     .knob = &frmMainWindow::imgSliderTreble1,
     .value = &Trainer::intBass,
     .horizontal = false},
    {.name = "pan",
     .knob = &frmMainWindow::imgSliderBlue,
     .value = &Trainer::intPan,
     .horizontal = true},
};

class KnobsTest : public ControlsTest {
  protected:
    platform::Canvas& knob(const KnobCase& k) { return *(window.get()->*k.knob); }
    int position(const KnobCase& k) { return k.horizontal ? knob(k).Left() : knob(k).Top(); }
    // Takes the knob at a point of its own and drags it by delta pixels.
    void dragBy(const KnobCase& k, int delta, bool release = true) {
        QPoint grab(5, 5);
        Press(knob(k), grab);
        Drag(knob(k), k.horizontal ? grab + QPoint(delta, 0) : grab + QPoint(0, delta));
        if (release) Release(knob(k), grab);
    }
};

TEST_F(KnobsTest, AClickWithoutMovementKeepsTheStoredValue) {
    // Each value is placed where reading it back would give another.
    const std::int32_t stored[] = {253, 249, 249, 127};
    for (int i = 0; i < 4; ++i) *kKnobs[i].value = stored[i];
    window->positionSliders();
    for (int i = 0; i < 4; ++i) {
        const KnobCase& k = kKnobs[i];
        int before = position(k);
        dragBy(k, 0);  // press, a drag event without movement, release
        EXPECT_EQ(*k.value, stored[i]) << k.name;
        EXPECT_EQ(position(k), before) << k.name;
        EXPECT_EQ(Trainer::intOffset, -1) << k.name;
    }
}

TEST_F(KnobsTest, OutOfRangeStoredValuesPutTheKnobsAtTheEndsOfTheirSlots) {
    Trainer::intVolume = -7;
    Trainer::intTreble = 1000;
    Trainer::intBass = -1000;
    Trainer::intPan = 1000;
    window->positionSliders();
    EXPECT_EQ(window->imgSliderRed->Top(), 259);
    EXPECT_EQ(window->imgSliderTreble->Top(), 43);
    EXPECT_EQ(window->imgSliderTreble1->Top(), 189);
    EXPECT_EQ(window->imgSliderBlue->Left(), 552);
    // Still within the window, where they can be grabbed.
    EXPECT_LE(window->imgSliderBlue->Left() + window->imgSliderBlue->Width(), 744);
    dragBy(kKnobs[3], -33);
    EXPECT_EQ(Trainer::intPan, 0);  // 519 is the centre
}

TEST_F(KnobsTest, TheVolumeIsHeardWhileDraggingAndStopsAtTheEnds) {
    loadSong();
    Trainer::intVolume = 128;
    window->positionSliders();
    ASSERT_EQ(window->imgSliderRed->Top(), 151);
    dragBy(kKnobs[0], 100, /*release=*/false);
    EXPECT_EQ(window->imgSliderRed->Top(), 251);
    EXPECT_EQ(Trainer::intVolume, 7);
    EXPECT_EQ(window->MoviePlayer1->player().Volume(), 7);
    Drag(*window->imgSliderRed, {5, 5 + 50});  // past the bottom
    EXPECT_EQ(window->imgSliderRed->Top(), 259);
    EXPECT_EQ(window->MoviePlayer1->player().Volume(), 0);
    Release(*window->imgSliderRed, {5, 5});
    dragBy(kKnobs[0], -400);
    EXPECT_EQ(window->imgSliderRed->Top(), 43);
    EXPECT_EQ(window->MoviePlayer1->player().Volume(), 256);
}

TEST_F(KnobsTest, ToneAndPanSettleInTheirDetents) {
    struct Case {
        const KnobCase& knob;
        int from;
        int delta;
        int restsAt;
        std::int32_t value;
    };
    const Case cases[] = {
        {kKnobs[1], 100, 12, 115, 0},                                    // released at 112
        {kKnobs[1], 100, 10, 110, 20},   {kKnobs[2], 130, -11, 115, 0},  // released at 119
        {kKnobs[2], 130, -10, 120, -16}, {kKnobs[3], 500, 20, 519, 0},   // released at 520
        {kKnobs[3], 500, 52, 552, 127},
    };
    for (const Case& c : cases) {
        platform::Canvas& k = knob(c.knob);
        c.knob.horizontal ? k.SetLeft(c.from) : k.SetTop(c.from);
        dragBy(c.knob, c.delta);
        EXPECT_EQ(position(c.knob), c.restsAt) << c.knob.name << " by " << c.delta;
        EXPECT_EQ(*c.knob.value, c.value) << c.knob.name << " by " << c.delta;
    }
}

TEST_F(KnobsTest, ToneAndPanReachTheSongsSoundTrack) {
    loadSong();
    dragBy(kKnobs[1], -100);  // treble to the top
    dragBy(kKnobs[2], 100);   // bass to the bottom
    window->imgSliderBlue->SetLeft(519);
    dragBy(kKnobs[3], -32);  // pan full left
    std::shared_ptr<platform::Track> track = movie->SoundTrack();
    EXPECT_EQ(track->SoundTreble(), 255);
    EXPECT_EQ(track->SoundBass(), -255);
    EXPECT_EQ(track->SoundBalance(), -128);
}

TEST_F(KnobsTest, WithoutASongTheValuesAreStillKept) {
    window->imgSliderTreble->SetTop(115);
    dragBy(kKnobs[1], -15);
    EXPECT_EQ(window->imgSliderTreble->Top(), 100);
    EXPECT_EQ(Trainer::intTreble, 51);
}

TEST_F(KnobsTest, TheRightButtonDoesNotTakeAKnob) {
    for (const KnobCase& k : kKnobs) {
        Trainer::intOffset = -1;
        int before = position(k);
        Press(knob(k), {5, 5}, /*secondaryButton=*/true);
        EXPECT_FALSE(knob(k).mouse().pressHeld()) << k.name;
        Drag(knob(k), {25, 25});
        Release(knob(k), {25, 25}, true);
        EXPECT_EQ(position(k), before) << k.name;
        EXPECT_EQ(Trainer::intOffset, -1) << k.name;
    }
}

}  // namespace
