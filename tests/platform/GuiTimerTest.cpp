// Timers: off, single and repeating modes.

#include <gtest/gtest.h>

#include "platform/gui/Timer.h"
#include "tests/support/WidgetInput.h"

using platform::ActionHandler;
using platform::Timer;
using testsupport::RunEventsUntil;

namespace {

class GuiTimerTest : public ::testing::Test, testsupport::GuiTest {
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
    RunEventsUntil([] { return false; }, 60);
    EXPECT_EQ(fired, 0);
}

TEST_F(GuiTimerTest, ASingleTimerFiresOnceAndTurnsItselfOff) {
    timer.SetMode(Timer::kSingle);
    ASSERT_TRUE(RunEventsUntil([&] { return fired > 0; }, 5000));
    EXPECT_EQ(timer.Mode(), Timer::kOff);
    RunEventsUntil([] { return false; }, 50);
    EXPECT_EQ(fired, 1);
}

TEST_F(GuiTimerTest, ARepeatingTimerFiresUntilTurnedOff) {
    timer.SetMode(Timer::kMultiple);
    ASSERT_TRUE(RunEventsUntil([&] { return fired >= 3; }, 5000));
    EXPECT_EQ(timer.Mode(), Timer::kMultiple);
    timer.SetMode(Timer::kOff);
    int seen = fired;
    RunEventsUntil([] { return false; }, 50);
    EXPECT_EQ(fired, seen);
}

TEST_F(GuiTimerTest, TheActionMayStopItsOwnTimer) {
    timer.Action = [&] {
        ++fired;
        timer.SetMode(Timer::kOff);
    };
    timer.SetMode(Timer::kMultiple);
    ASSERT_TRUE(RunEventsUntil([&] { return fired > 0; }, 5000));
    RunEventsUntil([] { return false; }, 50);
    EXPECT_EQ(fired, 1);
}

}  // namespace
