// The waveform strip: its drawing, its seeking and its mouse handling.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "engine/Trainer.h"
#include "engine/WavePictures.h"
#include "engine/WaveformCanvas.h"
#include "engine/WaveformPlayer.h"
#include "tests/support/FakeSongPlayer.h"
#include "tests/support/FakeWaveformHost.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TrainerScope.h"

namespace {

// These colours are read back from rendered pixels. kPointer is the playhead, kMarker the in and
// out lines, and kFrame the outer edge.
constexpr platform::Color kBackdrop = 0xE5E5E5;
constexpr platform::Color kPointer = 0x8E0000;
constexpr platform::Color kMarker = 0x00F819;
constexpr platform::Color kFrame = 0x008B9D;

// The strip as the main window has it after a load: design values, margins 0,
// a ground-coloured 836 x 44 picture, a player set.
class WaveformCanvasTest : public ::testing::Test, testsupport::WithQtApp {
  protected:
    testsupport::ScopedTrainer trainer;
    // The margins are zeroed after the design values are applied, so the frame and picture fill
    // the whole 418-wide target. DrawEnd is set to the picture's full width.
    void SetUp() override {
        testsupport::DesignAsWaveformCanvas1(strip);
        strip.setSongPlayer(&player);
        strip.MarginLeft = strip.MarginTop = strip.MarginRight = strip.MarginBottom = 0;
        strip.myPlayer = &playerW;
        strip.mPicture = std::make_shared<platform::Picture>(836, 44);
        strip.mPicture->image().fill(0xff000000u | wave::kGroundColor);
        strip.DrawEnd = 836;
    }

    // The target is filled with 0x123456 first, so any pixel Draw leaves untouched can be told
    // apart from drawn ones.
    platform::Picture render() {
        platform::Picture target(418, 44);
        target.image().fill(0xff123456u);
        strip.Draw(*target.graphics());
        return target;
    }
    // Colour of column x in the middle rows (the frame owns rows 0 and 43).
    static platform::Color at(const platform::Picture& p, int x) { return p.PixelAt(x, 20); }

