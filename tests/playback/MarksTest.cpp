// The mark verbs on a song of 183.47 s (whole-second length 183), and the
// table of verbs on one of 33.47 s: setting, clearing and nudging at both
// ends, the corrections that keep the mark out after the mark in, and what
// the player, the labels, the buttons and the strip on screen get.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWindow>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>

#include "engine/PlayerConstants.h"
#include "engine/WavePictures.h"
#include "engine/WaveformCanvas.h"
#include "platform/gui/Canvas.h"
#include "tests/playback/SongWindowFixture.h"
#include "tests/support/WidgetInput.h"

namespace {

constexpr double kFrame = 0.04;
constexpr double kEnd = -2;  // stands for the song's exact duration in the table

class Marks : public SongWindowTest {
  protected:
    void SetUp() override {
        SongWindowTest::SetUp();
        loadSong(songSeconds(), 8000);  // a low rate decodes quickly
        duration = player().Duration();
    }
    virtual double songSeconds() const { return 183.47; }

    double resolve(double value) const { return value == kEnd ? duration : value; }
    // A click on a skin button, as the user gives it.
    void click(int button) {
        platform::Canvas& b = *window->imgButton(button);
        testsupport::Press(b, {5, 5});
        testsupport::Release(b, {5, 5});
    }

    double duration = 0;
};

TEST_F(Marks, TheSongIsLongerThanItsWholeSeconds) {
    EXPECT_NEAR(duration, 183.47, 0.001);
    EXPECT_EQ(Trainer::intLength, 183);
}

struct MarkCase {
    const char* name;
    double in, out;  // before (kEnd: the exact duration)
    int cleared;
    double position;
    void (frmMainWindow::*verb)();
    double wantIn, wantOut;
};

// Each row in a process of its own: a short song, all of the table's marks
// within it.
class MarksTable : public Marks, public ::testing::WithParamInterface<MarkCase> {
  protected:
    double songSeconds() const override { return 33.47; }
};

TEST_P(MarksTable, SetAndCorrectTheMarks) {
    const MarkCase c = GetParam();
    Trainer::intSelStart = resolve(c.in);
    Trainer::intSelEnd = resolve(c.out);
    Trainer::intCleared = c.cleared;
    player().SetPosition(c.position);
    (window.get()->*c.verb)();

    EXPECT_NEAR(Trainer::intSelStart, resolve(c.wantIn), 1e-9);
    EXPECT_NEAR(Trainer::intSelEnd, resolve(c.wantOut), 1e-9);
    EXPECT_LE(Trainer::intSelEnd, duration) << "never past the song's end";
    EXPECT_GE(Trainer::intSelStart, 0);
    EXPECT_EQ(Trainer::intCleared, 1);
    // The player plays what the marks say; marks less than a frame apart
    // (no room left for more) play the whole song.
    const bool section = Trainer::intSelEnd - Trainer::intSelStart > kFrame - 1e-6;
    EXPECT_NEAR(player().SelStart(), section ? Trainer::intSelStart : 0, 1e-9);
    EXPECT_NEAR(player().SelStart() + player().SelLength(), section ? Trainer::intSelEnd : duration,
                1e-9);
    EXPECT_NEAR(window->WaveformCanvas1->inMarker, Trainer::intSelStart / duration, 1e-12);
    EXPECT_NEAR(window->WaveformCanvas1->outMarker, Trainer::intSelEnd / duration, 1e-12);
    EXPECT_EQ(window->labSelStart->Text(), Trainer::getTimecode(Trainer::intSelStart));
    EXPECT_EQ(window->labSelEnd->Text(), Trainer::getTimecode(Trainer::intSelEnd));
    EXPECT_EQ(Trainer::intButton[SkinButtonIndex::MarkIn], 1);
    EXPECT_EQ(Trainer::intButton[SkinButtonIndex::MarkOut], 1);
    EXPECT_EQ(Trainer::intButton[SkinButtonIndex::ClearMarks], 0);
}

using W = frmMainWindow;
INSTANTIATE_TEST_SUITE_P(
    Verbs, MarksTable,
    ::testing::Values(
        MarkCase{"InBeforeOut", 10, 20, 1, 12.5, &W::doMarkIn, 12.5, 20},
        MarkCase{"InAfterOutTakesTheEnd", 10, 20, 1, 25, &W::doMarkIn, 25, kEnd},
        MarkCase{"InAtOut", 10, 20, 1, 20, &W::doMarkIn, 20, kEnd},
        MarkCase{"InWithinAFrameOfOut", 10, 20, 1, 19.98, &W::doMarkIn, 19.98, kEnd},
        MarkCase{"InWithoutMarksKeepsTheExactEnd", 0, kEnd, 0, 15, &W::doMarkIn, 15, kEnd},
        MarkCase{"InInTheLastFraction", 10, 20, 1, 33.3, &W::doMarkIn, 33.3, kEnd},
        MarkCase{"OutAfterIn", 10, 20, 1, 30, &W::doMarkOut, 10, 30},
        MarkCase{"OutBeforeInTakesTheStart", 10, 20, 1, 5, &W::doMarkOut, 0, 5},
        MarkCase{"OutAtIn", 10, 20, 1, 10, &W::doMarkOut, 0, 10},
        MarkCase{"OutAtZero", 10, 20, 1, 0, &W::doMarkOut, 0, 0},
        MarkCase{"OutWithoutMarksKeepsInAtZero", 0, kEnd, 0, 15, &W::doMarkOut, 0, 15},
        MarkCase{"InUpAFrame", 10, 20, 1, 0, &W::doPlusInFrame, 10.04, 20},
        MarkCase{"InUpAfterClear", 0, kEnd, 0, 0, &W::doPlusInFrame, 0.04, kEnd},
        MarkCase{"InUpToOut", 19.96, 20, 1, 0, &W::doPlusInFrame, 20, kEnd},
        MarkCase{"InUpAtTheEnd", kEnd, kEnd, 1, 0, &W::doPlusInFrame, kEnd, kEnd},
        MarkCase{"InDownAtZero", 0, 20, 1, 0, &W::doMinusInFrame, 0, 20},
        MarkCase{"InDownAFrame", 10, 20, 1, 0, &W::doMinusInFrame, 9.96, 20},
        MarkCase{"OutUpAfterClearStaysAtTheEnd", 0, kEnd, 0, 0, &W::doPlusOutFrame, 0, kEnd},
        MarkCase{"OutUpAFrame", 10, 20, 1, 0, &W::doPlusOutFrame, 10, 20.04},
        MarkCase{"OutDownAFrame", 10, 20, 1, 0, &W::doMinusOutFrame, 10, 19.96},
        MarkCase{"OutDownToIn", 10, 10.04, 1, 0, &W::doMinusOutFrame, 0, 10},
        MarkCase{"OutDownBelowZero", 0, 0.03, 1, 0, &W::doMinusOutFrame, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Marks, ClearGoesBackToTheWholeSong) {
    Trainer::intSelStart = 10;
    Trainer::intSelEnd = 20;
    window->doMarkIn();
    window->doClear();
    EXPECT_EQ(Trainer::intSelStart, 0);
    EXPECT_EQ(Trainer::intSelEnd, duration) << "the exact length, not 183";
    EXPECT_EQ(Trainer::intCleared, 0);
    EXPECT_EQ(window->labSelStart->Text(), "--:--:--");
    EXPECT_EQ(window->labSelEnd->Text(), "--:--:--");
    EXPECT_EQ(Trainer::intButton[SkinButtonIndex::ClearMarks], 1);
    EXPECT_EQ(Trainer::intButton[SkinButtonIndex::MarkIn], 0);
    EXPECT_EQ(Trainer::intButton[SkinButtonIndex::MarkOut], 0);
    EXPECT_EQ(player().SelStart(), 0);
    EXPECT_EQ(player().SelLength(), duration);
}

TEST_F(Marks, NudgesStepWithoutLosingFramesAndStopAtTheEnds) {
    // 25 nudges up from 0 make a second, with the noise of repeated steps.
    window->doClear();
    for (int i = 0; i < 25; ++i) window->doPlusInFrame();
    EXPECT_NEAR(Trainer::intSelStart, 1.0, 1e-9);
    EXPECT_EQ(window->labSelStart->Text(), "00:00:01.00");
    // Up to the end, the mark out is pushed ahead and both end at the song's end.
    Trainer::intSelStart = duration - 0.1;
    Trainer::intSelEnd = duration - 0.05;
    for (int i = 0; i < 5; ++i) window->doPlusInFrame();
    EXPECT_EQ(Trainer::intSelStart, duration);
    EXPECT_EQ(Trainer::intSelEnd, duration);
    // Marks a nudge apart stay a section: 1.0 nudged down four times is
    // 0.8399999999999999, less than a frame after 0.8 by rounding noise only.
    Trainer::intSelStart = 0.8;
    Trainer::intSelEnd = 1.0;
    for (int i = 0; i < 4; ++i) click(SkinButtonIndex::MarkOutMinusFrame);
    EXPECT_NEAR(Trainer::intSelEnd, 0.84, 1e-9);
    EXPECT_EQ(Trainer::intSelStart, 0.8) << "not taken back to the start";
    EXPECT_NEAR(player().SelStart(), 0.8, 1e-9) << "played as a section, not the whole song";
    EXPECT_NEAR(player().SelLength(), 0.04, 1e-9);
}

TEST_F(Marks, AMarkSetWhileStoppedShowsOnTheStripAtOnce) {
    // The strip showing a song's picture, as a load leaves it, on screen.
    WaveformCanvas& strip = *window->WaveformCanvas1;
    Trainer::boolUseCachePic = true;
    Trainer::picWaveForm = wave::makePlaceholder(wave::Placeholder::Flat);
    strip.DrawWave();
    window->show();
    ASSERT_TRUE(testsupport::ProcessEventsUntil(
        [&] { return window->windowHandle() && window->windowHandle()->isExposed(); },
        std::chrono::seconds(30)));
    testsupport::ProcessEvents();
    // What the screen shows halfway down the strip's column for a quarter of
    // the song; the mark goes to the middle of that column.
    const int inner = strip.width() - strip.MarginLeft - strip.MarginRight;
    const int column = inner / 4;
    const QPoint spot =
        strip.mapTo(window.get(), QPoint(strip.MarginLeft + column, strip.height() / 2));
    auto shown = [&] {
        const QImage screen =
            QGuiApplication::primaryScreen()->grabWindow(window->winId()).toImage();
        return platform::Color(screen.pixel(spot) & 0xFFFFFF);
    };
    ASSERT_NE(shown(), strip.MarkerColour);

    player().SetPosition(duration * (column + 0.5) / inner);
    click(SkinButtonIndex::MarkIn);  // stopped: no playhead pass repaints the strip
    testsupport::ProcessEvents();
    EXPECT_EQ(shown(), strip.MarkerColour);
}

TEST_F(Marks, HighlightRepaintsOnlyTheButtonsThatChange) {
    window->highlightMarks();
    auto clearFace = window->imgButton(SkinButtonIndex::ClearMarks)->Backdrop();
    EXPECT_EQ(clearFace, window->imgButtonHigh(SkinButtonIndex::ClearMarks)->Backdrop());
    Trainer::intCleared = 1;
    window->highlightMarks();
    EXPECT_EQ(window->imgButton(SkinButtonIndex::MarkIn)->Backdrop(),
              window->imgButtonHigh(SkinButtonIndex::MarkIn)->Backdrop());
    EXPECT_EQ(window->imgButton(SkinButtonIndex::ClearMarks)->Backdrop(),
              window->imgButtonNorm(SkinButtonIndex::ClearMarks)->Backdrop());
}

TEST_F(Marks, ADragOnTheWaveformShowsTheExactPosition) {
    player().SetPosition(61.52);
    window->WaveformCanvas1_HeadMoved();
    EXPECT_EQ(window->labPosition->Text(), "00:01:01.13");
    EXPECT_EQ(Trainer::intCleared, 0) << "the marks do not move";
}

}  // namespace
