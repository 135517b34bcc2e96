/*
 * Tests the popup slider. First come the pure mappings between knob top and tempo, semitone or
 * cent values (topFor, valueAt, percentAt). Then the PopupSlider fixture opens the window as a
 * value label does and closes any slider left open in TearDown. The window tests drive the knob
 * with synthetic mouse input. They check what the main window's labels, the player and the playing
 * playlist row take, and the timer that closes the slider.
 */
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <chrono>

#include "platform/text/Text.h"
#include "playlist/playlist.h"
#include "tests/playback/ControlsFixture.h"
#include "tests/support/QtEventLoop.h"
#include "tests/support/TimerExpiry.h"
#include "windows/SliderMapping.h"
#include "windows/frmSlider.h"

namespace {

using namespace std::chrono_literals;
using namespace slidermap;
using testsupport::ProcessEvents;
using testsupport::ProcessEventsUntil;

// Every 5 % tempo step from 20 % to 200 % and every semitone from -24 to 24 must map to a knob top
// and back to the same value.
TEST(SliderMapping, TempoAndSemitonesComeBackExactly) {
    for (int percent = 20; percent <= 200; percent += 5) {
        std::optional<int> top = topFor("speed", percent / 100.0, 0, 0);
        ASSERT_TRUE(top);
        EXPECT_EQ(valueAt("speed", *top, 0), percent) << "top " << *top;
    }
    for (int semis = -24; semis <= 24; ++semis) {
        std::optional<int> top = topFor("semi", 1.0, semis, 0);
        ASSERT_TRUE(top);
        EXPECT_EQ(valueAt("semi", *top, semis), semis) << "top " << *top;
    }
    // Cents come back at most one off, with the sign of the semitones.
    struct Range {
        int semis, from, to;
    };
    // The cent range follows the semitones: both signs at 0 semitones, 0..99 above, -99..0 below.
    for (Range r : {Range{0, -99, 99}, Range{3, 0, 99}, Range{-3, -99, 0}}) {
        for (int cents = r.from; cents <= r.to; ++cents) {
            int top = *topFor("cent", 1.0, r.semis, cents);
            EXPECT_NEAR(*valueAt("cent", top, r.semis), cents, 1) << r.semis << " " << cents;
        }
    }
}

TEST(SliderMapping, KnownPlacesAndValues) {
    struct Place {
        const char* type;
        double speed;
        int semis, cents, top;
    };
    for (const Place& c : {
             // The knob travels from top 2 (the largest value) to top 125 (the smallest): 200 % at
             // 2, 20 % at 125 and 100 % at 69.
             Place{"speed", 1.0, 0, 0, 69},
             Place{"speed", 0.2, 0, 0, 125},
             Place{"speed", 2.0, 0, 0, 2},
             Place{"semi", 1.0, 0, 0, 63},
             Place{"cent", 1.0, 0, 0, 64},
             Place{"cent", 1.0, 0, 99, 2},
             Place{"cent", 1.0, 2, 99, 2},
             Place{"cent", 1.0, -2, 0, 125},
             // Outside the travel the knob is held at its ends, for every type.
             Place{"speed", 0.1, 0, 0, 125},
             Place{"speed", 2.5, 0, 0, 2},
             Place{"semi", 1.0, 30, 0, 2},
             Place{"semi", 1.0, -30, 0, 125},
             Place{"cent", 1.0, 0, 150, 2},
             Place{"cent", 1.0, 0, -150, 125},
             Place{"cent", 1.0, 5, -20, 125},
             Place{"cent", 1.0, -5, 20, 125},
         }) {
        EXPECT_EQ(topFor(c.type, c.speed, c.semis, c.cents), c.top)
            << c.type << " " << c.speed << " " << c.semis << " " << c.cents;
    }
    // Types other than speed, semi and cent have no place.
    EXPECT_EQ(topFor("", 1.0, 0, 0), std::nullopt);
    EXPECT_EQ(topFor("volume", 1.0, 0, 0), std::nullopt);

    struct Value {
        const char* type;
        int top, semis, value;
    };
    // With negative semitones the cent scale is reversed: top 2 is -99 and the bottom is 0, so the
    // cents keep the sign of the semitones.
    for (const Value& c : {
             Value{"speed", 2, 0, 200},
             Value{"speed", 125, 0, 20},
             Value{"speed", 69, 0, 100},
             Value{"semi", 2, 0, 24},
             Value{"semi", 125, 0, -24},
             Value{"semi", 63, 0, 0},
             Value{"cent", 2, 0, 99},
             Value{"cent", 125, 0, -99},
             Value{"cent", 64, 0, 0},
             Value{"cent", 2, -1, -99},
             Value{"cent", 125, -1, 0},
             Value{"cent", 2, 1, 99},
             Value{"cent", 125, 1, 0},
         }) {
        EXPECT_EQ(valueAt(c.type, c.top, c.semis), c.value) << c.type << " " << c.top;
    }
    EXPECT_EQ(valueAt("", 60, 0), std::nullopt);
    // The value percentage: 100 at the top, 0 at the bottom, each of its
    // 101 values at some knob position; p = 0, 1, 2 give 20 %, 3 gives 25 %.
    std::set<int> percents;
    // The 124 knob positions from 2 to 125 give 101 distinct percentages, so some positions share
    // a percentage.
    for (int top = 2; top <= 125; ++top) percents.insert(percentAt(top));
    EXPECT_EQ(percents.size(), 101u);
    for (int top = 2; top <= 125; ++top) {
        int p = percentAt(top);
        if (p <= 2) {
            EXPECT_EQ(valueAt("speed", top, 0), 20);
        }
        if (p == 3) {
            EXPECT_EQ(valueAt("speed", top, 0), 25);
        }
        if (p == 50) {
            // 50 % is the middle of the tempo range: 20 + 180 / 2 = 110.
            EXPECT_EQ(valueAt("speed", top, 0), 110);
        }
        if (p == 1) {
            EXPECT_EQ(valueAt("cent", top, -4), -1);
        }
    }
}

class PopupSlider : public ControlsTest {
  protected:
    void SetUp() override {
        ControlsTest::SetUp();
        Trainer::intSpeed = 1.0;
        // -1 is what the tests read when no drag is under way; a press sets the grab point and a
        // release puts -1 back.
        Trainer::intOffset = -1;
    }
    void TearDown() override {
        // Processing events after the close lets the slider be deleted before the base fixture
        // tears the window down.
        if (frmSliderWindow* s = openPopupSliderIfAny()) s->Close();
        ProcessEvents();
        ControlsTest::TearDown();
    }
    // Opens the slider as the value labels do.
    frmSliderWindow* openFor(const std::string& type) {
        Trainer::strSliderType = type;
        frmSliderWindow* s = openPopupSlider(*window);
        // Placed 20 below and 448 to the right of the window's top left, which the next test reads
        // back as x 448, y 20 inside the content.
        s->SetTop(window->Top() + 20);
        s->SetLeft(window->Left() + 448);
        s->Timer1->SetPeriod(5000);
        s->setSlider();
        s->Show();
        return s;
    }
};

TEST_F(PopupSlider, IsAnOverlayOfTheMainWindowPlacedAtTheGivenPosition) {
    frmSliderWindow* s = openFor("speed");
    // The slider is a child of the main window's content, not a window of its own, so x and y are
    // relative to that content.
    EXPECT_EQ(s->parentWidget(), window->content());
    EXPECT_EQ(s->x(), 448);
    EXPECT_EQ(s->y(), 20);
    EXPECT_EQ(s->Left(), window->Left() + 448);
    EXPECT_EQ(s->width(), 25);
    // 25 × 164 is the size at which TempResources writes sliderbackground.
    EXPECT_EQ(s->height(), 164);
    EXPECT_EQ(s->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(s->isVisible());
    // 69 is the top for a tempo of 100 %.
    EXPECT_EQ(s->imgSlider->Top(), 69);
    EXPECT_EQ(openPopupSlider(*window), s);  // one at a time
}

TEST_F(PopupSlider, DraggingMovesTheKnobWithinItsTravel) {
    frmSliderWindow* s = openFor("semi");
    // 63 is the top for 0 semitones.
    ASSERT_EQ(s->imgSlider->Top(), 63);
    platform::Canvas& knob = *s->imgSlider;
    testsupport::Press(knob, {7, 10});
    // The press point's y inside the knob is kept as the grab offset.
    EXPECT_EQ(Trainer::intOffset, 10);
    testsupport::Drag(knob, {7, 10 - 30});
    // Moving 30 up from 63 gives 33; 500 up is held at the top, 2, and 1000 down at the bottom,
    // 125.
    EXPECT_EQ(knob.Top(), 33);
    testsupport::Drag(knob, {7, 10 - 500});
    EXPECT_EQ(knob.Top(), 2);
    testsupport::Drag(knob, {7, 10 + 1000});
    EXPECT_EQ(knob.Top(), 125);
    testsupport::Release(knob, {7, 10});
    EXPECT_EQ(Trainer::intOffset, -1);
    // Without a press nothing moves.
    testsupport::Drag(knob, {7, 10 - 50});
    EXPECT_EQ(knob.Top(), 125);
}

// The knob's value goes through the main window's setters: the labels show
// it, and with a song the player plays it and the playing playlist row keeps
// it. The cents keep the sign of the semitones shown.
TEST_F(PopupSlider, DraggingSetsTheValueThroughTheMainWindow) {
    struct Case {
        const char* type;
        int semitones;  // shown when the slider opens
        int dy;         // how far the knob is dragged
        const char* tempo;
        const char* semis;
        const char* cents;
        double speed;  // the tempo ratio after the drag
        int pitch;     // cents
    };
    // A +30 tempo drag moves the knob from 69 to 99, shown as 55 %. With 3 semitones, +99 cents
    // give a pitch of 3 × 100 + 99 = 399.
    const Case cases[] = {
        {"speed", 0, -500, "200%", "0", "0", 2.0, 0},
        {"speed", 0, +500, "20%", "0", "0", 0.2, 0},
        {"speed", 0, +30, "55%", "0", "0", 0.55, 0},
        {"semi", 0, -500, "100%", "+24", "0", 1.0, 2400},
        {"semi", 0, +500, "100%", "-24", "0", 1.0, -2400},
        {"cent", 0, +500, "100%", "0", "-99", 1.0, -99},
        {"cent", 0, -500, "100%", "0", "+99", 1.0, 99},
        {"cent", 3, -500, "100%", "+3", "+99", 1.0, 399},
        {"cent", -3, -500, "100%", "-3", "-99", 1.0, -399},
    };
    for (bool withSong : {false, true}) {
        if (withSong) {
            loadSong();
            // One row, highlighted as playing with intPlaylist set to 1, from which the new pitch
            // and speed are read back.
            playlist::SetRows({playlist::Row{"tone", "", "", "128", "0", "0", "0", "0", "1", "-1",
                                             "-1", "2", "0", "0"}});
            playlist::highlightPlaying(0);
            Trainer::intPlaylist = 1;
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.semitones) + " " +
                         std::to_string(c.dy) + (withSong ? " with a song" : " without a song"));
            // Each case starts from reset values and the semitones it names.
            window->resetAll();
            window->setSemi(c.semitones);
            frmSliderWindow* s = openFor(c.type);
            testsupport::Press(*s->imgSlider, {7, 10});
            testsupport::Drag(*s->imgSlider, {7, 10 + c.dy});
            testsupport::Release(*s->imgSlider, {7, 10 + c.dy});
            EXPECT_EQ(window->labTempo->Text(), c.tempo);
            EXPECT_EQ(window->labSemi->Text(), c.semis);
            EXPECT_EQ(window->labCents->Text(), c.cents);
            EXPECT_DOUBLE_EQ(Trainer::intSpeed, c.speed);
            EXPECT_EQ(Trainer::intPitch, c.pitch);
            // The player's rate follows the speed whether or not a song is loaded.
            EXPECT_DOUBLE_EQ(window->MoviePlayer1->player().Rate(), c.speed);
            if (withSong) {
                EXPECT_EQ(movie->PitchMBS(), c.pitch);
                playlist::Row row = playlist::Rows().at(0);
                EXPECT_EQ(row[playlist::Column::Pitch], platform::Str(c.pitch));
                EXPECT_DOUBLE_EQ(platform::Val(row[playlist::Column::Speed]), c.speed);
            }
        }
    }
}

