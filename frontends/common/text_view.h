// Reads text back from displayed pixels: a cell shows a character when the pixels of one
// colour in it are exactly that character's glyph.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "host_model.h"

namespace frontend {

// Glyphs for codes 0-127, 8 rows each, bit 7 leftmost.
using GlyphTable = const unsigned char (*)[8];

inline constexpr int cellColumns = host::screenWidth / 8;
inline constexpr int cellRows = host::screenHeight / 8;

// One 8x8 cell of a screen as read back. A glyph cell has `character` set (33-126), drawn in
// `ink` on `paper`, the mean of its other pixels. Any other cell has character 0; `upper` and
// `lower` are then the mean colours of its top and bottom four pixel rows. Colours are BGR555.
struct CellLook {
    char character = 0;
    std::uint16_t ink = 0;
    std::uint16_t paper = 0;
    std::uint16_t upper = 0;
    std::uint16_t lower = 0;
    bool operator==(const CellLook&) const = default;
};

using CellGrid = std::array<CellLook, cellColumns * cellRows>; // row by row

CellGrid readCells(const host::Picture& picture, GlyphTable glyphs);
// 24 lines of exactly 32 characters, each followed by a newline; a space for a cell that is
// no glyph.
std::string readText(const host::Picture& picture, GlyphTable glyphs);

// The fonts the two screens show text in right now: the game's own font on the main engine's
// screen, the console's on the other.
struct ScreenFonts {
    GlyphTable upper;
    GlyphTable lower;
};
ScreenFonts screenFonts();

} // namespace frontend
