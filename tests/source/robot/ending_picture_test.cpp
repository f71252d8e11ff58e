// The ending picture as the game receives it from the build: what the sub engine is given and
// where each colour lies on the lower screen.
#include <algorithm>
#include <array>
#include <cstdint>

#include <gtest/gtest.h>

#include "robot/ending_picture.h"

namespace {

constexpr int width = 256;
// Eight rows more than the screen shows; a test below requires them to be index 0.
constexpr int height = 200;
constexpr int visibleRows = 192;
constexpr int usedEntries = 6;

// An empty box turned inside out, so the first pixel counted sets all four edges. An index that
// never occurs keeps count 0.
struct Extent {
    int count = 0;
    int left = width, right = -1, top = height, bottom = -1;
};

// Where each palette index occurs, as a bounding box and a pixel count.
std::array<Extent, 256> extentsByIndex() {
    std::array<Extent, 256> extents;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The picture has one byte per pixel, row after row: (3,2) is byte 515. A byte is at
            // most 255, so it cannot run past the 256 extents.
            Extent& e = extents[ICON0_img_bin[y * width + x]];
            ++e.count;
            e.left = std::min(e.left, x);
            e.right = std::max(e.right, x);
            e.top = std::min(e.top, y);
            e.bottom = std::max(e.bottom, y);
        }
    }
    return extents;
}

unsigned paletteEntry(int index) {
    // Each entry is two bytes, low byte first.
    return ICON0_pal_bin[2 * index] | ICON0_pal_bin[2 * index + 1] << 8;
}

unsigned dsColour(unsigned red, unsigned green, unsigned blue) {
    // Five bits per channel with red lowest: a green of 29 gives 29 << 5 = 0x03A0. Arguments must
    // be 0-31 or they run into the next channel.
    return red | green << 5 | blue << 10;
}

TEST(EndingPicture, ArraysHaveTheSizesAndAlignmentTheCopyNeeds) {
    // 256 * 200 pixels of one byte, and 256 palette entries of two bytes.
    EXPECT_EQ(ICON0_img_bin_size, 51200u);
    EXPECT_EQ(ICON0_pal_bin_size, 512u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(ICON0_img_bin) % 4, 0u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(ICON0_pal_bin) % 4, 0u);
}

TEST(EndingPicture, PaletteHoldsTheSixColoursAndNothingElse) {
    // The order matters, since the position in this list is the palette index.
    const unsigned expected[usedEntries] = {
        dsColour(0, 0, 0),    dsColour(0, 29, 0),  dsColour(29, 10, 10),
        dsColour(21, 21, 21), dsColour(25, 14, 6), dsColour(29, 29, 29),
    };
    for (int index = 0; index < 256; ++index) {
        EXPECT_EQ(paletteEntry(index), index < usedEntries ? expected[index] : 0u)
            << "palette entry " << index;
    }
}

TEST(EndingPicture, RowsBelowTheScreenAreBackground) {
    for (int y = visibleRows; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Stops at the first wrong pixel, so a shifted picture does not report up to 2048 of
            // them.
            ASSERT_EQ(ICON0_img_bin[y * width + x], 0) << "pixel " << x << "," << y;
        }
    }
}

TEST(EndingPicture, EachColourAppearsOnlyWhereItBelongs) {
    struct Region {
        int index;
        const char* part;
        int left, right, top, bottom;
    };
    // The bounds are inclusive. Four colours share the box of the drawing, while the title word
    // lies below it and may reach row 191, the last one on the screen.
    const Region regions[] = {
        {1, "eyes", 120, 252, 5, 156},       {2, "nose", 120, 252, 5, 156},
        {3, "title word", 6, 231, 172, 191}, {4, "outline", 120, 252, 5, 156},
        {5, "whiskers", 120, 252, 5, 156},
    };
    const std::array<Extent, 256> extents = extentsByIndex();
    for (const Region& r : regions) {
        const Extent& e = extents[r.index];
        // The count has to be tested as well. An index that never occurs has left = 256 and right
        // = -1, which would pass all four bounds below.
        EXPECT_GT(e.count, 0) << "no pixel of the " << r.part << " (index " << r.index << ")";
        EXPECT_GE(e.left, r.left) << r.part;
        EXPECT_LE(e.right, r.right) << r.part;
        EXPECT_GE(e.top, r.top) << r.part;
        EXPECT_LE(e.bottom, r.bottom) << r.part;
    }
    for (int index = usedEntries; index < 256; ++index) {
        EXPECT_EQ(extents[index].count, 0) << "index " << index << " is used";
    }
}

} // namespace
