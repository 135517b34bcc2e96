// The single-key shortcuts: the key table, and keys reaching the main window
// from whichever control has the focus, with modifiers, auto-repeat, no song
// or an open entry.

#include <QApplication>
#include <optional>
#include <string>

#include "engine/PlayerConstants.h"
#include "playback/KeyboardShortcuts.h"
#include "tests/playback/ControlsFixture.h"
#include "tests/support/WidgetInput.h"

namespace {

using shortcuts::Action;
using testsupport::TypeKey;

// shortcutFor takes the key's text and returns its row or null. A string of two letters such as
// "ll" finds no row, and neither does an empty string.
TEST(KeyTable, EachKeySelectsItsRow) {
    struct Case {
        std::string key;
        std::optional<Action> action;
    };
    const Case cases[] = {
        {" ", Action::PlayOrPause},    {"r", Action::ReverseOrPause},
        {"R", Action::ReverseOrPause},                          // letters match in either case
        {"\r", Action::MarksOrPause},  {"\x03", std::nullopt},  // Enter on the keypad has no row
        {"l", Action::Repeat},         {"L", Action::Repeat},
        {"i", Action::MarkIn},         {"I", Action::MarkIn},
        {"o", Action::MarkOut},        {"O", Action::MarkOut},
        {"c", Action::ClearMarks},     {"C", Action::ClearMarks},
        {"\x1e", Action::TempoUp},     {"\x1f", Action::TempoDown},
        {"\x1d", Action::SemitoneUp},  {"\x1c", Action::SemitoneDown},
        {"+", Action::CentUp},         {"=", Action::CentUp},
        {"-", Action::CentDown},       {"_", Action::CentDown},
        {"x", std::nullopt},           {"", std::nullopt},
        {"ll", std::nullopt},
    };
    for (const Case& c : cases) {
        const shortcuts::Shortcut* s = shortcuts::shortcutFor(c.key);
        // The key is streamed as the number of its first character, or 0 when it is empty, so
        // control characters stay readable in a failure. The ASSERT ends the loop before *c.action
        // could be read on an empty optional.
        ASSERT_EQ(s != nullptr, c.action.has_value()) << int(c.key.empty() ? 0 : c.key[0]);
        if (s) {
            EXPECT_EQ(s->action, *c.action) << c.key;
        }
    }
}

// The keys are dereferenced without a null check. The table test above shows that each of them has
// a row.
TEST(KeyTable, OnlyTheTogglesIgnoreAHeldKey) {
    for (const char* key : {" ", "r", "\r", "l"})
        EXPECT_TRUE(shortcuts::shortcutFor(key)->ignoresAutoRepeat) << key;
    for (const char* key : {"i", "o", "c", "\x1e", "\x1f", "\x1d", "\x1c", "+", "-"})
        EXPECT_FALSE(shortcuts::shortcutFor(key)->ignoresAutoRepeat) << key;
}

// "l" flips the Repeat button's lit state; space lights Play.
class ShortcutKeysTest : public ControlsTest {
  protected:
    // Reads the Repeat entry of Trainer::intButton, which these tests expect to be 1 when lit and
    // 0 when not.
    int repeatLit() { return Trainer::intButton[SkinButtonIndex::Repeat]; }
    // A button shows a state when its backdrop is the same picture as the backdrop of the holder
    // canvas for that state.
    bool shows(int button, platform::Canvas* holder) {
        return window->imgButton(button)->Backdrop() == holder->Backdrop();
    }
};

// The song is loaded first because, without one, keys do nothing. The window is shown so that its
// widgets can take the focus.
TEST_F(ShortcutKeysTest, KeysActFromWhicheverControlHasTheFocus) {
    loadSong();
    window->show();
    struct Case {
        const char* target;
        QWidget* widget;
    };
    const Case cases[] = {
        {"window", window.get()},          {"content", window->content()},
        {"playlist", window->lstPlaylist}, {"skin button", window->imgButton(2)},
        {"knob", window->imgSliderRed},
    };
    // Each press of l flips Repeat, so each case compares against the state before it rather than
    // a fixed value.
    for (const Case& c : cases) {
        int before = repeatLit();
        TypeKey(*c.widget, Qt::Key_L, "l");
        EXPECT_NE(repeatLit(), before) << c.target;
        EXPECT_TRUE(shows(SkinButtonIndex::Repeat,
                          repeatLit() ? window->imgButtonHigh(4) : window->imgButtonNorm(4)))
            << c.target;
    }
    // A focused playlist does not keep space for itself.
    window->lstPlaylist->setFocus();
    // Space typed at the focused playlist still reaches the window and lights Play.
    TypeKey(*window->lstPlaylist, Qt::Key_Space, " ");
    EXPECT_EQ(Trainer::intButton[SkinButtonIndex::Play], 1);
    EXPECT_TRUE(shows(SkinButtonIndex::Play, window->imgButtonHigh(SkinButtonIndex::Play)));
}

// The Alt and Meta cases send plain "l" text, so the modifier alone stops the action. Shift with
// "L" still acts.
TEST_F(ShortcutKeysTest, ModifiedHeldAndSonglessKeysDoNothing) {
    loadSong();
    struct Case {
        const char* what;
        Qt::Key key;
        const char* text;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat;
        bool acts;
    };
    const Case cases[] = {
        {"l", Qt::Key_L, "l", Qt::NoModifier, false, true},
        {"shift l", Qt::Key_L, "L", Qt::ShiftModifier, false, true},
        {"ctrl l", Qt::Key_L, "\x0c", Qt::ControlModifier, false, false},
        {"alt l", Qt::Key_L, "l", Qt::AltModifier, false, false},
        {"meta l", Qt::Key_L, "l", Qt::MetaModifier, false, false},
        {"held l", Qt::Key_L, "l", Qt::NoModifier, true, false},
    };
    // In order, l lights Repeat (0→1) and shift l puts it out (1→0). Each modified or held case
    // then leaves it at 0.
    for (const Case& c : cases) {
        int before = repeatLit();
        TypeKey(*window, c.key, c.text, c.modifiers, c.autoRepeat);
        EXPECT_EQ(repeatLit() != before, c.acts) << c.what;
    }
    // Keypad Enter does not play the marks.
    TypeKey(*window, Qt::Key_Enter, "\r", Qt::KeypadModifier);
    EXPECT_EQ(Trainer::intButton[SkinButtonIndex::PlayMarks], 0);
    // The player now has no song, as a failed load would leave it.
    unloadSong();
    TypeKey(*window, Qt::Key_L, "l");
    TypeKey(*window, Qt::Key_Space, " ");
    // Repeat was 0 before this point, so l would have made it 1 if it had acted.
    EXPECT_EQ(repeatLit(), 0);
    EXPECT_EQ(Trainer::intButton[SkinButtonIndex::Play], 0);
}

// With direct entry on, showInput opens the "semi" entry holding "0", and strInputType records
// which entry is open.
TEST_F(ShortcutKeysTest, WhileTheEntryIsOpenKeysBelongToIt) {
    loadSong();
    Trainer::intDirectEntry = 1;
    window->show();
    window->showInput(263, 379, 17, 66, "semi", "0");
    ASSERT_EQ(Trainer::strInputType, "semi");
    // The key goes to the open entry, so Repeat stays 0.
    TypeKey(*window, Qt::Key_L, "l");
    EXPECT_EQ(repeatLit(), 0);
    // Return commits the entry and plays no marks.
    TypeKey(*window->txtInput, Qt::Key_Return, "\r");
    EXPECT_TRUE(Trainer::strInputType.empty());
    EXPECT_FALSE(window->txtInput->Visible());
    EXPECT_EQ(Trainer::intButton[SkinButtonIndex::PlayMarks], 0);
    // The keyboard is the window's again.
    EXPECT_EQ(window->focusWidget(), window->content());
    // After the commit, the window takes l again and lights Repeat.
    TypeKey(*window, Qt::Key_L, "l");
    EXPECT_EQ(repeatLit(), 1);
}

}  // namespace