// A drag that leaves the knob where it stands applies nothing: a tempo off
// the slider's 5 % steps is kept.
TEST_F(PopupSlider, ADragThatDoesNotMoveTheKnobKeepsTheValue) {
    // 103 % lies between the slider's 5 % steps.
    window->setSpeed(103);
    frmSliderWindow* s = openFor("speed");
    testsupport::Press(*s->imgSlider, {7, 10});
    testsupport::Drag(*s->imgSlider, {7, 10});
    // A move along x alone leaves the knob's top unchanged, so no value is applied.
    testsupport::Drag(*s->imgSlider, {12, 10});  // sideways only
    testsupport::Release(*s->imgSlider, {7, 10});
    EXPECT_DOUBLE_EQ(Trainer::intSpeed, 1.03);
    EXPECT_EQ(window->labTempo->Text(), "103%");
}

TEST_F(PopupSlider, ClosingMidDragLetsTheKnobGo) {
    // The QPointer turns null once the window is deleted, which the test checks after the close.
    QPointer<frmSliderWindow> s = openFor("cent");
    testsupport::Press(*s->imgSlider, {7, 10});
    ASSERT_EQ(Trainer::intOffset, 10);
    s->Close();
    ProcessEvents();
    EXPECT_TRUE(s.isNull());
    EXPECT_EQ(Trainer::intOffset, -1);
    EXPECT_EQ(Trainer::strSliderType, "cent");  // a close from outside keeps the type
    EXPECT_EQ(openPopupSliderIfAny(), nullptr);
}

