// The skin pictures the build draws into the Resources folder.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QRect>
#include <QString>
#include <string>

#include "platform/files/Resources.h"

namespace {

// One skin picture's file name in the Resources folder, with the width and height in pixels its
// controls show it at.
struct Expected {
    const char* file;
    int width, height;
};

// Every skin picture with the size its controls show it at.
// clang-format off
const Expected kPictures[] = {
    {"ButtonRev.png", 48, 49}, {"ButtonRevHigh.png", 48, 49}, {"ButtonRevDown.png", 48, 49},
    {"ButtonPause.png", 48, 49}, {"ButtonPauseHigh.png", 48, 49}, {"ButtonPauseDown.png", 48, 49},
    {"ButtonPlay.png", 48, 49}, {"ButtonPlayHigh.png", 48, 49}, {"ButtonPlayDown.png", 48, 49},
    {"ButtonMarks.png", 48, 49}, {"ButtonMarksHigh.png", 48, 49}, {"ButtonMarksDown.png", 48, 49},
    {"ButtonRep.png", 48, 49}, {"ButtonRepHigh.png", 48, 49}, {"ButtonRepDown.png", 48, 49},
    {"ButtonSmMinus.png", 31, 33}, {"ButtonSmMinusDown.png", 31, 33},
    {"ButtonSmPluss.png", 31, 33}, {"ButtonSmPlussDown.png", 31, 33},
    {"ButtonSmClear.png", 31, 33}, {"ButtonSmClearHigh.png", 31, 33}, {"ButtonSmClearDown.png", 31, 33},
    {"ButtonSmOut.png", 31, 33}, {"ButtonSmOutHigh.png", 31, 33}, {"ButtonSmOutDown.png", 31, 33},
    {"ButtonSmIn.png", 31, 33}, {"ButtonSmInHigh.png", 31, 33}, {"ButtonSmInDown.png", 31, 33},
    {"ButtonMenuMenu.png", 49, 31}, {"ButtonMenuMenuDown.png", 49, 31},
    {"ButtonMenuLoad.png", 49, 31}, {"ButtonMenuLoadDown.png", 49, 31},
    {"ButtonMenuSave.png", 49, 31}, {"ButtonMenuSaveDown.png", 49, 31},
    {"playlistREVUp.png", 31, 33}, {"playlistREVDown.png", 31, 33},
    {"playlistFWDUp.png", 31, 33}, {"playlistFWDDown.png", 31, 33},
    {"playlistAddUp.png", 49, 31}, {"playlistAddDown.png", 49, 31},
    {"playlistDelUp.png", 49, 31}, {"playlistDelDown.png", 49, 31},
    {"playlistExportUp.png", 49, 31}, {"playlistExportDown.png", 49, 31},
    {"ButtonFramePlus.png", 19, 9}, {"ButtonFramePlusDown.png", 19, 9},
    {"ButtonFrameMinus.png", 19, 9}, {"ButtonFrameMinusDown.png", 19, 9},
    {"LightsGreen.png", 13, 8}, {"LightsYellow.png", 13, 8}, {"LightsGrey.png", 13, 8},
    {"SliderRed.png", 27, 67}, {"SliderGrey.png", 27, 67}, {"SliderBlue.png", 54, 22},
    {"SliderGreen.png", 15, 37},
    {"background.png", 1000, 352}, {"sliderbackground.png", 25, 164},
    {"ButtonMask.png", 48, 49}, {"ButtonSmMask.png", 31, 33},
    {"helppic.jpg", 400, 189},
};
// clang-format on

QString pathOf(const std::string& file) {
    // Builds the full path of a file in the Resources folder; it is used both to load the file and
    // to name where it was looked for in failure messages.
    return QString::fromStdString(platform::ResourcesFolder().Child(file).path().string());
}

// A QImage built from a path is null when the file is missing or unreadable, which the tests check
// with isNull before measuring.
QImage load(const std::string& file) { return QImage(pathOf(file)); }

// The share of pixels, inside the mask when one is given, that two pictures
// show differently.
double differingShare(const QImage& a, const QImage& b, const QImage& mask = {}) {
    // inside counts the pixels compared and differ those that count as changed; their ratio is the
    // share returned.
    int inside = 0, differ = 0;
    // The walk covers a's width and height, so b and the mask are read at the same coordinates and
    // are expected to be at least as large as a.
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            // A mask pixel darker than grey 128 lies outside the visible face and is skipped, so
            // the share weighs only what a masked button shows; a null mask keeps every pixel.
            if (!mask.isNull() && qGray(mask.pixel(x, y)) < 128) continue;
            ++inside;
            QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            // The difference is the sum of the three channel gaps: red 200 against 180 with green
            // and blue equal gives d = 20, which stays under 30 and counts as the same.
            int d = std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) +
                    std::abs(p.blue() - q.blue());
            if (d > 30) ++differ;
        }
    }
    // When the mask hides every pixel, inside stays 0 and the share is 0 rather than a division by
    // zero.
    return inside ? static_cast<double>(differ) / inside : 0;
}

