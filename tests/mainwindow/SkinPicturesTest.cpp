// The skin pictures: read once and kept, tried again while missing, masked
// once, read from the files of the exact names.

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "mainwindow/SkinPictureStore.h"
#include "mainwindow/SkinPictures.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempResources.h"

using platform::Picture;
using testsupport::TempResources;

namespace {

// Each test gets a fresh temporary resources folder through the member, and a Qt application
// through WithQtApp.
class SkinPicturesTest : public ::testing::Test, testsupport::WithQtApp {
  protected:
    // Fills a whole w-by-h picture with colour c, so any pixel read back tells which file was
    // loaded.
    static Picture solid(int w, int h, platform::Color c) {
        Picture p(w, h);
        auto g = p.graphics();
        g->ForeColor = c;
        g->FillRect(0, 0, w, h);
        return p;
    }
    TempResources resources;
};

TEST_F(SkinPicturesTest, APictureIsReadOnceAndTheSameObjectIsHandedToEveryCaller) {
    resources.WritePicture("ButtonPlay.png", solid(48, 49, 0x00FF00));
    platform::PicturePtr first = ButtonPlay();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->PixelAt(10, 10), 0x00FF00u);
    // The file is removed after the first load. Getting the same pointer back then shows the
    // picture is kept rather than read again on each call.
    resources.Remove("ButtonPlay.png");
    EXPECT_EQ(ButtonPlay(), first);  // not read again: the file is gone
}

// A failed load is not kept. Two calls both give null, and once the file exists the third call
// finds it.
TEST_F(SkinPicturesTest, AMissingPictureIsNothingAndIsTriedAgainAtTheNextCall) {
    EXPECT_EQ(ButtonPlay(), nullptr);
    EXPECT_EQ(ButtonPlay(), nullptr);
    resources.WritePicture("ButtonPlay.png", solid(48, 49, 0x00FF00));
    EXPECT_NE(ButtonPlay(), nullptr);
}

TEST_F(SkinPicturesTest, AFileThatIsNoPictureIsNothing) {
    // A file with the right name but text content must load as null rather than throw.
    std::ofstream(resources.path() / "background.png") << "not a picture";
    EXPECT_EQ(background(), nullptr);
}

TEST_F(SkinPicturesTest, TheMaskIsDrawnIntoAButtonOnceRightAfterItIsRead) {
    resources.WritePicture("ButtonRev.png", solid(48, 49, 0xFF0000));
    Picture mask = solid(48, 49, 0x808080);  // half opaque ...
    mask.graphics()->Pixel(0, 0, 0x000000);  // ... with a transparent corner
    resources.WritePicture("ButtonMask.png", mask);
    platform::PicturePtr rev = ButtonRev();
    ASSERT_NE(rev, nullptr);
    // The alpha comes from the mask's grey level: the black corner gives 0, and the 0x808080 fill
    // gives 0x80.
    EXPECT_EQ(rev->AlphaAt(0, 0), 0);
    EXPECT_EQ(rev->AlphaAt(20, 20), 0x80);
    ButtonRev();
    EXPECT_EQ(rev->AlphaAt(20, 20), 0x80);  // a second mask would leave 0x40
    // The mask picture is itself a skin picture, loaded without a mask.
    EXPECT_EQ(ButtonMask()->AlphaAt(20, 20), 255);
}

// ButtonSmIn takes the 0x40 grey of ButtonSmMask as its alpha. ButtonMenuLoad stays at 255,
// although the all-black ButtonMask would have made it fully transparent had it been applied.
TEST_F(SkinPicturesTest, SmallButtonsTakeTheSmallMaskAndOtherButtonsNone) {
    resources.WritePicture("ButtonSmIn.png", solid(31, 33, 0xFF0000));
    resources.WritePicture("ButtonMenuLoad.png", solid(49, 31, 0xFF0000));
    resources.WritePicture("ButtonMask.png", solid(48, 49, 0x000000));
    resources.WritePicture("ButtonSmMask.png", solid(31, 33, 0x404040));
    EXPECT_EQ(ButtonSmIn()->AlphaAt(5, 5), 0x40);
    EXPECT_EQ(ButtonMenuLoad()->AlphaAt(5, 5), 255);
}

// No ButtonMask file is written, so the button's corner keeps full alpha 255.
TEST_F(SkinPicturesTest, WithoutItsMaskPictureAButtonShowsUnmasked) {
    resources.WritePicture("ButtonPause.png", solid(48, 49, 0xFF0000));
    ASSERT_NE(ButtonPause(), nullptr);
    EXPECT_EQ(ButtonPause()->AlphaAt(0, 0), 255);
}

// helppic is read only from helppic.jpg. A png of the same name leaves it null.
TEST_F(SkinPicturesTest, TheHelpPictureIsAJpegAndNoPng) {
    resources.WritePicture("helppic.png", solid(400, 189, 0xFF0000));
    EXPECT_EQ(helppic(), nullptr);
    resources.WritePicture("helppic.jpg", solid(400, 189, 0xFF0000));
    ASSERT_NE(helppic(), nullptr);
    EXPECT_EQ(helppic()->Width(), 400);
}

TEST_F(SkinPicturesTest, FileNamesKeepTheCaseOfThePictureNames) {
    const auto& table = SkinPictureTable();
    // The table must have 60 entries and 60 distinct files. Every name except helppic must map to
    // exactly name + ".png" with the same case, so mixed-case names such as playlistREVUp.png must
    // appear as they are.
    EXPECT_EQ(table.size(), 60u);
    std::set<std::string> files;
    for (const auto& [name, info] : table) {
        files.insert(info.file);
        if (name != "helppic") {
            EXPECT_EQ(std::string(info.file), name + ".png");
        }
    }
    EXPECT_EQ(files.size(), 60u);
    for (const char* f : {"sliderbackground.png", "playlistREVUp.png", "ButtonSmPlussDown.png",
                          "helppic.jpg", "background.png", "LightsYellow.png"})
        EXPECT_EQ(files.count(f), 1u) << f;
    // Only the 15 transport and 13 small button pictures are masked.
    int masked = 0;
    // Adding the bool counts the entries that carry a mask.
    for (const auto& [name, info] : table) masked += info.mask != nullptr;
    EXPECT_EQ(masked, 28);
}

TEST_F(SkinPicturesTest, WithoutAResourcesFolderEveryPictureIsNothing) {
    // The third argument 1 overwrites any existing value, so known pictures load from a folder
    // that does not exist and come back null. An unknown name must throw invalid_argument instead.
    setenv("PRACTELLO_RESOURCES", (resources.path() / "missing").c_str(), 1);
    EXPECT_EQ(background(), nullptr);
    EXPECT_THROW(LoadSkinPicture("NoSuchPicture"), std::invalid_argument);
}

}  // namespace