TEST_F(PopupSlider, ClosesItselfAfterItsTimeouts) {
    struct Case {
        const char* name;
        std::function<void(frmSliderWindow&)> act;
        int mode, period;  // Timer1 after act
    };
    for (const Case& c : {
             // Timer state after each step: a 5 s single after opening, off while the mouse is
             // inside (with the 1000 period already set), a 1 s single after leaving, and a 10 ms
             // single after the main window loses activation.
             Case{"opened", [](frmSliderWindow&) {}, platform::Timer::kSingle, 5000},
             Case{"mouse inside", [](frmSliderWindow& s) { testsupport::Enter(s); },
                  platform::Timer::kOff, 1000},
             Case{"mouse left",
                  [](frmSliderWindow& s) {
                      testsupport::Enter(s);
                      testsupport::Leave(s);
                  },
                  platform::Timer::kSingle, 1000},
             Case{"main window deactivated",
                  [this](frmSliderWindow&) {
                      QEvent e(QEvent::WindowDeactivate);
                      QCoreApplication::sendEvent(window.get(), &e);
                  },
                  platform::Timer::kSingle, 10},
         }) {
        SCOPED_TRACE(c.name);
        QPointer<frmSliderWindow> s = openFor("speed");
        c.act(*s);
        EXPECT_EQ(s->Timer1->Mode(), c.mode);
        EXPECT_EQ(s->Timer1->Period(), c.period);
        // A stopped timer never closes the slider, so the test closes it.
        if (c.mode == platform::Timer::kOff) {
            s->Close();
        } else {
            // The period checked, it runs out now.
            ASSERT_TRUE(testsupport::ExpireNow(*s->Timer1));
            // Allows up to 60 s of event processing for the deferred deletion.
            ASSERT_TRUE(ProcessEventsUntil([&] { return s.isNull(); }, 60s));
            EXPECT_EQ(Trainer::strSliderType, "");  // closed by itself
        }
        ProcessEvents();
    }
}

TEST_F(PopupSlider, OpeningAgainReArmsTheClose) {
    frmSliderWindow* s = openFor("speed");
    testsupport::Enter(*s);  // the timer stops
    ASSERT_EQ(s->Timer1->Mode(), platform::Timer::kOff);
    // The second openFor returns the same window and re-arms the 5 s single close.
    EXPECT_EQ(openFor("speed"), s);
    EXPECT_EQ(s->Timer1->Mode(), platform::Timer::kSingle);
    EXPECT_EQ(s->Timer1->Period(), 5000);
}

}  // namespace
