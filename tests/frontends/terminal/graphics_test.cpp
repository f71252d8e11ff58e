// Pictures in real pixels: where the picture is, and what a sixel image cannot hold.
#include <gtest/gtest.h>

#include <memory>

#include "terminal/graphics.h"

namespace {

TEST(PictureArea, TheCellsNeitherGlyphsNorOfOneColour) {
    auto picture = std::make_unique<host::Picture>();
    picture->fill(0x8000);
    frontend::CellGrid cells{};
    EXPECT_EQ(terminal::pictureArea(*picture, cells), std::nullopt);
    (*picture)[(3 * 8 + 5) * 256 + 4 * 8 + 1] = 0x801F; // a red pixel in cell 4, 3
    (*picture)[(20 * 8) * 256 + 30 * 8 + 7] = 0x83E0;   // a green one in cell 30, 20
    (*picture)[(22 * 8) * 256 + 31 * 8] = 0x83E0;       // and in cell 31, 22, a glyph's
    cells[22 * 32 + 31].character = 'A';
    std::optional<terminal::ImageArea> area = terminal::pictureArea(*picture, cells);
    ASSERT_TRUE(area);
    EXPECT_EQ((std::array{area->cellColumn, area->cellRow, area->cellColumns, area->cellRows}),
              (std::array{4, 3, 27, 18}));
}

TEST(SixelImage, ScaledByPixelCentresAndAtMost256Colours) {
    auto picture = std::make_unique<host::Picture>();
    picture->fill(0x8000);
    terminal::ImageArea area{0, 0, 1, 1};
    // One cell, 8x8 pixels, at 4x4: every second pixel; twice as tall: each row twice.
    std::optional<std::string> small = terminal::sixelImage(*picture, area, 4, 16);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->substr(0, 17), "\x1bP0;1;0q\"1;1;4;16");
    for (int at = 0; at < 257; ++at)
        (*picture)[at] = std::uint16_t(at);
    area = {0, 0, 32, 1};
    EXPECT_EQ(terminal::sixelImage(*picture, area, 256, 8), std::nullopt);
    EXPECT_TRUE(terminal::sixelImage(*picture, area, 128, 8)); // every second: 129 colours
}

} // namespace
