// Reads text back from displayed pixels: a cell shows a character when the pixels of one
// colour in it are exactly that character's glyph.
#pragma once

#include <string>

#include "machine.h"

namespace frontend {

// Glyphs for codes 0-127, 8 rows each, bit 7 leftmost.
using GlyphTable = const unsigned char (*)[8];

// 24 lines of exactly 32 characters, each followed by a newline.
std::string readText(const host::Picture& picture, GlyphTable glyphs);

} // namespace frontend
