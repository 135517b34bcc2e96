// The tempo, semitone and cent labels: the in-place entry laid over a clicked
// label, and the hover delay and right click that aim and open the popup
// slider.

#include <QApplication>

#include "engine/PlayerConstants.h"
#include "tests/playback/ControlsFixture.h"
#include "tests/support/WidgetInput.h"
#include "windows/frmSlider.h"

namespace {

using testsupport::Press;
using testsupport::Release;
using testsupport::TypeKey;

class ValueLabelsTest : public ControlsTest {
  protected:
    void SetUp() override {
        ControlsTest::SetUp();
        Trainer::intDirectEntry = 1;
    }
    void click(platform::StaticText& label, bool secondary = false) {
        Press(label, {5, 5}, secondary);
        Release(label, {5, 5}, secondary);
    }
    platform::TextField& field() { return *window->txtInput; }
};

TEST_F(ValueLabelsTest, AClickLaysTheEntryOverTheLabelWithItsValueSelected) {
    loadSong();
    struct Case {
        platform::StaticText* label;
        const char* shows;
        const char* type;
        QRect place;
        const char* mask;
        const char* text;
    };
    const Case cases[] = {
        {window->labTempo, "89.99999999999999%", "speed", {380, 181, 66, 17}, "###", "90"},
        {window->labSemi, "-2", "semi", {379, 263, 66, 17}, "C##", "-2"},
        {window->labCents, "+50", "cents", {379, 307, 66, 18}, "C##", "+50"},
    };
    for (const Case& c : cases) {
        c.label->SetText(c.shows);
        click(*c.label);
        EXPECT_EQ(Trainer::strInputType, c.type);
        EXPECT_TRUE(field().Visible()) << c.type;
        EXPECT_EQ(QRect(field().Left(), field().Top(), field().Width(), field().Height()), c.place)
            << c.type;
        EXPECT_EQ(field().Mask(), c.mask);
        EXPECT_EQ(field().LimitText(), 3);
        EXPECT_EQ(field().Text(), c.text);
        EXPECT_EQ(field().SelStart(), 0);
        EXPECT_EQ(field().SelLength(), int(std::string(c.text).size()));
        EXPECT_EQ(window->focusWidget(), &field()) << c.type;
        TypeKey(field(), Qt::Key_Escape, "\x1b");
    }
}

TEST_F(ValueLabelsTest, EscHidesTheEntryAndGivesTheKeyboardBack) {
    loadSong();
    click(*window->labSemi);
    TypeKey(field(), Qt::Key_Minus, "-");
    EXPECT_EQ(field().Text(), "-");
    TypeKey(field(), Qt::Key_Escape, "\x1b");
    EXPECT_TRUE(Trainer::strInputType.empty());
    EXPECT_FALSE(field().Visible());
    EXPECT_EQ(field().Text(), "");
    EXPECT_EQ(window->focusWidget(), window->content());
}

TEST_F(ValueLabelsTest, TheFieldTakesOnlyASignOrADigitFirst) {
    loadSong();
    click(*window->labCents);
    for (auto [key, text] : {std::pair{Qt::Key_X, "x"}, std::pair{Qt::Key_Space, " "}}) {
        TypeKey(field(), key, text);
        EXPECT_EQ(field().Text(), "0") << text;  // the value stays selected
    }
    TypeKey(field(), Qt::Key_Plus, "+");
    TypeKey(field(), Qt::Key_4, "4");
    TypeKey(field(), Qt::Key_Plus, "+");
    EXPECT_EQ(field().Text(), "+4");
}

TEST_F(ValueLabelsTest, WithoutASongOrWithDirectEntryOffAClickOpensNothing) {
    click(*window->labTempo);
    EXPECT_FALSE(field().Visible());
    loadSong();
    click(*window->labTempo);
    ASSERT_EQ(Trainer::strInputType, "speed");
    Trainer::intDirectEntry = 0;
    click(*window->labSemi);  // the open entry stays as it was
    EXPECT_EQ(Trainer::strInputType, "speed");
    EXPECT_TRUE(field().Visible());
}

TEST_F(ValueLabelsTest, PressesElsewhereCloseTheEntry) {
    loadSong();
    // A press on the window's background, a knob, the playlist, a skin button.
    const auto presses = {
        +[](frmMainWindow& w) {
            Press(*w.content(), {700, 340});
        },
        +[](frmMainWindow& w) {
            Press(*w.imgSliderRed, {5, 5});
            Release(*w.imgSliderRed, {5, 5});
        },
        +[](frmMainWindow& w) {
            Press(*w.imgButton(SkinButtonIndex::Repeat), {5, 5});
            Release(*w.imgButton(SkinButtonIndex::Repeat), {5, 5});
        },
    };
    for (auto press : presses) {
        click(*window->labCents);
        ASSERT_EQ(Trainer::strInputType, "cents");
        press(*window);
        EXPECT_TRUE(Trainer::strInputType.empty());
        EXPECT_FALSE(field().Visible());
    }
}

TEST_F(ValueLabelsTest, HoveringAimsTheSliderBesideTheLabel) {
    Trainer::intSliderEnabled = SliderMode::Hover;
    QPoint origin = window->content()->mapToGlobal(QPoint(0, 0));
    struct Case {
        platform::StaticText* label;
        const char* type;
        QPoint offset;  // from the content's origin
    };
    const Case cases[] = {
        {window->labTempo, "speed", {448, 35}},
        {window->labSemi, "semi", {447, 117}},
        {window->labCents, "cent", {447, 161}},
    };
    for (const Case& c : cases) {
        testsupport::Enter(*c.label);
        EXPECT_EQ(Trainer::strSliderType, c.type);
        EXPECT_EQ(QPoint(Trainer::intSliderLeft, Trainer::intSliderTop), origin + c.offset)
            << c.type;
        EXPECT_EQ(window->tmrSlider->Mode(), platform::Timer::kMultiple);
        testsupport::Leave(*c.label);
        EXPECT_EQ(window->tmrSlider->Mode(), platform::Timer::kOff);
    }
    // After a slider closed itself its parameter is gone; moving over a
    // label names it again before the delay starts anew.
    Trainer::strSliderType.clear();
    testsupport::Hover(*window->labSemi, {6, 6});
    EXPECT_EQ(Trainer::strSliderType, "semi");
    EXPECT_EQ(window->tmrSlider->Mode(), platform::Timer::kMultiple);
    // A running delay is not started again by a move.
    Trainer::strSliderType = "speed";
    testsupport::Hover(*window->labSemi, {7, 7});
    EXPECT_EQ(Trainer::strSliderType, "speed");
    window->closeSlider();
    EXPECT_EQ(window->tmrSlider->Mode(), platform::Timer::kOff);
}

TEST_F(ValueLabelsTest, TheHoverDelayOpensTheSliderBesideTheLabel) {
    Trainer::intSliderEnabled = SliderMode::Hover;
    testsupport::Enter(*window->labCents);
    window->tmrSlider_Action();
    EXPECT_EQ(openPopupSliderIfAny(), nullptr);  // no song
    loadSong();
    testsupport::Enter(*window->labCents);
    ASSERT_TRUE(testsupport::ProcessEventsUntil([] { return openPopupSliderIfAny() != nullptr; },
                                                std::chrono::seconds(30)));
    frmSliderWindow* slider = openPopupSliderIfAny();
    EXPECT_EQ(slider->Left(), window->Left() + 447);
    EXPECT_EQ(slider->Top(), window->Top() + 161);
    EXPECT_EQ(slider->Timer1->Period(), 5000);
    EXPECT_EQ(window->tmrSlider->Mode(), platform::Timer::kOff);  // once a start
    // Entering the same label again leaves it open; another label closes it.
    testsupport::Enter(*window->labCents);
    EXPECT_EQ(openPopupSliderIfAny(), slider);
    testsupport::Enter(*window->labSemi);
    EXPECT_EQ(openPopupSliderIfAny(), nullptr);
    // A slider that closed itself took its parameter: the delay opens nothing
    // until the pointer names a label again.
    Trainer::strSliderType.clear();
    window->tmrSlider_Action();
    EXPECT_EQ(openPopupSliderIfAny(), nullptr);
    // With an entry open the delay opens nothing.
    click(*window->labTempo);
    testsupport::Enter(*window->labTempo);
    window->tmrSlider_Action();
    EXPECT_EQ(openPopupSliderIfAny(), nullptr);
}

TEST_F(ValueLabelsTest, InRightClickModeTheSecondaryButtonOpensTheSlider) {
    Trainer::intSliderEnabled = SliderMode::RightClick;
    click(*window->labSemi, /*secondary=*/true);  // also without a song
    frmSliderWindow* slider = openPopupSliderIfAny();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(Trainer::strSliderType, "semi");
    EXPECT_FALSE(Trainer::boolRightClick);
    // A key for the window's shortcuts closes it; so does opening the entry.
    TypeKey(*window, Qt::Key_X, "x");
    EXPECT_EQ(openPopupSliderIfAny(), nullptr);
    loadSong();
    click(*window->labTempo, true);
    ASSERT_NE(openPopupSliderIfAny(), nullptr);
    click(*window->labTempo);
    EXPECT_EQ(openPopupSliderIfAny(), nullptr);
    EXPECT_EQ(Trainer::strInputType, "speed");
    // In hover mode the secondary button opens nothing.
    Trainer::intSliderEnabled = SliderMode::Hover;
    click(*window->labSemi, true);
    EXPECT_EQ(openPopupSliderIfAny(), nullptr);
    EXPECT_FALSE(Trainer::boolRightClick);
}

TEST_F(ValueLabelsTest, TheSongGoingTakesTheEntryAndTheSliderWithIt) {
    loadSong();
    click(*window->labCents);
    TypeKey(field(), Qt::Key_5, "5");
    window->clearPlayer();  // what a failed load does
    EXPECT_TRUE(Trainer::strInputType.empty());
    EXPECT_FALSE(field().Visible());
    Trainer::intSliderEnabled = SliderMode::RightClick;
    click(*window->labSemi, /*secondary=*/true);
    ASSERT_NE(openPopupSliderIfAny(), nullptr);
    window->clearPlayer();
    EXPECT_EQ(openPopupSliderIfAny(), nullptr);
}

}  // namespace
