// Timers: off, single and repeating modes.

#include <gtest/gtest.h>

#include "platform/gui/Timer.h"
#include "tests/support/QtEventLoop.h"
#include "tests/support/QtTestApp.h"

using platform::ActionHandler;
using platform::Timer;
using testsupport::ProcessEventsUntil;
using namespace std::chrono_literals;

namespace {

// Each test starts from a timer whose Action counts into fired, with a period of 5 and the mode
// still kOff.
class GuiTimerTest : public ::testing::Test, testsupport::WithQtApp {
  protected:
    GuiTimerTest() : timer(nullptr, "Timer1") {
        timer.Bind("Action", ActionHandler([this] { ++fired; }));
        timer.SetPeriod(5);
    }
    Timer timer;
    int fired = 0;
};

TEST_F(GuiTimerTest, AnOffTimerNeverFires) {
    EXPECT_EQ(timer.Mode(), Timer::kOff);
    // The predicate never holds, so this just pumps events for the whole 60ms.
    ProcessEventsUntil([] { return false; }, 60ms);
    EXPECT_EQ(fired, 0);
}

TEST_F(GuiTimerTest, ASingleTimerFiresOnceAndTurnsItselfOff) {
    timer.SetMode(Timer::kSingle);
    // 5000ms only bounds the wait; the predicate ends it at the first fire.
    ASSERT_TRUE(ProcessEventsUntil([&] { return fired > 0; }, 5000ms));
    // A single timer reads kOff again after its one fire.
    EXPECT_EQ(timer.Mode(), Timer::kOff);
    ProcessEventsUntil([] { return false; }, 50ms);
    EXPECT_EQ(fired, 1);
}

TEST_F(GuiTimerTest, ARepeatingTimerFiresUntilTurnedOff) {
    timer.SetMode(Timer::kMultiple);
    ASSERT_TRUE(ProcessEventsUntil([&] { return fired >= 3; }, 5000ms));
    EXPECT_EQ(timer.Mode(), Timer::kMultiple);
    timer.SetMode(Timer::kOff);
    // Counted after turning the timer off; any later fire during the 50ms pump would raise fired
    // above it.
    int seen = fired;
    ProcessEventsUntil([] { return false; }, 50ms);
    EXPECT_EQ(fired, seen);
}

TEST_F(GuiTimerTest, TheActionMayStopItsOwnTimer) {
    // Action is assigned directly here; with a repeating mode, fired stays 1 only if SetMode(kOff)
    // called from inside the action stops further fires.
    timer.Action = [&] {
        ++fired;
        timer.SetMode(Timer::kOff);
    };
    timer.SetMode(Timer::kMultiple);
    ASSERT_TRUE(ProcessEventsUntil([&] { return fired > 0; }, 5000ms));
    ProcessEventsUntil([] { return false; }, 50ms);
    EXPECT_EQ(fired, 1);
}

}  // namespace
