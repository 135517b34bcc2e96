#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <chrono>

#include "tests/mainwindow/MainWindowFixture.h"
#include "tests/support/QtEventLoop.h"
#include "windows/SliderMapping.h"
#include "windows/frmSlider.h"

namespace {

using namespace std::chrono_literals;
using namespace slidermap;
using testsupport::ProcessEvents;
using testsupport::ProcessEventsUntil;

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
    EXPECT_EQ(topFor("", 1.0, 0, 0), std::nullopt);
    EXPECT_EQ(topFor("volume", 1.0, 0, 0), std::nullopt);

    struct Value {
        const char* type;
        int top, semis, value;
    };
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
            EXPECT_EQ(valueAt("speed", top, 0), 110);
        }
        if (p == 1) {
            EXPECT_EQ(valueAt("cent", top, -4), -1);
        }
    }
}

class PopupSlider : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Trainer::intSpeed = 1.0;
        Trainer::intOffset = -1;
        // The main window's activation closes a popup slider: let the first
        // one come before a slider opens.
        ProcessEvents();
    }
    void TearDown() override {
        if (frmSliderWindow* s = openPopupSliderIfAny()) s->Close();
        ProcessEvents();
        MainWindowTest::TearDown();
    }
    // Opens the slider as the value labels do.
    frmSliderWindow* openFor(const std::string& type) {
        Trainer::strSliderType = type;
        frmSliderWindow* s = openPopupSlider(*window);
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
    EXPECT_EQ(s->parentWidget(), window->content());
    EXPECT_EQ(s->x(), 448);
    EXPECT_EQ(s->y(), 20);
    EXPECT_EQ(s->Left(), window->Left() + 448);
    EXPECT_EQ(s->width(), 25);
    EXPECT_EQ(s->height(), 164);
    EXPECT_EQ(s->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(s->imgSlider->Top(), 69);
    EXPECT_EQ(openPopupSlider(*window), s);  // one at a time
}

TEST_F(PopupSlider, DraggingMovesTheKnobWithinItsTravel) {
    frmSliderWindow* s = openFor("semi");
    ASSERT_EQ(s->imgSlider->Top(), 63);
    platform::Canvas& knob = *s->imgSlider;
    testsupport::Press(knob, {7, 10});
    EXPECT_EQ(Trainer::intOffset, 10);
    testsupport::Drag(knob, {7, 10 - 30});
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

TEST_F(PopupSlider, ClosingMidDragLetsTheKnobGo) {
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
        if (c.mode == platform::Timer::kOff) {
            s->Close();
        } else {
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
    EXPECT_EQ(openFor("speed"), s);
    EXPECT_EQ(s->Timer1->Mode(), platform::Timer::kSingle);
    EXPECT_EQ(s->Timer1->Period(), 5000);
}

}  // namespace
