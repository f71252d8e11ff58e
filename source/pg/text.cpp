// Glyph and string drawing from the built-in font.
#include "font/font.h"
#include "pg.h"

#define FONT_GLYPHS 127

void pgPutChar(std::uint32_t x, std::uint32_t y, std::uint32_t color, std::uint32_t bgcolor,
               std::uint8_t ch, std::uint8_t drawfg, std::uint8_t drawbg, std::uint8_t mag) {
    // Codes past the table have no glyph; they draw the filler rather than read beyond it.
    const unsigned char* glyph = &font[(ch < FONT_GLYPHS ? ch : 0) * 8];
    std::uint8_t* rowStart = pgGetVramAddr(x, y);
    for (int row = 0; row < 8; row++) {
        for (std::uint8_t my = 0; my < mag; my++) {
            std::uint16_t* pixel = (std::uint16_t*)rowStart;
            for (int column = 0; column < 8; column++) {
                bool set = glyph[row] & (0x80 >> column);
                for (std::uint8_t mx = 0; mx < mag; mx++) {
                    if (set && drawfg)
                        *pixel = (std::uint16_t)color;
                    else if (!set && drawbg)
                        *pixel = (std::uint16_t)bgcolor;
                    pixel++;
                }
            }
            rowStart += 256 * 2;
        }
    }
}

// Draws on a grid of square cells, wrapping to the next row and stopping at the grid's end.
static void printOnGrid(std::uint32_t x, std::uint32_t y, std::uint32_t color, const char* str,
                        std::uint32_t cell, std::uint32_t cells, std::uint8_t mag) {
    while (*str != 0 && x < cells && y < cells) {
        pgPutChar(x * cell, y * cell, color, 0, (std::uint8_t)*str, 1, 0, mag);
        x++;
        if (x == cells) {
            x = 0;
            y++;
        }
        str++;
    }
}

void pgPrint(std::uint32_t x, std::uint32_t y, std::uint32_t color, const char* str) {
    printOnGrid(x, y, color, str, 8, 32, 1);
}

void pgPrint2(std::uint32_t x, std::uint32_t y, std::uint32_t color, const char* str) {
    printOnGrid(x, y, color, str, 16, 16, 2);
}

void pgPrint4(std::uint32_t x, std::uint32_t y, std::uint32_t color, const char* str) {
    printOnGrid(x, y, color, str, 32, 8, 4);
}
