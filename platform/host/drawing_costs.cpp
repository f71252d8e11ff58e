// The drawing library writes the back buffer through plain pointers, which the model does not
// see; the time each routine takes on the DS is charged here instead, as it is called. Every
// program that links the game links these in its place (--wrap, set by host_model), and each
// then calls the routine itself. The costs are those of the routine's work: pixels filled,
// glyphs and their set pixels, the pixels of a line.
#include <cstdint>

#include "ds_access.h"

extern const unsigned char font[1016]; // the game's 8 x 8 glyphs, one byte a row

namespace {

constexpr int fontGlyphs = 127; // codes past the table draw glyph 0, as the library does

int setPixels(std::uint8_t code) {
    static int counts[fontGlyphs];
    static bool counted;
    if (!counted) {
        for (int glyph = 0; glyph < fontGlyphs; ++glyph)
            for (int row = 0; row < 8; ++row)
                counts[glyph] += __builtin_popcount(font[glyph * 8 + row]);
        counted = true;
    }
    return counts[code < fontGlyphs ? code : 0];
}

// The glyphs a string routine draws on its grid of cells x cells, as it walks the string.
void chargeString(std::uint32_t x, std::uint32_t y, const char* text, std::uint32_t cells,
                  std::uint32_t mag, host::Cost glyph) {
    host::spend(host::Cost::printCall, 1);
    std::uint32_t glyphs = 0;
    std::uint32_t pixels = 0;
    for (; *text != 0 && x < cells && y < cells; ++text) {
        ++glyphs;
        pixels += std::uint32_t(setPixels(std::uint8_t(*text))) * mag * mag;
        if (++x == cells) {
            x = 0;
            ++y;
        }
    }
    host::spend(glyph, glyphs);
    host::spend(host::Cost::glyphPixel, pixels);
}

std::uint32_t distance(std::uint32_t from, std::uint32_t to) {
    std::int32_t d = std::int32_t(to - from);
    return std::uint32_t(d < 0 ? -d : d);
}

} // namespace

extern "C" {

void __real__Z10pgFillvramj(std::uint32_t color);
void __wrap__Z10pgFillvramj(std::uint32_t color) {
    host::spend(host::Cost::fill, 1);
    __real__Z10pgFillvramj(color);
}

void __real__Z7pgPrintjjjPKc(std::uint32_t x, std::uint32_t y, std::uint32_t color,
                             const char* text);
void __wrap__Z7pgPrintjjjPKc(std::uint32_t x, std::uint32_t y, std::uint32_t color,
                             const char* text) {
    chargeString(x, y, text, 32, 1, host::Cost::glyph1x);
    __real__Z7pgPrintjjjPKc(x, y, color, text);
}

void __real__Z8pgPrint2jjjPKc(std::uint32_t x, std::uint32_t y, std::uint32_t color,
                              const char* text);
void __wrap__Z8pgPrint2jjjPKc(std::uint32_t x, std::uint32_t y, std::uint32_t color,
                              const char* text) {
    chargeString(x, y, text, 16, 2, host::Cost::glyph2x);
    __real__Z8pgPrint2jjjPKc(x, y, color, text);
}

void __real__Z8pgPrint4jjjPKc(std::uint32_t x, std::uint32_t y, std::uint32_t color,
                              const char* text);
void __wrap__Z8pgPrint4jjjPKc(std::uint32_t x, std::uint32_t y, std::uint32_t color,
                              const char* text) {
    chargeString(x, y, text, 8, 4, host::Cost::glyph4x);
    __real__Z8pgPrint4jjjPKc(x, y, color, text);
}

void __real__Z9pgPutLinejjjjj(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1,
                              std::uint32_t y1, std::uint32_t color);
void __wrap__Z9pgPutLinejjjjj(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1,
                              std::uint32_t y1, std::uint32_t color) {
    std::uint32_t dx = distance(x0, x1);
    std::uint32_t dy = distance(y0, y1);
    host::spend(host::Cost::lineCall, 1);
    host::spend(host::Cost::linePixel, (dy > dx ? dy : dx) + 1);
    __real__Z9pgPutLinejjjjj(x0, y0, x1, y1, color);
}

} // extern "C"
