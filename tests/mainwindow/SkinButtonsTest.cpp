// The skin buttons' faces: pressed, lit and normal; the buttons that react
// without a song; the playlist panel's width.

#include <set>

#include "mainwindow/SkinPictures.h"
#include "platform/gui/Application.h"
#include "platform/gui/Menu.h"
#include "tests/mainwindow/MainWindowFixture.h"

using testsupport::Press;
using testsupport::Release;

namespace {

// Presses each of the 26 skin buttons at (5, 5) with no song loaded. Only the indexes in the set
// may keep the press held and switch to their pressed face. Every other button must refuse the
// press and keep its normal face.
TEST_F(MainWindowTest, WithoutASongOnlyMenuLoadAndThreePlaylistButtonsTakeAPress) {
    // These are the indexes expected to hold a press. count() > 0 turns membership into the
    // expected bool: index 15 gives true, index 16 gives false.
    const std::set<int> reacting = {14, 15, 17, 18, 19};
    for (int i = 0; i < 26; ++i) {
        SCOPED_TRACE(i);
        platform::Canvas& button = *window->imgButton(i);
        Press(button, {5, 5});
        bool taken = reacting.count(i) > 0;
        EXPECT_EQ(button.mouse().pressHeld(), taken);
        // Faces are compared by backdrop picture pointer. A held press must show the picture of
        // imgButtonDown(i), and a refused one the picture of imgButtonNorm(i).
        EXPECT_EQ(button.Backdrop(),
                  (taken ? window->imgButtonDown(i) : window->imgButtonNorm(i))->Backdrop());
        if (taken) continue;  // their actions are tried with the actions
        Release(button, {5, 5});
        // A refused press gets no release: no state flips, the face stays normal.
        EXPECT_EQ(Trainer::intButton[i], 0);
    }
}

// Both selection-time labels must hold the press, yet a full click must leave their text at the
// starting "--:--:--".
TEST_F(MainWindowTest, TheMarkTimeLabelsTakeAClickAndChangeNothing) {
    for (platform::StaticText* label : {window->labSelStart, window->labSelEnd}) {
        Press(*label, {3, 3});
        EXPECT_TRUE(label->mouse().pressHeld()) << label->Name();
        Release(*label, {3, 3});
        EXPECT_EQ(label->Text(), "--:--:--");
    }
}

// Lights index 2 and then index 0. Afterwards only index 0 among 0..3 may have state 1 and its lit
// face. Index 2 must be back to state 0 with its normal face, so lighting one transport button
// clears the one lit before it.
TEST_F(MainWindowTest, TheTransportButtonsAreOneLitButtonAtATime) {
    window->highlightControl(2);
    window->highlightControl(0);
    for (int i = 0; i <= 3; ++i) {
        EXPECT_EQ(Trainer::intButton[i], i == 0 ? 1 : 0) << i;
        auto expected = i == 0 ? window->imgButtonHigh(i) : window->imgButtonNorm(i);
        EXPECT_EQ(window->imgButton(i)->Backdrop(), expected->Backdrop()) << i;
    }
}

TEST_F(MainWindowTest, ResetButtonsRepaintsButtonsUpTo21FromTheirStates) {
    // Every state is set to 1 and every face is cleared first. Any face found afterwards must
    // therefore come from resetButtons.
    Trainer::intButton.fill(1);
    for (int i = 0; i < 26; ++i) window->imgButton(i)->SetBackdrop(nullptr);
    window->resetButtons();
    for (int i = 0; i < 26; ++i) {
        // Indexes 0..21 must show their lit picture because their state is 1. Indexes 22..25 must
        // stay without a backdrop, which shows resetButtons leaves them alone.
        auto expected = i <= 21 ? window->imgButtonHigh(i)->Backdrop() : nullptr;
        EXPECT_EQ(window->imgButton(i)->Backdrop(), expected) << i;
    }
}

TEST_F(MainWindowTest, TheNarrowWindowCutsOffExactlyThePlaylistAndItsFiveButtons) {
    // With intPlaylist at 0, checkPlayList must narrow the window to 744 wide and keep the height
    // at 352.
    Trainer::intPlaylist = 0;
    window->checkPlayList();
    EXPECT_EQ(window->Width(), 744);
    EXPECT_EQ(window->Height(), 352);
    std::set<std::string> cutOff;
    for (platform::Control* c : window->Controls()) {
        // Controls without a widget, or starting at or below the bottom edge of 352, are never on
        // screen and are skipped.
        if (!c->widget() || c->Top() >= 352) continue;
        bool inside = c->Left() + c->Width() <= 744;
        bool outside = c->Left() >= 744;
        // A control must end at or before x = 744, or start at or after it. For example, a button
        // at left 740 with width 31 would be neither and fails here.
        EXPECT_TRUE(inside || outside) << c->Name() << " is cut in two";
        // Array members get their index appended, so imgButton 17 becomes "imgButton17". Plain
        // controls, with a negative index, keep their bare name.
        if (outside) cutOff.insert(c->Name() + (c->Index() >= 0 ? std::to_string(c->Index()) : ""));
    }
    EXPECT_EQ(cutOff, (std::set<std::string>{"imgButton17", "imgButton18", "imgButton19",
                                             "imgButton20", "imgButton21", "lstPlaylist"}));
    // Both nonzero values, 1 and 2, must bring back the full width of 1000.
    for (int shown : {1, 2}) {
        Trainer::intPlaylist = shown;
        window->checkPlayList();
        EXPECT_EQ(window->Width(), 1000);
    }
}

// Builds a menu bar with a "Show Playlist" item under File and another under Playlist, and
// registers it as the application's so checkPlayList can reach them. Both captions must read "Hide
// Playlist" while intPlaylist is 1 and return to "Show Playlist" at 0.
TEST_F(MainWindowTest, TheShowPlaylistItemsSayWhatChoosingThemWillDo) {
    platform::MenuBar bar;
    platform::MenuItem* file = bar.Append(std::make_unique<platform::MenuItem>("FileMenu", "File"));
    platform::MenuItem* list =
        bar.Append(std::make_unique<platform::MenuItem>("PlaylistMenu", "Playlist"));
    platform::MenuItem* inPopup =
        file->Append(std::make_unique<platform::MenuItem>("MenuShowPlaylist", "Show Playlist"));
    platform::MenuItem* inMenu =
        list->Append(std::make_unique<platform::MenuItem>("PlaylistShowPlaylist", "Show Playlist"));
    platform::Application app;
    app.MenuBar = &bar;
    platform::Application::Register(&app);
    Trainer::intPlaylist = 1;
    window->checkPlayList();
    EXPECT_EQ(inPopup->Text(), "Hide Playlist");
    EXPECT_EQ(inMenu->Text(), "Hide Playlist");
    Trainer::intPlaylist = 0;
    window->checkPlayList();
    EXPECT_EQ(inPopup->Text(), "Show Playlist");
    EXPECT_EQ(inMenu->Text(), "Show Playlist");
    // Unregistering keeps the registration from pointing at the stack-allocated app and bar once
    // they are destroyed at the end of the test.
    platform::Application::Register(nullptr);
}

}  // namespace