TEST(SkinArtwork, EveryPictureIsThereAtItsSize) {
    // The count pins the table: adding or dropping a picture without changing this number fails
    // here first.
    ASSERT_EQ(std::size(kPictures), 60u);
    for (const auto& e : kPictures) {
        QImage image = load(e.file);
        ASSERT_FALSE(image.isNull()) << e.file << " missing from " << pathOf(e.file).toStdString();
        EXPECT_EQ(image.width(), e.width) << e.file;
        EXPECT_EQ(image.height(), e.height) << e.file;
        // Skin pictures carry no alpha channel; their see-through parts are cut out by the
        // separate mask pictures.
        EXPECT_FALSE(image.hasAlphaChannel()) << e.file << ": transparency comes from the masks";
    }
    // QImageReader::format looks at the file's actual encoding, so this checks that the help
    // picture really holds JPEG data; the next line checks that no PNG of that name sits beside
    // it.
    EXPECT_EQ(QImageReader(pathOf("helppic.jpg")).format(), "jpeg");
    EXPECT_FALSE(platform::ResourcesFolder().Child("helppic.png").Exists());
}

TEST(SkinArtwork, MasksAreGreyRoundShapes) {
    for (const char* name : {"ButtonMask.png", "ButtonSmMask.png"}) {
        QImage mask = load(name);
        ASSERT_FALSE(mask.isNull()) << name;
        // grey stays true only while every pixel has equal red, green and blue; a single coloured
        // pixel turns it false for the rest of the walk.
        bool grey = true;
        for (int y = 0; y < mask.height(); ++y)
            for (int x = 0; x < mask.width(); ++x) {
                QColor c = mask.pixelColor(x, y);
                grey = grey && c.red() == c.green() && c.green() == c.blue();
            }
        EXPECT_TRUE(grey) << name;
        // Opaque (white) in the middle, transparent (black) in the corners.
        EXPECT_EQ(qGray(mask.pixel(mask.width() / 2, mask.height() / 2)), 255) << name;
        // The four corners come from the mask's own size, so the large and the small mask are each
        // checked at their outermost pixels.
        for (QPoint corner :
             {QPoint(0, 0), QPoint(mask.width() - 1, 0), QPoint(0, mask.height() - 1),
              QPoint(mask.width() - 1, mask.height() - 1)})
            EXPECT_EQ(qGray(mask.pixel(corner)), 0) << name;
    }
}

// The picture names, without extension, of one button's faces; png() adds the extension before
// loading.
struct Faces {
    const char* normal;
    const char* lit;  // nullptr: the normal face is also the lit one
    const char* pressed;
    const char* mask;  // nullptr: shown unmasked
};

