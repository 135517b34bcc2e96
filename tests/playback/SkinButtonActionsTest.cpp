// The skin buttons with a song: the left button presses, the release acts
// wherever the pointer is let go, and a song that went while the button was
// held leaves the release without action.

#include "engine/PlayerConstants.h"
#include "tests/playback/ControlsFixture.h"
#include "tests/support/WidgetInput.h"

namespace {

using testsupport::Press;
using testsupport::Release;
namespace Button = SkinButtonIndex;

// Adds helpers to reach a skin button's canvas and to check which of its pictures the button
// shows.
class SkinButtonActionsTest : public ControlsTest {
  protected:
    platform::Canvas& button(int i) { return *window->imgButton(i); }
    // A button shows a holder's picture when their backdrops are the same object.
    bool shows(int i, platform::Canvas* holder) {
        return button(i).Backdrop() == holder->Backdrop();
    }
};

TEST_F(SkinButtonActionsTest, AReleaseOutsideTheButtonStillActs) {
    loadSong();
    Press(button(Button::Repeat), {5, 5});
    EXPECT_TRUE(shows(Button::Repeat, window->imgButtonDown(Button::Repeat)));
    // The point (200, -40) lies outside the button, yet the release still toggles Repeat on.
    Release(button(Button::Repeat), {200, -40});
    EXPECT_EQ(Trainer::intButton[Button::Repeat], 1);
    EXPECT_TRUE(shows(Button::Repeat, window->imgButtonHigh(Button::Repeat)));
    // A second press and release inside the button toggles Repeat back from 1 to 0.
    Press(button(Button::Repeat), {5, 5});
    Release(button(Button::Repeat), {5, 5});
    EXPECT_EQ(Trainer::intButton[Button::Repeat], 0);
}

TEST_F(SkinButtonActionsTest, ASongGoneWhileTheButtonWasHeldLeavesTheReleaseWithoutAction) {
    loadSong();
    // The mark in is kept so that a MarkIn release can be shown to have left it.
    const double markIn = Trainer::intSelStart;
    for (int i : {int(Button::Play), int(Button::Repeat), int(Button::MarkIn)}) {
        int before = Trainer::intButton[i];
        Press(button(i), {5, 5});
        // The song goes between press and release, so the release finds no song.
        unloadSong();
        Release(button(i), {5, 5});
        EXPECT_EQ(Trainer::intButton[i], before) << i;
        // A button left at 1 shows its highlighted picture, and one left at 0 its normal one.
        EXPECT_TRUE(shows(i, before ? window->imgButtonHigh(i) : window->imgButtonNorm(i))) << i;
        // Each button in the loop starts with a song loaded.
        loadSong();
    }
    EXPECT_EQ(Trainer::intPlaying, 0);
    EXPECT_EQ(Trainer::intSelStart, markIn);
}

TEST_F(SkinButtonActionsTest, TheRightButtonPressesNoSkinButton) {
    loadSong();
    Press(button(Button::Play), {5, 5}, /*secondaryButton=*/true);
    // A secondary-button press leaves no press held, so its release toggles nothing.
    EXPECT_FALSE(button(Button::Play).mouse().pressHeld());
    Release(button(Button::Play), {5, 5}, true);
    EXPECT_EQ(Trainer::intButton[Button::Play], 0);
    EXPECT_EQ(Trainer::intPlaying, 0);
}

}  // namespace
