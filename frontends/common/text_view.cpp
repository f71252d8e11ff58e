/*
 * Recognises text in a picture by matching exact pixel shapes against a font's glyphs, so one
 * stray pixel of the ink colour spoils the match. readCells packs the glyphs into 64-bit masks
 * once per call and looks up each 8x8 cell's one-colour masks among them; readText turns the cells
 * into lines. Glyph and cell masks must share one bit order, or nothing matches.
 */
#include "common/text_view.h"

#include <unordered_map>

#include "ds_services_state.h"
#include "font/font.h"

namespace frontend {

namespace {

// Row 0 fills the lowest byte: a glyph with only its top left pixel set has 0x80 in row 0 and
// gives the mask 0x80.
std::uint64_t glyphMask(const unsigned char* rows) {
    std::uint64_t mask = 0;
    for (int row = 0; row < 8; ++row)
        mask |= std::uint64_t(rows[row]) << (row * 8);
    return mask;
}

// Sums of the three 5-bit channels, for a mean colour.
struct ColourSum {
    unsigned red = 0, green = 0, blue = 0, count = 0;
    void add(std::uint16_t colour) {
        red += colour & 31;
        green += (colour >> 5) & 31;
        blue += (colour >> 10) & 31;
        ++count;
    }
    std::uint16_t mean() const {
        if (count == 0)
            return 0;
        // Half the count is added to round to nearest: a sum of 31 over 2 pixels gives (31 + 1) /
        // 2 = 16. The mean stays within 31, so the shifted channels cannot overlap.
        auto channel = [this](unsigned sum) { return (sum + count / 2) / count; };
        return std::uint16_t(channel(red) | channel(green) << 5 | channel(blue) << 10);
    }
};

class ShapeTable {
  public:
    explicit ShapeTable(GlyphTable glyphs) {
        // Lowest code last, so that it wins where two codes share a shape.
        for (int code = 126; code >= 33; --code)
            byShape_[glyphMask(glyphs[code])] = char(code);
    }
    char find(std::uint64_t mask) const {
        auto match = byShape_.find(mask);
        return match == byShape_.end() ? 0 : match->second;
    }

  private:
    std::unordered_map<std::uint64_t, char> byShape_;
};

// Bit (row * 8 + 7 - column) for the pixel at row, column: the layout of glyphMask.
std::uint64_t pixelBit(int pixel) {
    return std::uint64_t(0x80 >> (pixel % 8)) << ((pixel / 8) * 8);
}

CellLook readCell(const std::uint16_t* origin, const ShapeTable& shapes) {
    auto at = [origin](int pixel) { return origin[(pixel / 8) * host::screenWidth + pixel % 8]; };
    CellLook look;
    // One mask per colour present in the cell, in the order the colours first appear; the
    // first that is a glyph wins.
    std::uint64_t done = 0;
    for (int i = 0; i < 64 && look.character == 0; ++i) {
        if (done & (std::uint64_t(1) << i))
            continue;
        std::uint16_t colour = at(i);
        std::uint64_t mask = 0;
        // Starting at i is enough: an earlier pixel of this colour would have marked pixel i as
        // done.
        for (int j = i; j < 64; ++j) {
            if (at(j) == colour) {
                mask |= pixelBit(j);
                done |= std::uint64_t(1) << j;
            }
        }
        if (char character = shapes.find(mask)) {
            look.character = character;
            look.ink = colour;
            ColourSum rest;
            for (int j = 0; j < 64; ++j)
                if (!(mask & pixelBit(j)))
                    rest.add(at(j));
            // A glyph that covers all 64 pixels leaves nothing to average, and paper is then 0.
            look.paper = rest.mean();
        }
    }
    ColourSum top, bottom;
    for (int j = 0; j < 64; ++j)
        (j < 32 ? top : bottom).add(at(j));
    look.upper = top.mean();
    look.lower = bottom.mean();
    return look;
}

} // namespace

CellGrid readCells(const host::Picture& picture, GlyphTable glyphs) {
    ShapeTable shapes(glyphs);
    CellGrid cells;
    for (int row = 0; row < cellRows; ++row)
        for (int column = 0; column < cellColumns; ++column)
            cells[row * cellColumns + column] =
                readCell(picture.data() + row * 8 * host::screenWidth + column * 8, shapes);
    return cells;
}

std::string readText(const host::Picture& picture, GlyphTable glyphs) {
    CellGrid cells = readCells(picture, glyphs);
    std::string text;
    for (int row = 0; row < cellRows; ++row) {
        for (int column = 0; column < cellColumns; ++column) {
            char character = cells[row * cellColumns + column].character;
            text += character != 0 ? character : ' ';
        }
        text += '\n';
    }
    return text;
}

ScreenFonts screenFonts() {
    // ShapeTable reads up to code 126, so the font must hold at least 127 glyphs of 8 bytes, back
    // to back.
    auto gameFont = reinterpret_cast<GlyphTable>(font);
    if (host::mainEngineOnUpperScreen())
        return {gameFont, ds::consoleFont};
    return {ds::consoleFont, gameFont};
}

} // namespace frontend
