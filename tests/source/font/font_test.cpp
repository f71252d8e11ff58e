// Both fonts are read back from screen pixels by matching glyph shapes, so every printable
// glyph must be drawn and unlike every other one.
#include <array>
#include <cstring>
#include <string_view>

#include <gtest/gtest.h>

#include "ds_services_state.h"
#include "font/font.h"

namespace {

using Glyph = std::array<unsigned char, 8>;

constexpr int firstPrintable = 33; // space is blank on purpose
constexpr int lastPrintable = 126;
constexpr std::string_view descenders = ",;_gjpqy";

// The game font is one flat array with eight bytes, one per row, for each code: 'A' is 65, so its
// rows start at byte 520.
Glyph gameGlyph(int code) {
    Glyph glyph;
    std::memcpy(glyph.data(), &font[8 * code], glyph.size());
    return glyph;
}

// The console font is indexed by code first, so no multiplication is needed here. Both readers
// return the same Glyph type, which lets one template check either font.
Glyph consoleGlyph(int code) {
    Glyph glyph;
    std::memcpy(glyph.data(), ds::consoleFont[code], glyph.size());
    return glyph;
}

bool isBlank(const Glyph& glyph) {
    for (unsigned char row : glyph) {
        if (row != 0) {
            return false;
        }
    }
    return true;
}

bool isDescender(int code) {
    return descenders.find(static_cast<char>(code)) != descenders.npos;
}

// Checks the printable range for blank glyphs and for pairs that cannot be told apart.
template <typename GlyphOf> void expectPrintablesDrawnAndDistinct(GlyphOf glyphOf) {
    // Starts after the space, which would fail the blank check. The inner loop stops below code,
    // so each pair is compared once: 94 glyphs give 4371 pairs.
    for (int code = firstPrintable; code <= lastPrintable; ++code) {
        EXPECT_FALSE(isBlank(glyphOf(code))) << "glyph " << code << " is blank";
        for (int other = firstPrintable; other < code; ++other) {
            EXPECT_NE(glyphOf(code), glyphOf(other))
                << "glyphs " << other << " and " << code << " are the same";
        }
    }
}

// 0xcc is 11001100 and 0x33 is 00110011, two rows of each, which makes a checkerboard of 2 by 2
// blocks.
const Glyph filler = {0xcc, 0xcc, 0x33, 0x33, 0xcc, 0xcc, 0x33, 0x33};
const Glyph solid = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};

TEST(GameFont, GivenGlyphsHaveTheirExactRows) {
    struct Case {
        int code;
        Glyph rows;
    };
    // Rows run from top to bottom and the highest bit is the leftmost pixel, so 0x30 at the top of
    // 'A' sets pixels 2 and 3.
    const Case cases[] = {
        {1, solid},
        {32, {0, 0, 0, 0, 0, 0, 0, 0}},
        {'#', {0x6c, 0x6c, 0xfe, 0x6c, 0xfe, 0x6c, 0x6c, 0x00}},
        {'A', {0x30, 0x78, 0xcc, 0xcc, 0xfc, 0xcc, 0xcc, 0x00}},
        {'_', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xfe}},
        {'g', {0x00, 0x00, 0x76, 0xcc, 0xcc, 0x7c, 0x0c, 0xf8}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gameGlyph(c.code), c.rows) << "glyph " << c.code;
    }
}

TEST(GameFont, ControlCodesOtherThanOneShowTheFiller) {
    for (int code = 0; code < 32; ++code) {
        if (code != 1) {
            EXPECT_EQ(gameGlyph(code), filler) << "glyph " << code;
        }
    }
}

// Bit 0 is the rightmost pixel. Keeping it clear leaves a gap between neighbouring letters: the
// underscore's 0xfe passes where 0xff would not.
TEST(GameFont, PrintablesLeaveColumnSevenEmpty) {
    for (int code = 32; code <= lastPrintable; ++code) {
        for (int row = 0; row < 8; ++row) {
            EXPECT_EQ(gameGlyph(code)[row] & 0x01, 0) << "glyph " << code << " row " << row;
        }
    }
}

// Holds in both directions: a listed character must have ink in the bottom row, and an unlisted
// one must not. Changing a glyph's depth therefore means changing the descenders list too.
TEST(GameFont, OnlyDescendersReachRowSeven) {
    for (int code = 32; code <= lastPrintable; ++code) {
        if (isDescender(code)) {
            EXPECT_NE(gameGlyph(code)[7], 0) << "descender " << code << " has no row 7";
        } else {
            EXPECT_EQ(gameGlyph(code)[7], 0) << "glyph " << code << " reaches row 7";
        }
    }
}

// The pairwise check covers codes 33 to 126 only, so the two shapes used by control codes are
// compared separately.
TEST(GameFont, PrintablesAreDrawnDistinctAndUnlikeFillerOrBlock) {
    expectPrintablesDrawnAndDistinct(gameGlyph);
    for (int code = firstPrintable; code <= lastPrintable; ++code) {
        EXPECT_NE(gameGlyph(code), filler) << "glyph " << code;
        EXPECT_NE(gameGlyph(code), solid) << "glyph " << code;
    }
}

TEST(ConsoleFont, SpaceIsBlankAndPrintablesAreDrawnAndDistinct) {
    EXPECT_TRUE(isBlank(consoleGlyph(32)));
    expectPrintablesDrawnAndDistinct(consoleGlyph);
}

// The box is taken from glyph 0 instead of being spelled out, so its drawing can change as long as
// codes 1 to 31 and 127 change with it.
TEST(ConsoleFont, UnprintablesShareOneBoxNoPrintableUses) {
    const Glyph box = consoleGlyph(0);
    EXPECT_FALSE(isBlank(box));
    for (int code = 1; code < 32; ++code) {
        EXPECT_EQ(consoleGlyph(code), box) << "glyph " << code;
    }
    EXPECT_EQ(consoleGlyph(127), box);
    for (int code = firstPrintable; code <= lastPrintable; ++code) {
        EXPECT_NE(consoleGlyph(code), box) << "glyph " << code;
    }
}

// All 128 codes are covered, so the box must keep the column clear as well. The game font's rule
// starts at 32, because its filler and solid block do set bit 0.
TEST(ConsoleFont, ColumnSevenStaysEmptySoCellsNeverTouch) {
    for (int code = 0; code < 128; ++code) {
        for (int row = 0; row < 8; ++row) {
            EXPECT_EQ(consoleGlyph(code)[row] & 0x01, 0) << "glyph " << code << " row " << row;
        }
    }
}

} // namespace
