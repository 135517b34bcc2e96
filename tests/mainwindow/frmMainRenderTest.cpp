// The main window rendered offscreen to a PNG file: the backdrop shows
// where no control covers it, masks let it through, a lit button looks
// different from an unlit one, and a missing picture leaves its button blank.

#include <QApplication>
#include <QTemporaryDir>

#include "mainwindow/SkinPictures.h"
#include "tests/mainwindow/MainWindowFixture.h"

using platform::Picture;
using testsupport::TempResources;

namespace {

class RenderTest : public MainWindowTest {
  protected:
    void prepareResources() override {
        // A backdrop with a pattern, so that a pixel tells where it came from.
        Picture backdrop(1000, 352);
        {
            auto g = backdrop.graphics();
            for (int y = 0; y < 352; ++y)
                for (int x = 0; x < 1000; ++x)
                    g->Pixel(x, y, ((x * 7) & 0xFF) << 16 | ((y * 5) & 0xFF) << 8 | 0x40);
        }
        resources.WritePicture("background.png", backdrop);
        // Round transport buttons: the mask's corners are transparent.
        Picture mask(48, 49);
        {
            auto g = mask.graphics();
            g->ForeColor = 0xFFFFFF;
            g->FillRect(4, 4, 40, 41);
        }
        resources.WritePicture("ButtonMask.png", mask);
    }
    std::set<std::string> missingPictures() const override {
        return {"ButtonRep", "ButtonRepHigh", "ButtonRepDown"};
    }

    // Renders the window's content into a PNG file and reads it back.
    Picture render() {
        QApplication::processEvents();
        QString file = shots.filePath(QString("window%1.png").arg(++renders));
        EXPECT_TRUE(window->content()->grab().save(file, "PNG"));
        auto pic = Picture::Open(file.toStdString());
        EXPECT_NE(pic, nullptr);
        return pic ? *pic : Picture(1, 1);
    }
    static QPoint centre(platform::Control* c) {
        return {c->Left() + c->Width() / 2, c->Top() + c->Height() / 2};
    }

    QTemporaryDir shots;
    int renders = 0;
};

TEST_F(RenderTest, TheBackdropShowsWhereNoControlCoversIt) {
    Picture shot = render();
    EXPECT_EQ(shot.Width(), 1000);
    EXPECT_EQ(shot.Height(), 352);
    for (QPoint p : {QPoint(5, 5), QPoint(600, 20), QPoint(480, 340), QPoint(990, 345)})
        EXPECT_EQ(shot.PixelAt(p.x(), p.y()), background()->PixelAt(p.x(), p.y()))
            << p.x() << "," << p.y();
}

TEST_F(RenderTest, ButtonsShowTheirFaceThroughTheirMask) {
    Picture shot = render();
    platform::Control* pause = window->imgButton(1);
    QPoint c = centre(pause);
    EXPECT_EQ(shot.PixelAt(c.x(), c.y()), TempResources::ColourOf("ButtonPause"));
    // The masked corner lets the backdrop through.
    EXPECT_EQ(shot.PixelAt(pause->Left() + 1, pause->Top() + 1),
              background()->PixelAt(pause->Left() + 1, pause->Top() + 1));
}

TEST_F(RenderTest, ALitButtonDiffersFromAnUnlitOne) {
    QPoint c = centre(window->imgButton(1));
    platform::Color unlit = render().PixelAt(c.x(), c.y());
    window->highlightControl(1);
    platform::Color lit = render().PixelAt(c.x(), c.y());
    EXPECT_NE(lit, unlit);
    EXPECT_EQ(lit, TempResources::ColourOf("ButtonPauseHigh"));
}

TEST_F(RenderTest, AButtonWithoutItsPictureIsBlankAndStillWorks) {
    platform::Canvas* repeat = window->imgButton(4);
    EXPECT_EQ(repeat->Backdrop(), nullptr);
    QPoint c = centre(repeat);
    EXPECT_EQ(render().PixelAt(c.x(), c.y()), background()->PixelAt(c.x(), c.y()));
    Trainer::intButton[4] = 1;  // lighting it changes nothing on screen
    window->resetButtons();
    EXPECT_EQ(render().PixelAt(c.x(), c.y()), background()->PixelAt(c.x(), c.y()));
}

TEST(RenderWithoutArtwork, TheWindowOpensWithEveryControlAndNoPictures) {
    testsupport::ensureQtApp();
    testsupport::ScopedSupportFolder support;
    TempResources empty;
    frmMainWindow window;
    window.Construct();
    EXPECT_EQ(window.Backdrop(), nullptr);
    EXPECT_EQ(window.Controls().size(), 183u);
    for (int i = 0; i < 26; ++i) EXPECT_EQ(window.imgButton(i)->Backdrop(), nullptr);
    Picture shot(window.content()->grab().toImage());
    EXPECT_EQ(shot.Width(), 744);  // a first run hides the playlist
}

}  // namespace