    testsupport::ScopedSupportFolder support;
    testsupport::FakeSongPlayer player;
    WaveformCanvas strip;
    WaveformPlayer playerW;
};

TEST_F(WaveformCanvasTest, StartValuesAndOpening) {
    WaveformCanvas fresh;
    EXPECT_EQ(fresh.ClassName(), "WaveformCanvas");
    EXPECT_EQ(fresh.BitSize, 8);
    EXPECT_EQ(fresh.divisor, 100);
    EXPECT_EQ(fresh.TextSize, 10);
    EXPECT_EQ(fresh.TextFont, "System");
    EXPECT_TRUE(fresh.useWave);
    EXPECT_EQ(fresh.myPlayer, nullptr);
    EXPECT_FALSE(fresh.Bind("MouseDown", platform::PressHandler([](int, int) { return true; })))
        << "the view handles the mouse itself";
    int opened = 0;
    ASSERT_TRUE(fresh.Bind("Open", platform::ActionHandler([&] { ++opened; })));
    fresh.Event_Open();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(fresh.MarginLeft + fresh.MarginTop + fresh.MarginRight + fresh.MarginBottom, 40);
}

// The 836-wide picture is drawn into 418 columns. A fraction f puts its line at column floor(f x
// 418), and the playhead also takes the column to its left. For example, 0.5 gives 209 and 208,
// 0.75 gives 313.5 and so 313 and 312, and a mark at 0.25 gives 104. Marks show only while
// Trainer::intCleared is 1. A playhead outside 0 to 1 is not drawn.
TEST_F(WaveformCanvasTest, PlayheadAndMarkColumns) {
    struct Case {
        const char* what;
        int cleared;
        double in, out, pointer;
        std::vector<std::pair<int, platform::Color>> expected;
    } cases[] = {
        {"playhead at 0.5: column 209 and the one left of it",
         0,
         0,
         0,
         0.5,
         {{207, wave::kGroundColor}, {208, kPointer}, {209, kPointer}, {210, wave::kGroundColor}}},
        {"marks set: lines at 0.25 and 0.5",
         1,
         0.25,
         0.5,
         0.75,
         {{104, kMarker},
          {209, kMarker},
          {312, kPointer},
          {313, kPointer},
          {105, wave::kGroundColor}}},
        {"marks cleared: no mark lines",
         0,
         0.25,
         0.5,
         0.75,
         {{104, wave::kGroundColor}, {209, wave::kGroundColor}}},
        {"playhead over a mark", 1, 0.5, 0.9, 0.5, {{209, kPointer}, {208, kPointer}}},
        {"playhead beyond the end: none", 0, 0, 0, 1.01, {{416, wave::kGroundColor}}},
        {"playhead before the start: none", 0, 0, 0, -0.01, {{1, wave::kGroundColor}}},
        {"playhead just inside the end (its column under the frame)",
         0,
         0,
         0,
         0.999,
         {{416, kPointer}, {415, wave::kGroundColor}}},
        {"frame on the outer edge", 0, 0, 0, 0.5, {{0, kFrame}, {417, kFrame}}},
    };
    // Every case sets all four inputs before rendering, so nothing carries over from the case
    // before it on the shared strip.
    for (const Case& c : cases) {
        Trainer::intCleared = c.cleared;
        strip.inMarker = c.in;
        strip.outMarker = c.out;
        strip.pointerPercentage = c.pointer;
        platform::Picture p = render();
        for (auto [x, colour] : c.expected) EXPECT_EQ(at(p, x), colour) << c.what << " x " << x;
    }
}

// With no picture, Draw paints nothing at all, frame included, so the target keeps render's fill.
TEST_F(WaveformCanvasTest, NothingIsDrawnWithoutAPicture) {
    strip.mPicture.reset();
    platform::Picture p = render();
    EXPECT_EQ(p.PixelAt(200, 20), 0x123456u);
    EXPECT_EQ(p.PixelAt(0, 0), 0x123456u);
}

// Event_Open brings the designed margins back, making the left one 10 wide. So x 5 shows the
// backdrop and x 10 is the frame's first column.
TEST_F(WaveformCanvasTest, MarginsShowTheBackdrop) {
    strip.Event_Open();
    platform::Picture p = render();
    EXPECT_EQ(p.PixelAt(5, 20), kBackdrop);
    EXPECT_EQ(p.PixelAt(10, 20), kFrame);
    EXPECT_EQ(p.PixelAt(200, 20), wave::kGroundColor);
}

// With 20-pixel margins and DrawTicks on, five ticks in 0xF1FFED run from x 15 to 20 on rows 20 to
// 24. Row 30, or the same strip with ticks off, shows the backdrop at x 17.
TEST_F(WaveformCanvasTest, ScaleTicksInTheLeftMargin) {
    strip.MarginLeft = strip.MarginTop = strip.MarginRight = strip.MarginBottom = 20;
    strip.DrawTicks = true;
    platform::Picture p = render();
    // Ticks from the inner edge (x 20) to x 15 at y 20, 20 + 1, 22, 20 + 3 and 24.
    for (int y : {20, 21, 22, 23, 24}) EXPECT_EQ(p.PixelAt(17, y), 0xF1FFEDu) << y;
    EXPECT_EQ(p.PixelAt(17, 30), kBackdrop);
    strip.DrawTicks = false;
    EXPECT_EQ(render().PixelAt(17, 20), kBackdrop);
}

// SetPlayerPosition clamps the column to 0..418 and stores column / 418 as pointerPercentage. It
// then seeks the song player to that fraction of the song, which these cases show to be 100
// seconds long. For example, column 209 gives 0.5 and 50 s, and 41 gives 41 / 418, about 9.81 s.
TEST_F(WaveformCanvasTest, SeekingByColumn) {
    struct Case {
        int x;
        double fraction;
        double seconds;
    } cases[] = {{-5, 0.0, 0.0},    {0, 0.0, 0.0},     {209, 0.5, 50.0},
                 {418, 1.0, 100.0}, {500, 1.0, 100.0}, {41, 41.0 / 418, 100.0 * 41 / 418}};
    for (const Case& c : cases) {
        // The position is set to -1 so that each case's target differs from it, and the seek is
        // written rather than skipped.
        player.position = -1;
        strip.SetPlayerPosition(c.x);
        EXPECT_DOUBLE_EQ(strip.pointerPercentage, c.fraction) << c.x;
        EXPECT_DOUBLE_EQ(player.position, c.seconds) << c.x;
    }
}

// The player is already at 50 s, and column 209 asks for exactly 50 s, so no seek is recorded. The
// pointer still moves to 0.5.
TEST_F(WaveformCanvasTest, SeekingWritesOnlyAChangedPosition) {
    player.position = 50.0;
    strip.SetPlayerPosition(209);
    EXPECT_TRUE(player.seeks.empty());
    EXPECT_DOUBLE_EQ(strip.pointerPercentage, 0.5);
}

// With no WaveformPlayer set, the call leaves both pointerPercentage and the song player
// untouched.
TEST_F(WaveformCanvasTest, NoSeekBeforeTheFirstLoad) {
    strip.myPlayer = nullptr;
    strip.pointerPercentage = 0.3;
    strip.SetPlayerPosition(209);
    EXPECT_TRUE(player.seeks.empty());
    EXPECT_DOUBLE_EQ(strip.pointerPercentage, 0.3);
}

// The event is built at row 20 with Left as the button that changed, and it is sent synchronously.
// So the strip's handlers have finished when send returns.
void send(QWidget& w, QEvent::Type type, int x, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(x, 20), QPointF(x, 20), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

// The press seeks once without HeadMoved. Each of the three moves with the left button held seeks
// and fires HeadMoved, giving 4 seeks and 3 events. A move after the release, with no button held,
// neither seeks nor drags.
TEST_F(WaveformCanvasTest, PressSeeksAndDragsSeekAndReport) {
    int headMoved = 0;
    ASSERT_TRUE(strip.Bind("HeadMoved", platform::ActionHandler([&] { ++headMoved; })));
    send(strip, QEvent::MouseButtonPress, 100, Qt::LeftButton);
    EXPECT_EQ(headMoved, 0) << "a plain click seeks without HeadMoved";
    send(strip, QEvent::MouseMove, 150, Qt::LeftButton);
    send(strip, QEvent::MouseMove, 200, Qt::LeftButton);
    send(strip, QEvent::MouseMove, 250, Qt::LeftButton);
    send(strip, QEvent::MouseButtonRelease, 250, Qt::NoButton);
    EXPECT_EQ(player.seeks.size(), 4u);
    EXPECT_EQ(headMoved, 3);
    send(strip, QEvent::MouseMove, 300, Qt::NoButton);
    EXPECT_EQ(player.seeks.size(), 4u) << "no drag after the release";
}

// When the player reports no song, neither the press nor the drag seeks or fires HeadMoved, and
// the pointer stays at 0.1.
TEST_F(WaveformCanvasTest, PressWithoutASongDoesNothing) {
    player.hasMovie = false;
    int headMoved = 0;
    ASSERT_TRUE(strip.Bind("HeadMoved", platform::ActionHandler([&] { ++headMoved; })));
    strip.pointerPercentage = 0.1;
    send(strip, QEvent::MouseButtonPress, 100, Qt::LeftButton);
    send(strip, QEvent::MouseMove, 150, Qt::LeftButton);
    EXPECT_TRUE(player.seeks.empty());
    EXPECT_EQ(headMoved, 0);
    EXPECT_DOUBLE_EQ(strip.pointerPercentage, 0.1);
}

// DrawWave in raw mode: the legacy creation's 8-bit sound.
class DrawWaveRaw : public WaveformCanvasTest {
  protected:
    // The block is a 72-byte header followed by sampleBytes bytes, all set to value. Clearing
    // boolUseCachePic sends DrawWave down the raw path, and fileHash "feed" becomes the cache
    // file's name.
    void drawSound(std::size_t sampleBytes, std::uint8_t value) {
        strip.SoundMemoryBlock.assign(72 + sampleBytes, value);
        Trainer::boolUseCachePic = false;
        Trainer::fileHash = "feed";
        strip.DrawWave();
    }
    // The column is returned as 44 characters, '#' where the pixel is kFrame and '.' elsewhere,
    // top row first.
    std::string column(int x) {
        std::string s;
        for (int y = 0; y < 44; ++y) s += strip.mPicture->PixelAt(x, y) == kFrame ? '#' : '.';
        return s;
    }
};

// Byte 128 draws only the midline, 0 draws from row 22 up to the top (23 marks), and 255 draws
// from row 22 down to the bottom (22 marks). With 418 bytes, fewer than 16 x 836, each byte gets
// one line, spread out so that column 1 between them stays a gap.
TEST_F(DrawWaveRaw, LinesFromTheMidlineToEachByte) {
    const std::string midlineOnly = std::string(22, '.') + "#" + std::string(21, '.');
    drawSound(0, 0);
    EXPECT_EQ(column(10), midlineOnly) << "a header alone: no lines";
    // That is 668,800 bytes of 128, enough for 16 x 836 bytes and more.
    drawSound(50 * 16 * 836, 128);
    EXPECT_EQ(column(10), midlineOnly) << "silence: flat";
    drawSound(50 * 16 * 836, 0);
    EXPECT_EQ(column(835), std::string(23, '#') + std::string(21, '.')) << "0: up to the top";
    drawSound(418, 255);  // fewer than 16 x 836 bytes: one line per byte, spread out
    EXPECT_EQ(column(0), std::string(22, '.') + std::string(22, '#'));
    EXPECT_EQ(column(1), std::string(22, '.') + "#" + std::string(21, '.')) << "a gap";
    EXPECT_EQ(strip.DrawEnd, 836);
    EXPECT_EQ(strip.mPicture->Width(), 836);
    EXPECT_TRUE(std::filesystem::exists(support.cacheHome() / "practello/feed"))
        << "a raw-mode picture goes to the cache";
}

// In picture mode, the 418-wide cached picture is stretched to 836, and its fill colour reaches
// the last column. Nothing is written to the cache.
TEST_F(WaveformCanvasTest, DrawWavePictureModeStretchesThePicture) {
    auto small = std::make_shared<platform::Picture>(418, 44);
    small->image().fill(0xff000000u | 0x336699);
    Trainer::picWaveForm = small;
    Trainer::boolUseCachePic = true;
    Trainer::fileHash = "feed";
    strip.DrawWave();
    EXPECT_EQ(strip.mPicture->Width(), 836);
    EXPECT_EQ(strip.mPicture->PixelAt(835, 30), 0x336699u);
    EXPECT_FALSE(std::filesystem::exists(support.cacheHome() / "practello/feed"))
        << "picture mode hands nothing to the cache";
}

}  // namespace