// The faces of the 26 skin buttons (the steppers and the nudges share theirs).
const Faces kFaces[] = {
    {"ButtonRev", "ButtonRevHigh", "ButtonRevDown", "ButtonMask"},
    {"ButtonPause", "ButtonPauseHigh", "ButtonPauseDown", "ButtonMask"},
    {"ButtonPlay", "ButtonPlayHigh", "ButtonPlayDown", "ButtonMask"},
    {"ButtonMarks", "ButtonMarksHigh", "ButtonMarksDown", "ButtonMask"},
    {"ButtonRep", "ButtonRepHigh", "ButtonRepDown", "ButtonMask"},
    {"ButtonSmMinus", nullptr, "ButtonSmMinusDown", "ButtonSmMask"},
    {"ButtonSmPluss", nullptr, "ButtonSmPlussDown", "ButtonSmMask"},
    {"ButtonSmClear", "ButtonSmClearHigh", "ButtonSmClearDown", "ButtonSmMask"},
    {"ButtonSmOut", "ButtonSmOutHigh", "ButtonSmOutDown", "ButtonSmMask"},
    {"ButtonSmIn", "ButtonSmInHigh", "ButtonSmInDown", "ButtonSmMask"},
    {"ButtonMenuMenu", nullptr, "ButtonMenuMenuDown", nullptr},
    {"ButtonMenuLoad", nullptr, "ButtonMenuLoadDown", nullptr},
    {"ButtonMenuSave", nullptr, "ButtonMenuSaveDown", nullptr},
    {"playlistREVUp", nullptr, "playlistREVDown", nullptr},
    {"playlistFWDUp", nullptr, "playlistFWDDown", nullptr},
    {"playlistAddUp", nullptr, "playlistAddDown", nullptr},
    {"playlistDelUp", nullptr, "playlistDelDown", nullptr},
    {"playlistExportUp", nullptr, "playlistExportDown", nullptr},
    {"ButtonFramePlus", nullptr, "ButtonFramePlusDown", nullptr},
    {"ButtonFrameMinus", nullptr, "ButtonFrameMinusDown", nullptr},
};

// Turns a face name into its file name, for example "ButtonRev" into "ButtonRev.png".
std::string png(const char* name) { return std::string(name) + ".png"; }

TEST(SkinArtwork, LitAndPressedFacesStandOut) {
    for (const auto& f : kFaces) {
        QImage normal = load(png(f.normal));
        // Unmasked buttons pass a null image, which differingShare takes as comparing every pixel.
        QImage mask = f.mask ? load(png(f.mask)) : QImage();
        ASSERT_FALSE(normal.isNull()) << f.normal;
        // Plainly different: a good part of the visible face changes.
        EXPECT_GT(differingShare(normal, load(png(f.pressed)), mask), 0.15) << f.pressed;
        // Buttons without a lit face skip these checks; where one exists, it must differ from both
        // the normal and the pressed face.
        if (f.lit) {
            EXPECT_GT(differingShare(normal, load(png(f.lit)), mask), 0.15) << f.lit;
            EXPECT_GT(differingShare(load(png(f.lit)), load(png(f.pressed)), mask), 0.15) << f.lit;
        }
    }
    // The steppers, the nudges and the transport keys each tell their symbols apart.
    EXPECT_GT(differingShare(load("ButtonSmMinus.png"), load("ButtonSmPluss.png")), 0.01);
    // These pairs are compared unmasked over the whole picture, and a far smaller share is needed
    // than between the faces of one button.
    EXPECT_GT(differingShare(load("ButtonFramePlus.png"), load("ButtonFrameMinus.png")), 0.01);
    const char* transport[] = {"ButtonRev", "ButtonPause", "ButtonPlay", "ButtonMarks",
                               "ButtonRep"};
    for (const char* a : transport)
        for (const char* b : transport)
            if (a != b) {
                EXPECT_GT(differingShare(load(png(a)), load(png(b))), 0.03) << a << " " << b;
            }
}

