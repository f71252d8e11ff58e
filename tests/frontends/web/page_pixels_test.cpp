// The page's pixels: after every update the RGBA buffer is the whole of both screens as now,
// though only the rectangle that changed was converted, and that rectangle is the smallest
// holding every changed pixel.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/ds_colour.h"
#include "web/page_pixels.h"

namespace {

using host::screenHeight;
using host::screenWidth;

struct Pixel {
    int x;
    int y;
};

// The buffer holds the upper screen and then the lower, four bytes a pixel with alpha always 0xFF.
// ASSERT leaves this helper at the first wrong byte, which avoids a failure for each of the
// thousands of pixels after it.
void expectBufferShows(const web::PagePixels& pixels, const host::Screens& screens) {
    const std::uint8_t* rgba = pixels.data();
    for (const host::Picture* picture : {&screens.upper, &screens.lower})
        for (std::uint16_t pixel : *picture) {
            frontend::Rgb rgb = frontend::rgbOf(pixel);
            ASSERT_EQ(rgba[0], rgb.red);
            ASSERT_EQ(rgba[1], rgb.green);
            ASSERT_EQ(rgba[2], rgb.blue);
            ASSERT_EQ(rgba[3], 0xFF);
            rgba += 4;
        }
}

void expectArea(const web::ChangedArea& area, int left, int top, int width, int height) {
    EXPECT_EQ(area.left, left);
    EXPECT_EQ(area.top, top);
    EXPECT_EQ(area.width, width);
    EXPECT_EQ(area.height, height);
}

TEST(PagePixels, FirstUpdateIsWholeAndAnUnchangedOneIsEmpty) {
    // make_unique zeroes the pixels, so a first update that merely compared them with a zeroed
    // copy would find no change.
    auto screens = std::make_unique<host::Screens>();
    web::PagePixels pixels;
    web::ChangedScreens first = pixels.update(*screens); // blank: all black, still drawn
    expectArea(first.upper, 0, 0, screenWidth, screenHeight);
    expectArea(first.lower, 0, 0, screenWidth, screenHeight);
    expectBufferShows(pixels, *screens);
    web::ChangedScreens again = pixels.update(*screens);
    EXPECT_TRUE(again.upper.empty());
    EXPECT_TRUE(again.lower.empty());
}

TEST(PagePixels, ChangedAreaIsTheSmallestRectangleAroundTheChanges) {
    struct Case {
        std::vector<Pixel> changed;
        int left, top, width, height;
    };
    // Both edges count: columns 90 to 110 are 21 wide and rows 40 to 50 are 11 high. No single
    // pixel need touch two edges.
    const Case cases[] = {
        {{{0, 0}}, 0, 0, 1, 1},
        {{{255, 191}}, 255, 191, 1, 1},
        {{{255, 0}, {0, 191}}, 0, 0, 256, 192},
        {{{100, 40}, {90, 50}, {110, 45}}, 90, 40, 21, 11},
        {{{3, 7}, {3, 8}, {4, 7}}, 3, 7, 2, 2},
        {{{64, 100}, {191, 100}}, 64, 100, 128, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "first changed pixel " << c.changed[0].x << "," << c.changed[0].y);
        auto screens = std::make_unique<host::Screens>();
        // A varied picture, so that a pixel converted from the wrong place shows up. Bit 15 stays
        // clear.
        for (std::size_t i = 0; i < screens->upper.size(); ++i)
            screens->lower[i] = screens->upper[i] = std::uint16_t(i * 7 & 0x7FFF);
        web::PagePixels pixels;
        pixels.update(*screens);
        // 0x4211 flips bits 0, 4, 9 and 14, which changes red, green and blue at once. The same
        // XOR a second time restores the pixel.
        for (const Pixel& p : c.changed)
            screens->lower[p.y * screenWidth + p.x] ^= 0x4211;
        web::ChangedScreens changed = pixels.update(*screens);
        EXPECT_TRUE(changed.upper.empty());
        expectArea(changed.lower, c.left, c.top, c.width, c.height);
        // Compares both screens whole, so pixels outside the rectangle must have kept their
        // earlier conversion.
        expectBufferShows(pixels, *screens);
        // Back as it was: the same rectangle again, measured against what was last shown.
        for (const Pixel& p : c.changed)
            screens->lower[p.y * screenWidth + p.x] ^= 0x4211;
        expectArea(pixels.update(*screens).lower, c.left, c.top, c.width, c.height);
        expectBufferShows(pixels, *screens);
    }
}

} // namespace
