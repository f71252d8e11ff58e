// Display set-up, double buffering and the pixel primitives.
#include "pg.h"

#include "ds_services.h"

// Keeps two 256 x 256 pages of 16-bit pixels in main background memory, one shown and one drawn
// into. The drawing routines reach the hidden page through pgGetVramAddr, so their work appears
// only after a flip, which swaps the pages without copying. The next frame therefore starts on an
// older picture and has to be cleared or redrawn. pgInit must run first, since it sets both page
// pointers.
std::uint16_t* frontBuffer;
std::uint16_t* backBuffer;

void pgInit() {
    videoSetMode(MODE_5_2D | DISPLAY_BG3_ACTIVE | DISPLAY_SPR_1D_BMP);
    videoSetModeSub(MODE_0_2D | DISPLAY_BG0_ACTIVE);
    vramSetMainBanks(VRAM_A_MAIN_BG, VRAM_B_MAIN_BG, VRAM_C_SUB_BG, VRAM_D_LCD);
    SUB_BG0_CR = BG_MAP_BASE(31);
    BG_PALETTE_SUB[255] = 0x7FFF;
    consoleInitDefault(SCREEN_BASE_BLOCK_SUB(31), CHAR_BASE_BLOCK_SUB(0), 16);
    lcdSwap();

    BG3_CR = BG_BMP16_256x256 | BG_BMP_BASE(0);
    // The matrix is 8.8 fixed point: 256 is 1.0, so bitmap pixels map one to one to the screen.
    BG3_XDX = 256;
    BG3_XDY = 0;
    BG3_YDX = 0;
    BG3_YDY = 256;
    BG3_CX = 0;
    BG3_CY = 0;

    frontBuffer = BG_GFX;
    backBuffer = BG_GFX + 256 * 256;
}

// Returns at the start of scanline 193, early in the vertical blank.
void pgWaitV() {
    while (VCOUNT != 192) {
    }
    while (VCOUNT == 192) {
    }
}

void pgWaitVn(std::uint32_t /*count: one wait, whatever it says*/) {
    pgWaitV();
}

void pgScreenFlip() {
    std::uint16_t* shown = frontBuffer;
    frontBuffer = backBuffer;
    backBuffer = shown;
    // The base counts 16 KB blocks: 8 * 16384 = 131072 bytes, the 256 * 256 * 2 between the pages.
    // The XOR alternates bases 0 and 8, so it must stay in step with the pointer swap.
    BG3_CR ^= BG_BMP_BASE(8);
}

void pgScreenFlipV() {
    pgWaitV();
    pgScreenFlip();
}

// Pixel (10, 3) lies 2 * (3 * 256 + 10) = 1556 bytes in. Nothing is clipped: x = 256 is the first
// pixel of the next row.
std::uint8_t* pgGetVramAddr(std::uint32_t x, std::uint32_t y) {
    return (std::uint8_t*)backBuffer + 2 * (y * 256 + x);
}

void pgPutPoint(std::uint32_t x, std::uint32_t y, std::uint32_t color) {
    *(std::uint16_t*)pgGetVramAddr(x, y) = (std::uint16_t)color;
}

static std::int32_t absolute(std::int32_t value) {
    return value < 0 ? -value : value;
}

// Bresenham along the major axis; the minor coordinate steps once twice the error reaches the
// major difference.
void pgPutLine(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1,
               std::uint32_t color) {
    bool steep = absolute((std::int32_t)(y1 - y0)) > absolute((std::int32_t)(x1 - x0));
    if (steep) {
        std::uint32_t t = x0;
        x0 = y0;
        y0 = t;
        t = x1;
        x1 = y1;
        y1 = t;
    }
    std::int32_t dx = absolute((std::int32_t)(x1 - x0));
    std::int32_t dy = absolute((std::int32_t)(y1 - y0));
    std::int32_t err = 0;
    std::int32_t deltaerr = dy;
    std::uint32_t x = x0;
    std::uint32_t y = y0;
    std::uint32_t xstep = x0 < x1 ? 1 : (std::uint32_t)-1;
    std::uint32_t ystep = y0 < y1 ? 1 : (std::uint32_t)-1;

    if (steep)
        pgPutPoint(y, x, color);
    else
        pgPutPoint(x, y, color);
    // From (0, 0) to (5, 2), dx is 5 and deltaerr 2, and the points for x = 0 to 5 get y = 0, 0,
    // 1, 1, 2, 2.
    while (x != x1) {
        x += xstep;
        err += deltaerr;
        if (2 * err >= dx) {
            y += ystep;
            err -= dx;
        }
        if (steep)
            pgPutPoint(y, x, color);
        else
            pgPutPoint(x, y, color);
    }
}

std::uint32_t pgRGB(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    // Channels run 0-31 and are not masked, so a larger red carries into green. Bit 15 stays
    // clear; a visible pixel needs 0x8000 added.
    return r + g * 32 + b * 1024;
}

void pgFillvram(std::uint32_t color) {
    std::uint16_t* pixel = (std::uint16_t*)pgGetVramAddr(0, 0);
    for (int i = 0; i < 256 * 256; i++)
        *pixel++ = (std::uint16_t)color;
}

void pgBitBlt(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h, std::uint32_t mag,
              const std::uint16_t* d) {
    std::uint16_t* row = (std::uint16_t*)pgGetVramAddr(x, y);
    for (std::uint32_t r = 0; r < h; r++) {
        for (std::uint32_t my = 0; my < mag; my++) {
            std::uint16_t* pixel = row;
            for (std::uint32_t k = 0; k < w; k++)
                for (std::uint32_t mx = 0; mx < mag; mx++)
                    *pixel++ = d[r * w + k];
            row += 256;
        }
    }
}

// As pgBitBlt for one 8-row tile of stride 8, leaving the destination where the source holds
// the key colour.
void pgSpriteBlt(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t mag,
                 const std::uint16_t* d) {
    const std::uint16_t key = 0x4200;
    std::uint16_t* row = (std::uint16_t*)pgGetVramAddr(x, y);
    for (std::uint32_t r = 0; r < 8; r++) {
        for (std::uint32_t my = 0; my < mag; my++) {
            std::uint16_t* pixel = row;
            for (std::uint32_t k = 0; k < w; k++) {
                std::uint16_t value = d[r * 8 + k];
                // The pointer advances for skipped pixels too, which keeps the rest of the row in
                // its columns.
                for (std::uint32_t mx = 0; mx < mag; mx++, pixel++)
                    if (value != key)
                        *pixel = value;
            }
            row += 256;
        }
    }
}
