// Where a window opens: moved inside the screen's available area.

#include <gtest/gtest.h>

#include "platform/gui/ScreenPlacement.h"

namespace {

// Each row expects the smallest move that fits. For example, a 388 x 430 frame at (1000, 700) ends
// at 1388 across and 1130 down, which is 108 and 330 past the area's 1280 and 800 edges, so it is
// expected at (892, 370).
TEST(ScreenPlacement, AFrameMovesInsideTheAvailableAreaByAsLittleAsItTakes) {
    // A 1280 x 800 screen whose top 27 pixels are a panel.
    const QRect screen(0, 27, 1280, 773);
    // One row per situation: a frame, the available area and the frame expected back.
    struct Case {
        // Printed with a failing row, so that the failure names its situation.
        const char* what;
        // The QRect fields are x, y, width and height. An empty available rect stands for an
        // unknown area.
        QRect frame, available, fitted;
    } cases[] = {
        {"inside: stays", {100, 100, 388, 430}, screen, {100, 100, 388, 430}},
        {"above the top (under the panel): down to it, across unchanged",
         {306, -5, 388, 430},
         screen,
         {306, 27, 388, 430}},
        {"past the right and the bottom: back by what sticks out",
         {1000, 700, 388, 430},
         screen,
         {892, 370, 388, 430}},
        {"past the left", {-50, 300, 230, 230}, screen, {0, 300, 230, 230}},
        {"taller than the area: its top edge (the title bar) at the top",
         {10, 100, 424, 900},
         screen,
         {10, 27, 424, 900}},
        {"wider and taller: its top left corner at the area's",
         {-300, -300, 1400, 900},
         screen,
         {0, 27, 1400, 900}},
        {"a second screen on the left of the first",
         {-100, 500, 388, 430},
         {-1024, 0, 1024, 768},
         {-388, 338, 388, 430}},
        {"no area known: left where it is", {-5, -5, 10, 10}, QRect(), {-5, -5, 10, 10}},
    };
    // EXPECT_EQ goes on after a mismatch, so one run reports every failing row.
    for (const Case& c : cases)
        EXPECT_EQ(platform::FitInside(c.frame, c.available), c.fitted) << c.what;
}

}  // namespace