TEST(SkinArtwork, LightsShowThreeColours) {
    // Each light is sampled at the single pixel (6, 4), inside its 13 by 8 picture.
    QColor green = load("LightsGreen.png").pixelColor(6, 4);
    QColor yellow = load("LightsYellow.png").pixelColor(6, 4);
    QColor grey = load("LightsGrey.png").pixelColor(6, 4);
    EXPECT_GT(green.green(), 2 * green.red());
    EXPECT_GT(green.green(), 2 * green.blue());
    EXPECT_GT(yellow.red(), 180);
    EXPECT_GT(yellow.green(), 150);
    EXPECT_LT(yellow.blue(), 100);
    // value and saturation are QColor's HSV components, from 0 to 255, so the grey light must be
    // dark and only slightly coloured.
    EXPECT_LT(grey.value(), 80);
    EXPECT_LT(grey.saturation(), 90);
}

// The labels draw teal text straight onto the backdrop: their boxes must be
// dark and empty there.
TEST(SkinArtwork, BackdropLeavesTheLabelsAndListADarkEmptyGround) {
    QImage backdrop = load("background.png");
    ASSERT_FALSE(backdrop.isNull());
    // Each rectangle gives x, y, width and height of a control's box on the 1000 by 352 backdrop.
    const QRect clear[] = {
        {29, 24, 417, 19},  {30, 46, 309, 26},   {308, 47, 139, 23}, {380, 179, 68, 20},
        {379, 261, 68, 20}, {379, 304, 68, 21},  {140, 261, 78, 20}, {140, 304, 78, 21},
        {29, 76, 418, 44},  {764, 33, 211, 263},
    };
    for (const QRect& r : clear) {
        // The box's top-left pixel is the reference; every other pixel must equal it exactly for
        // the box to count as empty.
        QRgb first = backdrop.pixel(r.topLeft());
        bool even = true;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                even = even && backdrop.pixel(x, y) == first;
        EXPECT_TRUE(even) << "something is drawn under the control at " << r.x() << "," << r.y();
        EXPECT_LT(qGray(first), 40) << r.x() << "," << r.y();
    }
    // The waveform strip's own ground.
    EXPECT_EQ(backdrop.pixelColor(100, 90), QColor(0x10, 0x16, 0x26));
}

}  // namespace

// Each knob's middle runs along a dark slot in the backdrop over the knob's
// whole travel: tops 43 to 259 (volume), 43 to 189 (treble, bass), lefts 487
// to 552 (pan).
TEST(SkinArtwork, KnobSlotsSpanTheKnobTravels) {
    QImage backdrop = load("background.png");
    ASSERT_FALSE(backdrop.isNull());
    // One knob's path: across stays fixed, from and to bound the moving coordinate, and width and
    // height give the knob picture's size.
    struct Travel {
        const char* knob;
        bool vertical;
        int across;  // the knob's left (vertical) or top (pan), which stays put
        int from, to;
        int width, height;
    } travels[] = {
        {"volume", true, 638, 43, 259, 27, 67},
        {"treble", true, 564, 43, 189, 27, 67},
        {"bass", true, 502, 43, 189, 27, 67},
        {"pan", false, 301, 487, 552, 54, 22},
    };
    // Gives the knob's centre at position at; for volume at top 43 that is (638 + 13, 43 + 33) =
    // (651, 76).
    auto middle = [](const Travel& t, int at) {
        return t.vertical ? QPoint(t.across + t.width / 2, at + t.height / 2)
                          : QPoint(at + t.width / 2, t.across + t.height / 2);
    };
    for (const auto& t : travels) {
        // Every step of the travel, both ends included, must put the centre on a pixel darker than
        // grey 16; the ASSERT ends the test at the first lighter pixel, so one gap is reported
        // only once.
        for (int at = t.from; at <= t.to; ++at)
            ASSERT_LT(qGray(backdrop.pixel(middle(t, at))), 16) << t.knob << " at " << at;
        // Twelve steps beyond either end, the centre must land on lighter ground, so the slot ends
        // near the travel's ends rather than running on.
        EXPECT_GT(qGray(backdrop.pixel(middle(t, t.from - 12))), 16) << t.knob << " slot too long";
        EXPECT_GT(qGray(backdrop.pixel(middle(t, t.to + 12))), 16) << t.knob << " slot too long";
    }
}
