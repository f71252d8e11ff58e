// Scan-out of one line of one 2D engine, from its registers and memory as they are while the
// line is drawn. Settings the model does not implement stop the run rather than show a wrong
// picture.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "model_state.h"

namespace host {

namespace {

constexpr std::uint16_t white = 0x7FFF;

[[noreturn]] void refuse(const Engine& e, const char* what) {
    char text[160];
    std::snprintf(text, sizeof text, "the %s engine uses %s, which the model does not implement",
                  e.isMain ? "main" : "sub", what);
    throw ModelStop(text);
}

// Background memory reads as zero where no bank is mapped, as on the DS.
const std::uint8_t* bgBytes(const Engine& e, std::uint32_t offset) {
    offset &= e.bgSpaceMask;
    const std::uint8_t* page = e.bgPages[offset / pageSize];
    return page == nullptr ? nullptr : page + offset % pageSize;
}

std::uint16_t bgRead16(const Engine& e, std::uint32_t offset) {
    const std::uint8_t* p = bgBytes(e, offset);
    return p == nullptr ? 0 : std::uint16_t(p[0] | (p[1] << 8));
}

void drawText(const Engine& e, int bg, int line, std::uint16_t* out) {
    std::uint16_t control = e.bgControl[bg];
    if (control & 0x40)
        refuse(e, "mosaic on a text background");
    if (control & 0x80)
        refuse(e, "a 256-colour text background");
    if (control >> 14)
        refuse(e, "a text background larger than 32 x 32 tiles");
    std::uint32_t charBase = ((control >> 2) & 0xF) * 0x4000u;
    std::uint32_t mapBase = ((control >> 8) & 0x1F) * 0x800u;
    if (e.isMain) {
        charBase += ((e.displayControl >> 24) & 7) * 0x10000u;
        mapBase += ((e.displayControl >> 27) & 7) * 0x10000u;
    }
    const std::uint16_t* palette = e.palette;
    int y = (line + e.scrollY[bg]) & 255;
    int sx = 0;
    while (sx < screenWidth) {
        int x = (sx + e.scrollX[bg]) & 255;
        std::uint16_t entry = bgRead16(e, mapBase + (((y >> 3) * 32 + (x >> 3)) * 2));
        int tile = entry & 0x3FF;
        bool flipX = entry & 0x400;
        int row = (entry & 0x800) ? 7 - (y & 7) : (y & 7);
        int bank = entry >> 12;
        const std::uint8_t* bytes = bgBytes(e, charBase + tile * 32 + row * 4);
        int first = x & 7;
        if (bytes == nullptr || (bytes[0] | bytes[1] | bytes[2] | bytes[3]) == 0) {
            sx += 8 - first; // a transparent tile row, as most of a text screen is
            continue;
        }
        for (int px = first; px < 8 && sx < screenWidth; ++px, ++sx) {
            int column = flipX ? 7 - px : px;
            int index = (bytes[column / 2] >> ((column & 1) * 4)) & 0xF;
            if (index != 0)
                out[sx] = palette[bank * 16 + index] & white;
        }
    }
}

void drawBitmap(const Engine& e, int bg, std::uint16_t* out) {
    static constexpr int widths[4] = {128, 256, 512, 512};
    static constexpr int heights[4] = {128, 256, 256, 512};
    std::uint16_t control = e.bgControl[bg];
    if (control & 0x40)
        refuse(e, "mosaic on a bitmap background");
    if (!(control & 0x80))
        refuse(e, "an affine tiled background");
    bool direct = control & 0x04;
    int width = widths[control >> 14];
    int height = heights[control >> 14];
    bool wrap = control & 0x2000;
    std::uint32_t base = ((control >> 8) & 0x1F) * 0x4000u;
    int affine = bg - 2;
    std::int32_t x = e.lineX[affine];
    std::int32_t y = e.lineY[affine];
    const std::uint16_t* palette = e.palette;
    if (e.pa[affine] == 0x100 && e.pc[affine] == 0 && (y >> 8) >= 0 && (y >> 8) < height) {
        // Unscaled and unrotated: one bitmap row, which never spans two pages.
        int ty = y >> 8;
        int tx = x >> 8;
        const std::uint8_t* row = bgBytes(e, base + std::uint32_t(ty * width) * (direct ? 2 : 1));
        if (row == nullptr)
            return;
        if (direct && tx == 0) {
            // The common case: the bitmap row maps onto the screen line pixel for pixel.
            std::uint16_t pixels[screenWidth];
            std::memcpy(pixels, row, sizeof pixels);
            for (int sx = 0; sx < screenWidth; ++sx)
                out[sx] = (pixels[sx] & 0x8000) ? std::uint16_t(pixels[sx] & white) : out[sx];
            return;
        }
        for (int sx = 0; sx < screenWidth; ++sx, ++tx) {
            if (tx < 0 || tx >= width) {
                if (!wrap)
                    continue;
                tx &= width - 1;
            }
            if (direct) {
                std::uint16_t pixel = std::uint16_t(row[tx * 2] | (row[tx * 2 + 1] << 8));
                if (pixel & 0x8000)
                    out[sx] = pixel & white;
            } else if (row[tx] != 0) {
                out[sx] = palette[row[tx]] & white;
            }
        }
        return;
    }
    for (int sx = 0; sx < screenWidth; ++sx, x += e.pa[affine], y += e.pc[affine]) {
        int tx = x >> 8;
        int ty = y >> 8;
        if (tx < 0 || tx >= width || ty < 0 || ty >= height) {
            if (!wrap)
                continue;
            tx &= width - 1;
            ty &= height - 1;
        }
        std::uint32_t texel = std::uint32_t(ty * width + tx);
        if (direct) {
            std::uint16_t pixel = bgRead16(e, base + texel * 2);
            if (pixel & 0x8000)
                out[sx] = pixel & white;
        } else {
            const std::uint8_t* p = bgBytes(e, base + texel);
            if (p != nullptr && *p != 0)
                out[sx] = palette[*p] & white;
        }
    }
}

void checkPower(const Engine& e) {
    if (!(model.powerControl & 1))
        throw ModelStop("the LCDs are powered off, which the model does not implement");
    if (!(model.powerControl & (e.isMain ? 0x0002 : 0x0200)))
        refuse(e, "its power-off setting");
}

} // namespace

void renderLine(Engine& e, int line, std::uint16_t* out) {
    checkPower(e);
    std::uint32_t control = e.displayControl;
    int displayMode = (control >> 16) & 3;
    // A display switched off, or in forced blank, shows white on the DS.
    if (displayMode == 0 || (control & 0x80)) {
        std::fill(out, out + screenWidth, white);
        return;
    }
    if (displayMode != 1)
        refuse(e, "a display mode other than normal graphics");
    if (control & 0x1000)
        refuse(e, "sprites");
    if (control & 0xE000)
        refuse(e, "windows");
    if (e.isMain && (control & 0x8))
        refuse(e, "3D on background 0");
    int mode = control & 7;
    if (mode != 0 && mode != 5)
        refuse(e, "a background mode other than 0 and 5");

    std::fill(out, out + screenWidth, e.palette[0] & white);
    // Lowest priority first, so that the background on top is drawn last.
    for (int priority = 3; priority >= 0; --priority) {
        for (int bg = 3; bg >= 0; --bg) {
            if (!(control & (0x100u << bg)) || (e.bgControl[bg] & 3) != priority)
                continue;
            if (mode == 5 && bg >= 2)
                drawBitmap(e, bg, out);
            else
                drawText(e, bg, line, out);
        }
    }
    for (int affine = 0; affine < 2; ++affine) {
        e.lineX[affine] += e.pb[affine];
        e.lineY[affine] += e.pd[affine];
    }
}

} // namespace host
