/*
 * Recognises characters by shape: each printable glyph becomes a 64-bit mask, and the pixels of
 * each colour in a cell are packed the same way and looked up.
 */
#include "text_view.h"

#include <unordered_map>

namespace frontend {

namespace {

std::uint64_t glyphMask(const unsigned char* rows) {
    std::uint64_t mask = 0;
    for (int row = 0; row < 8; ++row)
        mask |= std::uint64_t(rows[row]) << (row * 8);
    return mask;
}

} // namespace

std::string readText(const host::Picture& picture, GlyphTable glyphs) {
    std::unordered_map<std::uint64_t, char> byShape;
    // Runs downwards so that of two codes with the same glyph the lower one stays. Space is left
    // out, as an unmatched cell shows it anyway.
    for (int code = 126; code >= 33; --code)
        byShape[glyphMask(glyphs[code])] = char(code);

    std::string text;
    for (int cellRow = 0; cellRow < 24; ++cellRow) {
        for (int cellColumn = 0; cellColumn < 32; ++cellColumn) {
            // Cell row 2, column 3 starts at 2 * 8 * 256 + 3 * 8 = 4120.
            const std::uint16_t* origin = picture.data() + cellRow * 8 * 256 + cellColumn * 8;
            char shown = ' ';
            // One mask per colour present in the cell, the first matching glyph wins.
            std::uint64_t done = 0;
            for (int i = 0; i < 64 && shown == ' '; ++i) {
                // done numbers pixels from left to right, while mask has the leftmost pixel in bit
                // 7 of its row.
                if (done & (std::uint64_t(1) << i))
                    continue;
                std::uint16_t colour = origin[(i / 8) * 256 + i % 8];
                std::uint64_t mask = 0;
                for (int j = i; j < 64; ++j) {
                    if (origin[(j / 8) * 256 + j % 8] == colour)
                        mask |= std::uint64_t(0x80 >> (j % 8)) << ((j / 8) * 8);
                    if (origin[(j / 8) * 256 + j % 8] == colour)
                        done |= std::uint64_t(1) << j;
                }
                auto match = byShape.find(mask);
                if (match != byShape.end())
                    shown = match->second;
            }
            text += shown;
        }
        text += '\n';
    }
    return text;
}

} // namespace frontend
