// A song practised by hand on the real main window, every step a click, a
// drag or a key at the window's surface: Load opens the song, Play plays it,
// "i" and "o" mark a section while it plays, space pauses, the arrows and
// plus and minus step tempo and pitch, the volume knob is dragged, a tempo is
// typed into the tempo label, and with repeat on Return plays the marked
// section round and round.

#include <algorithm>
#include <cmath>

#include "engine/PlayerConstants.h"
#include "tests/shell/ProgramWindowFixture.h"
#include "windows/frmSlider.h"

namespace {

namespace Button = SkinButtonIndex;

class PlayingByHandScenario : public ProgramWindowTest {
  protected:
    bool lit(int button) {
        return Trainer::intButton[button] == 1 &&
               window->imgButton(button)->Backdrop() == window->imgButtonHigh(button)->Backdrop();
    }
    double position() { return player().Position(); }
    double pitch() { return player().Movie()->PitchMBS(); }
};

TEST_F(PlayingByHandScenario, LoadPlayMarkPauseStepDragAndTypeByMouseAndKeys) {
    // Load, without a song yet, asks for the file.
    dialogs.openAnswers.push_back(song("Practice Tone.wav", 4.0));
    click(*window->imgButton(Button::Load));
    ASSERT_TRUE(Trainer::boolTrackLoaded) << (dialogs.messages.empty() ? "" : dialogs.messages[0]);
    ASSERT_TRUE(waitUntil([&] { return player().IsReady(); }));
    EXPECT_EQ(window->labTrackName->Text(), "Filename: Practice Tone.wav");
    EXPECT_TRUE(lit(Button::Pause));

    // Play by its button; the song is heard.
    click(*window->imgButton(Button::Play));
    EXPECT_EQ(Trainer::intPlaying, 1);
    EXPECT_TRUE(lit(Button::Play));
    EXPECT_FALSE(lit(Button::Pause));
    ASSERT_TRUE(waitUntil([&] { return position() > 0.4; }));

    // "i" and "o" mark the section being heard.
    key(Qt::Key_I);
    const double markIn = Trainer::intSelStart;
    EXPECT_GT(markIn, 0.3);
    ASSERT_TRUE(waitUntil([&] { return position() > markIn + 0.5; }));
    key(Qt::Key_O);
    const double markOut = Trainer::intSelEnd;
    EXPECT_GT(markOut, markIn + 0.4);
    EXPECT_TRUE(lit(Button::MarkIn));
    EXPECT_TRUE(lit(Button::MarkOut));
    EXPECT_FALSE(lit(Button::ClearMarks));
    EXPECT_EQ(window->labSelStart->Text(), Trainer::getTimecode(markIn));
    EXPECT_EQ(window->labSelEnd->Text(), Trainer::getTimecode(markOut));

    // Space pauses.
    key(Qt::Key_Space);
    EXPECT_EQ(Trainer::intPlaying, 0);
    EXPECT_TRUE(lit(Button::Pause));
    EXPECT_FALSE(player().IsPlaying());

    // The arrows step the tempo and the semitones, plus and minus the cents.
    struct Step {
        Qt::Key key;
        const char* tempo;
        const char* semis;
        const char* cents;
        double rate;
        double pitch;
    };
    const Step steps[] = {
        {Qt::Key_Up, "105%", "0", "0", 1.05, 0},      {Qt::Key_Down, "100%", "0", "0", 1.0, 0},
        {Qt::Key_Down, "95%", "0", "0", 0.95, 0},     {Qt::Key_Right, "95%", "+1", "0", 0.95, 100},
        {Qt::Key_Plus, "95%", "+1", "+1", 0.95, 101}, {Qt::Key_Minus, "95%", "+1", "0", 0.95, 100},
        {Qt::Key_Minus, "95%", "0", "+99", 0.95, 99}, {Qt::Key_Left, "95%", "0", "-1", 0.95, -1},
    };
    for (const Step& s : steps) {
        key(s.key);
        EXPECT_EQ(window->labTempo->Text(), s.tempo) << s.tempo;
        EXPECT_EQ(window->labSemi->Text(), s.semis) << s.semis;
        EXPECT_EQ(window->labCents->Text(), s.cents) << s.cents;
        EXPECT_NEAR(player().Rate(), s.rate, 1e-9);
        EXPECT_EQ(pitch(), s.pitch);
    }

    // The volume knob dragged three quarters up its slot: heard while it is
    // dragged.
    platform::Canvas& volume = *window->imgSliderRed;
    ASSERT_NE(volume.Top(), 97);
    const QPoint grab = centreOf(volume);
    const QPoint drop = grab + QPoint(0, 97 - volume.Top());
    press(volume);
    QTest::mouseMove(surface(), drop);
    EXPECT_EQ(volume.Top(), 97);
    EXPECT_EQ(Trainer::intVolume, 192);
    EXPECT_EQ(player().Volume(), 192);
    releaseAt(drop);
    EXPECT_EQ(Trainer::intOffset, -1);

    // A click on the tempo label opens the entry over it; the typed tempo is
    // taken with Return, and the keyboard is the window's again.
    click(*window->labTempo);
    ASSERT_EQ(Trainer::strInputType, "speed");
    EXPECT_TRUE(window->txtInput->Visible());
    EXPECT_EQ(window->txtInput->Text(), "95");
    for (Qt::Key digit : {Qt::Key_1, Qt::Key_5, Qt::Key_0}) key(digit);
    EXPECT_EQ(window->txtInput->Text(), "150");
    EXPECT_EQ(window->labTempo->Text(), "95%");  // nothing applied while typing
    key(Qt::Key_Return);
    EXPECT_FALSE(window->txtInput->Visible());
    EXPECT_EQ(window->labTempo->Text(), "150%");
    EXPECT_NEAR(player().Rate(), 1.5, 1e-9);
    EXPECT_EQ(Trainer::intPlayType, PlayType::Stopped);  // Return went to the entry

    // A skin button takes a typed value first, then steps from it.
    click(*window->labTempo);
    for (Qt::Key digit : {Qt::Key_8, Qt::Key_0}) key(digit);
    click(*window->imgButton(Button::TempoPlus));
    EXPECT_FALSE(window->txtInput->Visible());
    EXPECT_EQ(window->labTempo->Text(), "85%");
    EXPECT_NEAR(player().Rate(), 0.85, 1e-9);

    // "l" turns repeat on, and Return at the window plays the marked section
    // over and over: the player goes round and round inside it.
    key(Qt::Key_L);
    EXPECT_TRUE(lit(Button::Repeat));
    EXPECT_EQ(Trainer::intRepeat, 1);
    key(Qt::Key_Return);
    EXPECT_EQ(Trainer::intPlaying, 1);
    EXPECT_EQ(Trainer::intPlayType, PlayType::PlayMarks);
    EXPECT_TRUE(lit(Button::PlayMarks));
    double furthest = 0;
    bool wrapped = false;
    ASSERT_TRUE(waitUntil([&] {
        const double at = position();
        EXPECT_GE(at, markIn - 0.05);
        EXPECT_LE(at, markOut + 0.1);
        wrapped = wrapped || (furthest > markOut - 0.2 && at < furthest - 0.2);
        furthest = std::max(furthest, at);
        return wrapped && player().IsPlaying();
    }));
    key(Qt::Key_Space);
    EXPECT_EQ(Trainer::intPlaying, 0);
    EXPECT_TRUE(dialogs.messages.empty());
}

// The popup slider by the mouse: resting on the tempo label in hover mode, or
// a right click on the semitone label in right-click mode, opens it against
// the label's right edge; its knob dragged to the top sets the label's value.
TEST_F(PlayingByHandScenario, TheSliderOpensBesideItsLabelAndItsKnobSetsTheValue) {
    ASSERT_TRUE(load(song()));
    struct Case {
        std::int32_t mode;
        platform::StaticText* frmMainWindow::*label;
        bool rightClick;
        const char* type;
        const char* shown;  // the label after the knob went to the top
    };
    const Case cases[] = {
        {SliderMode::Hover, &frmMainWindow::labTempo, false, "speed", "200%"},
        {SliderMode::RightClick, &frmMainWindow::labSemi, true, "semi", "+24"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Trainer::intSliderEnabled = c.mode;
        platform::StaticText& label = *(window.get()->*c.label);
        const QPoint onLabel = centreOf(label);
        QTest::mouseMove(surface(), onLabel);
        if (c.rightClick) {
            QTest::mouseClick(surface(), Qt::RightButton, {}, onLabel);
        }
        ASSERT_TRUE(waitUntil([] { return openPopupSliderIfAny() != nullptr; }));
        frmSliderWindow& slider = *openPopupSliderIfAny();
        EXPECT_EQ(Trainer::strSliderType, c.type);
        const QRect place(slider.mapTo(window.get(), QPoint(0, 0)), slider.size());
        const QRect beside(label.mapTo(window.get(), QPoint(0, 0)), label.size());
        EXPECT_EQ(place.left(), beside.right() + 1);
        EXPECT_EQ(place.bottom(), beside.bottom());

        const QPoint grab = centreOf(*slider.imgSlider);
        QTest::mousePress(surface(), Qt::LeftButton, {}, grab);
        QTest::mouseMove(surface(), grab - QPoint(0, 200));
        QTest::mouseRelease(surface(), Qt::LeftButton, {}, grab - QPoint(0, 200));
        EXPECT_EQ(slider.imgSlider->Top(), 2);
        EXPECT_EQ(label.Text(), c.shown);
        window->closeSlider();
        window->resetAll();
        testsupport::ProcessEvents();
    }
}

// An open entry keeps the keyboard through clicks that change nothing: a
// label that takes no focus, or the waveform clicked without a drag; the
// digits typed after the click land in the field, Return takes them, and the
// shortcuts work again afterwards.
TEST_F(PlayingByHandScenario, AClickThatChangesNothingLeavesTheOpenEntryTheKeyboard) {
    ASSERT_TRUE(load(song()));
    const struct {
        const char* name;
        QWidget* control;
    } cases[] = {
        {.name = "the mark in time", .control = window->labSelStart},
        {.name = "the file name", .control = window->labTrackName},
        {.name = "the waveform", .control = window->WaveformCanvas1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->setSpeed(100);
        click(*window->labTempo);
        ASSERT_EQ(Trainer::strInputType, "speed");
        key(Qt::Key_9);
        click(*c.control);
        EXPECT_EQ(Trainer::strInputType, "speed");
        EXPECT_EQ(QApplication::focusWidget(), window->txtInput);
        key(Qt::Key_0);
        EXPECT_EQ(window->txtInput->Text(), "90");
        key(Qt::Key_Return);
        EXPECT_FALSE(window->txtInput->Visible());
        EXPECT_EQ(window->labTempo->Text(), "90%");
        key(Qt::Key_Up);
        EXPECT_EQ(window->labTempo->Text(), "95%");
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

// Marks nudged frame by frame stay on whole frames: the labels show the frame
// the player's section starts or ends on, however many nudges it took.
TEST_F(PlayingByHandScenario, NudgedMarksStayOnWholeFramesAndTheLabelsSaySo) {
    ASSERT_TRUE(load(song("long.wav", 6.0)));
    const struct {
        const char* name;
        double at;  // where the mark is set by its key
        Qt::Key setKey;
        int button, nudges;
        double want;
        const char* shown;
    } cases[] = {
        {.name = "mark out 25 frames earlier",
         .at = 4.0,
         .setKey = Qt::Key_O,
         .button = Button::MarkOutMinusFrame,
         .nudges = 25,
         .want = 3.0,
         .shown = "00:00:03.00"},
        {.name = "mark in 21 frames earlier",
         .at = 2.0,
         .setKey = Qt::Key_I,
         .button = Button::MarkInMinusFrame,
         .nudges = 21,
         .want = 1.16,
         .shown = "00:00:01.04"},
        {.name = "mark in 29 frames later",
         .at = 0.0,
         .setKey = Qt::Key_I,
         .button = Button::MarkInPlusFrame,
         .nudges = 29,
         .want = 1.16,
         .shown = "00:00:01.04"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        key(Qt::Key_C);
        player().SetPosition(c.at);
        key(c.setKey);
        for (int i = 0; i < c.nudges; ++i) click(*window->imgButton(c.button));
        const bool markIn = c.setKey == Qt::Key_I;
        const double mark = markIn ? Trainer::intSelStart : Trainer::intSelEnd;
        EXPECT_NEAR(mark, c.want, 1e-9);
        EXPECT_EQ((markIn ? window->labSelStart : window->labSelEnd)->Text(), c.shown);
        const double played =
            markIn ? player().SelStart() : player().SelStart() + player().SelLength();
        EXPECT_NEAR(played, c.want, 1e-9) << "the player plays what the label says";
    }
}

}  // namespace
