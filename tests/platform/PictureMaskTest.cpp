// A mask's grey level sets how opaque the picture is under it.

#include <gtest/gtest.h>

#include "platform/gui/Picture.h"

using platform::Picture;

TEST(PictureMask, GreyLevelBecomesOpacityWithinTheMaskOnly) {
    Picture pic(4, 2);
    {
        auto g = pic.graphics();
        g->ForeColor = 0xFF0000;
        g->FillRect(0, 0, 4, 2);
    }
    Picture mask(3, 1);  // smaller than the picture: the rest keeps its opacity
    mask.graphics()->Pixel(0, 0, 0x000000);
    mask.graphics()->Pixel(1, 0, 0x808080);
    mask.graphics()->Pixel(2, 0, 0xFFFFFF);
    pic.ApplyMask(mask);
    EXPECT_EQ(pic.AlphaAt(0, 0), 0);
    EXPECT_EQ(pic.AlphaAt(1, 0), 0x80);
    EXPECT_EQ(pic.AlphaAt(2, 0), 255);
    EXPECT_EQ(pic.AlphaAt(3, 0), 255);
    EXPECT_EQ(pic.AlphaAt(0, 1), 255);
    EXPECT_EQ(pic.PixelAt(1, 0), 0xFF0000u);  // the colour stays
}
