// The four placeholder pictures, pixel for pixel.

#include <gtest/gtest.h>

#include "engine/WavePictures.h"
#include "tests/support/QtTestApp.h"

namespace {

using wave::Placeholder;

// Each placeholder must be 836 x 44 with row 22 wholly in the case's midline colour. Any other
// pixel that is not 0x101626 counts as text and must be exactly 0x008B9D. That lets the loop count
// the text pixels and find the box around them.
TEST(WavePictures, PlaceholdersArePixelExact) {
    testsupport::ensureQtApp();
    struct Case {
        Placeholder kind;
        platform::Color midline;
        bool hasText;
    } cases[] = {
        {Placeholder::Flat, 0x008B9D, false},
        {Placeholder::Generating, 0x008B9D, true},
        {Placeholder::Failure, 0x8E0000, false},
        {Placeholder::Timeout, 0x600000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        auto pic = wave::makePlaceholder(c.kind);
        ASSERT_EQ(pic->Width(), 836);
        ASSERT_EQ(pic->Height(), 44);
        int textPixels = 0;
        // The bounds start inverted (left at the width, right at -1) so that the first text pixel
        // sets all four. On a picture without text they stay inverted, and the no-text branch
        // below never reads them.
        int left = 836, right = -1, top = 44, bottom = -1;
        for (int y = 0; y < 44; ++y) {
            for (int x = 0; x < 836; ++x) {
                const platform::Color p = pic->PixelAt(x, y);
                if (y == 22) {
                    ASSERT_EQ(p, c.midline) << x;
                } else if (p != 0x101626) {
                    // Text: the waveform colour only, no blended edge pixels.
                    ASSERT_EQ(p, 0x008B9D) << x << "," << y;
                    ++textPixels;
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        // A picture without text must have no pixel off the background outside row 22. The
        // continue skips the box checks, whose bounds are still inverted here.
        if (!c.hasText) {
            EXPECT_EQ(textPixels, 0);
            continue;
        }
        EXPECT_GT(textPixels, 20);
        EXPECT_GE(left, 10);  // starts at x 10
        EXPECT_LT(left, 13);
        EXPECT_LE(bottom, 37 + 3);  // sits on baseline 37 (descenders below it)
        EXPECT_GE(bottom, 36);
        // The text lies wholly below the midline row and in the left half, so top is past 22 and
        // right is under 418.
        EXPECT_GT(top, 22);
        EXPECT_LT(right, 836 / 2);
    }
}

// Rows 23 to 43 are scanned column by column, and a later x overwrites an earlier one. So
// rightmost[i] ends as the largest x holding 0x008B9D, or 0 when none does.
TEST(WavePictures, GeneratingAndTimeoutTextsDiffer) {
    testsupport::ensureQtApp();
    auto generating = wave::makePlaceholder(Placeholder::Generating);
    auto timeout = wave::makePlaceholder(Placeholder::Timeout);
    int rightmost[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        const auto& pic = i == 0 ? generating : timeout;
        for (int x = 0; x < 836; ++x) {
            for (int y = 23; y < 44; ++y) {
                if (pic->PixelAt(x, y) == 0x008B9D) rightmost[i] = x;
            }
        }
    }
    // "Generating waveform..." runs much further right than "Timeout".
    EXPECT_GT(rightmost[0], rightmost[1] + 50);
}

}  // namespace
