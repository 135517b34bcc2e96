// The press contract of canvases and labels: drag and release reach the
// control only after its MouseDown took the press.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Canvas.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/StaticText.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/WidgetInput.h"

using namespace platform;
using testsupport::Drag;
using testsupport::Hover;
using testsupport::Press;
using testsupport::Release;

namespace {

// Binds all six mouse events of a control to handlers that log them.
struct EventLog {
    // Handler calls in the order they arrive, each as "down x,y", "drag x,y", "up x,y", "move",
    // "enter" or "exit"; the tests compare the whole vector with an expected one.
    std::vector<std::string> events;
    // The answer the MouseDown handler gives: false refuses the press, and the press contract then
    // expects neither the drag nor the release to reach the control.
    bool takePress = true;
    // IsContextualClick() as read inside the MouseDown handler; each press overwrites it, so it
    // always holds the answer for the latest press.
    bool contextualSeen = false;

    // ASSERT_TRUE here only returns from attach, not from the test, so a failed Bind leaves the
    // later events unbound and the test goes on to fail on the log.
    void attach(Control& c) {
        // MouseDown takes a PressHandler because its Boolean answer decides whether the press is
        // taken; the other pointer events take PointHandler and answer nothing.
        ASSERT_TRUE(c.Bind("MouseDown", PressHandler([this](int x, int y) {
                               events.push_back("down " + std::to_string(x) + "," +
                                                std::to_string(y));
                               contextualSeen = IsContextualClick();
                               return takePress;
                           })));
        ASSERT_TRUE(c.Bind("MouseDrag", PointHandler([this](int x, int y) {
                               events.push_back("drag " + std::to_string(x) + "," +
                                                std::to_string(y));
                           })));
        ASSERT_TRUE(c.Bind("MouseUp", PointHandler([this](int x, int y) {
                               events.push_back("up " + std::to_string(x) + "," +
                                                std::to_string(y));
                           })));
        // Moves are logged without coordinates, so the tests need not know where a hover lands
        // inside the control.
        ASSERT_TRUE(
            c.Bind("MouseMove", PointHandler([this](int, int) { events.push_back("move"); })));
        ASSERT_TRUE(c.Bind("MouseEnter", ActionHandler([this] { events.push_back("enter"); })));
        ASSERT_TRUE(c.Bind("MouseExit", ActionHandler([this] { events.push_back("exit"); })));
    }
};

// One row of the parameterized press test: which control to build, what its MouseDown answers, and
// the log that must result.
struct PressCase {
    const char* kind;
    bool takePress;
    std::vector<std::string> expected;
};

class PressContract : public ::testing::TestWithParam<PressCase>, testsupport::WithQtApp {};

// Any kind other than "Canvas" builds a StaticText; the log is attached before the control is
// returned, so no event can reach an unbound control.
std::unique_ptr<QWidget> makeControl(const std::string& kind, EventLog& log) {
    if (kind == "Canvas") {
        auto c = std::make_unique<Canvas>(nullptr, "c");
        log.attach(*c);
        return c;
    }
    auto t = std::make_unique<StaticText>(nullptr, "t");
    log.attach(*t);
    return t;
}

// Traced for a taken press: "down 3,4", then "drag 10,12", then "up 60,70" although (60,70) lies
// outside the 50×50 control, then "move" from the hover. For a refused press only "down 3,4" and
// "move" remain, so a refusal does not block later hovering.
TEST_P(PressContract, DragAndReleaseFollowOnlyATakenPress) {
    const PressCase& pc = GetParam();
    // The log is declared before the widget, so the widget, whose handlers capture the log, is
    // destroyed first.
    EventLog log;
    log.takePress = pc.takePress;
    auto w = makeControl(pc.kind, log);
    // The size is set so that the release point (60,70) falls outside the control.
    w->resize(50, 50);
    Press(*w, {3, 4});
    Drag(*w, {10, 12});
    Release(*w, {60, 70});  // released outside the control
    Hover(*w, {5, 5});
    EXPECT_EQ(log.events, pc.expected);
}

// Four cases: each control kind once taking and once refusing the press.
INSTANTIATE_TEST_SUITE_P(
    CanvasAndLabel, PressContract,
    ::testing::Values(PressCase{"Canvas", true, {"down 3,4", "drag 10,12", "up 60,70", "move"}},
                      PressCase{"Canvas", false, {"down 3,4", "move"}},
                      PressCase{"StaticText", true, {"down 3,4", "drag 10,12", "up 60,70", "move"}},
                      PressCase{"StaticText", false, {"down 3,4", "move"}}),
    [](const auto& info) {
        // Builds test names such as "CanvasTakes" or "StaticTextRefuses"; each must be unique
        // within the suite.
        return std::string(info.param.kind) + (info.param.takePress ? "Takes" : "Refuses");
    });

class MouseEventsTest : public ::testing::Test, testsupport::WithQtApp {};

// Every control takes the mouse through the same route: enter, a press, a
// double click as a second press, and exit reach the control's handlers.
TEST_F(MouseEventsTest, EveryControlTakesTheMouseThroughOneRoute) {
    // One log reused for every control and cleared at the start of each pass.
    std::vector<std::string> log;
    // Binds only MouseDown, MouseEnter and MouseExit, so releases leave no trace; an ASSERT_TRUE
    // failing in this lambda only leaves the lambda.
    auto bindTo = [&](Control& c) {
        ASSERT_TRUE(c.Bind("MouseDown", PressHandler([&](int, int) {
                               log.push_back("down");
                               return true;
                           })));
        ASSERT_TRUE(c.Bind("MouseEnter", ActionHandler([&] { log.push_back("enter"); })));
        ASSERT_TRUE(c.Bind("MouseExit", ActionHandler([&] { log.push_back("exit"); })));
    };
    Canvas canvas(nullptr, "c");
    StaticText label(nullptr, "t");
    ListBox list(nullptr, "l", 1);
    // Each object appears twice because the loop needs it both as a QWidget, to send input, and as
    // a Control, to bind and name it.
    std::pair<QWidget*, Control*> controls[] = {
        {&canvas, &canvas}, {&label, &label}, {&list, &list}};
    for (auto [widget, control] : controls) {
        log.clear();
        bindTo(*control);
        widget->resize(50, 50);
        // A ListBox receives presses on its viewport, so presses and releases go there, while
        // enter and leave go to the widget itself.
        QWidget* target = widget == &list ? list.viewport() : widget;
        testsupport::Enter(*widget);
        Press(*target, {3, 4});
        Release(*target, {3, 4});
        // The double click counts as a second press, giving the second "down" of the four expected
        // entries.
        testsupport::DoubleClick(*target, {3, 4});
        Release(*target, {3, 4});
        testsupport::Leave(*widget);
        // Streaming the control's name marks which of the three controls failed.
        EXPECT_EQ(log, (std::vector<std::string>{"enter", "down", "down", "exit"}))
            << control->Name();
    }
}

// The secondary press sets contextualSeen to true; once released, IsContextualClick() is false
// again, and a primary press then overwrites contextualSeen with false.
TEST_F(MouseEventsTest, ContextualClickIsKnownOnlyDuringTheSecondaryButtonsPress) {
    EventLog log;
    Canvas c(nullptr, "c");
    log.attach(c);
    Press(c, {1, 1}, /*secondaryButton=*/true);
    EXPECT_TRUE(log.contextualSeen);
    Release(c, {1, 1}, true);
    EXPECT_FALSE(IsContextualClick());
    Press(c, {1, 1});
    EXPECT_FALSE(log.contextualSeen);
}

TEST_F(MouseEventsTest, EnterAndExitReachTheControl) {
    EventLog log;
    StaticText t(nullptr, "t");
    log.attach(t);
    testsupport::Enter(t);
    testsupport::Leave(t);
    EXPECT_EQ(log.events, (std::vector<std::string>{"enter", "exit"}));
}

// A bind fails when the handler's signature does not fit the event or the control lacks the event,
// and a failed bind leaves nothing behind, so BoundEvents lists only MouseUp.
TEST_F(MouseEventsTest, EventsBindOnlyByTheirNameAndSignature) {
    Canvas c(nullptr, "c");
    EXPECT_FALSE(c.Bind("MouseDown", PointHandler([](int, int) {})));  // must answer a Boolean
    EXPECT_FALSE(c.Bind("Action", ActionHandler([] {})));              // a canvas has none
    EXPECT_TRUE(c.Bind("MouseUp", PointHandler([](int, int) {})));
    EXPECT_EQ(c.BoundEvents(), std::vector<std::string>{"MouseUp"});
}

// With no MouseDown bound the press counts as refused, so the bound MouseUp never runs and ups
// stays 0.
TEST_F(MouseEventsTest, AnUnboundMouseDownRefusesThePress) {
    Canvas c(nullptr, "c");
    int ups = 0;
    // The result of Bind is not checked here; only its effect on the release matters.
    c.Bind("MouseUp", PointHandler([&](int, int) { ++ups; }));
    Press(c, {1, 1});
    Release(c, {1, 1});
    EXPECT_EQ(ups, 0);
}

}  // namespace
