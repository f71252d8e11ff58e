// Scan-out of one line of one 2D engine, from its registers and memory as they are while the
// line is drawn. Settings the model does not implement stop the run rather than show a wrong
// picture. What the registers decide for every line (which layers, in which order, or which
// refusal) is worked out once after they change; a line not read still checks that and moves
// the affine reference points on, as a drawn line does.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "model_state.h"

namespace host {

namespace {

constexpr std::uint16_t white = 0x7FFF;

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

// Draws the eight pixels of one tile row from `first` on; colour 0 is transparent.
void drawTileRow(const std::uint8_t* bytes, bool flipX, const std::uint16_t* colours, int first,
                 int count, std::uint16_t* out) {
    std::uint32_t row;
    std::memcpy(&row, bytes, 4);
    for (int px = first; px < first + count; ++px, ++out) {
        int column = flipX ? 7 - px : px;
        unsigned index = (row >> (column * 4)) & 0xF;
        if (index != 0)
            *out = colours[index] & white;
    }
}

// Where a tiled background's characters and map start: its own control's blocks, and on the
// main engine the display control's 64 KiB steps as well.
struct TileBases {
    std::uint32_t chars;
    std::uint32_t map;
};

TileBases tileBases(const Engine& e, std::uint16_t control) {
    TileBases bases{((control >> 2) & 0xFu) * 0x4000u, ((control >> 8) & 0x1Fu) * 0x800u};
    if (e.isMain) {
        bases.chars += ((e.displayControl >> 24) & 7) * 0x10000u;
        bases.map += ((e.displayControl >> 27) & 7) * 0x10000u;
    }
    return bases;
}

void drawText(const Engine& e, int bg, int line, std::uint16_t* out) {
    // Named copies, not a structured binding: the lambda below takes them, which the web
    // build's compiler refuses for bindings.
    const TileBases bases = tileBases(e, e.bgControl[bg]);
    const std::uint32_t charBase = bases.chars;
    const std::uint32_t mapBase = bases.map;
    int y = (line + e.scrollY[bg]) & 255;
    // The map row of this line, 32 entries in one 2 KiB screen block.
    const std::uint8_t* map = bgBytes(e, mapBase + (y >> 3) * 64);
    std::uint16_t mapRow[32];
    if (map == nullptr)
        std::fill(std::begin(mapRow), std::end(mapRow), 0);
    else
        std::memcpy(mapRow, map, sizeof mapRow);
    int rowInTile = y & 7;
    auto transparent = [&](std::uint16_t entry) {
        int row = (entry & 0x800) ? 7 - rowInTile : rowInTile;
        const std::uint8_t* bytes = bgBytes(e, charBase + (entry & 0x3FF) * 32 + row * 4);
        return bytes == nullptr || (bytes[0] | bytes[1] | bytes[2] | bytes[3]) == 0;
    };
    // A row of one transparent tile, as most of a text screen is: nothing to draw.
    if (std::equal(mapRow + 1, mapRow + 32, mapRow) && transparent(mapRow[0]))
        return;
    int scroll = e.scrollX[bg];
    // Tile t covers screen pixels t * 8 - first to t * 8 - first + 7, clipped to the line.
    int first = scroll & 7;
    int blankEntry = -1; // an entry whose row on this line was found transparent
    for (int t = 0; t <= 32; ++t) {
        std::uint16_t entry = mapRow[((scroll >> 3) + t) & 31];
        // Most of a text screen is the same transparent tile row over and over.
        if (entry == blankEntry)
            continue;
        int row = (entry & 0x800) ? 7 - rowInTile : rowInTile;
        const std::uint8_t* bytes = bgBytes(e, charBase + (entry & 0x3FF) * 32 + row * 4);
        if (bytes == nullptr || (bytes[0] | bytes[1] | bytes[2] | bytes[3]) == 0) {
            blankEntry = entry;
            continue;
        }
        int start = t * 8 - first;
        int from = std::max(0, -start);
        int to = std::min(8, screenWidth - start);
        if (from < to)
            drawTileRow(bytes, entry & 0x400, e.palette + (entry >> 12) * 16, from, to - from,
                        out + start + from);
    }
}

// Walks a line of an affine background through its matrix: `plot(sx, tx, ty)` for each screen
// pixel whose texel lies in the width x height area, or wraps into it when the background wraps
// (width and height are powers of two).
template <typename Plot>
void forEachAffineTexel(const Engine& e, int affine, int width, int height, bool wrap,
                        const Plot& plot) {
    std::int32_t x = e.lineX[affine];
    std::int32_t y = e.lineY[affine];
    for (int sx = 0; sx < screenWidth; ++sx, x += e.pa[affine], y += e.pc[affine]) {
        int tx = x >> 8;
        int ty = y >> 8;
        if (tx < 0 || tx >= width || ty < 0 || ty >= height) {
            if (!wrap)
                continue;
            tx &= width - 1;
            ty &= height - 1;
        }
        plot(sx, tx, ty);
    }
}

// `backdrop` is the colour under a transparent pixel when the bitmap is the bottom layer, or
// negative to leave what lies beneath.
void drawBitmap(const Engine& e, int bg, int backdrop, std::uint16_t* out) {
    static constexpr int widths[4] = {128, 256, 512, 512};
    static constexpr int heights[4] = {128, 256, 256, 512};
    std::uint16_t control = e.bgControl[bg];
    bool direct = control & 0x04;
    int width = widths[control >> 14];
    int height = heights[control >> 14];
    bool wrap = control & 0x2000;
    std::uint32_t base = ((control >> 8) & 0x1F) * 0x4000u;
    int affine = bg - 2;
    std::int32_t x = e.lineX[affine];
    std::int32_t y = e.lineY[affine];
    const std::uint16_t* palette = e.palette;
    bool oneRow = e.pa[affine] == 0x100 && e.pc[affine] == 0 && (y >> 8) >= 0 && (y >> 8) < height;
    const std::uint8_t* row =
        oneRow ? bgBytes(e, base + std::uint32_t((y >> 8) * width) * (direct ? 2 : 1)) : nullptr;
    if (row != nullptr && direct && (x >> 8) == 0) {
        // The common case: the bitmap row maps onto the screen line pixel for pixel.
        // Bit 15 set shows the pixel; the masks keep the loop free of branches.
        auto merge = [row](int sx, std::uint16_t under) {
            std::uint16_t pixel;
            std::memcpy(&pixel, row + 2 * sx, 2);
            std::uint16_t shown = std::uint16_t(std::int16_t(pixel) >> 15);
            return std::uint16_t((pixel & white & shown) | (under & ~shown));
        };
        if (backdrop >= 0) {
            for (int sx = 0; sx < screenWidth; ++sx)
                out[sx] = merge(sx, std::uint16_t(backdrop));
        } else {
            for (int sx = 0; sx < screenWidth; ++sx)
                out[sx] = merge(sx, out[sx]);
        }
        return;
    }
    if (backdrop >= 0)
        std::fill(out, out + screenWidth, std::uint16_t(backdrop));
    if (oneRow) {
        // Unscaled and unrotated: one bitmap row, which never spans two pages.
        if (row == nullptr)
            return;
        int tx = x >> 8;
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
    forEachAffineTexel(e, affine, width, height, wrap, [&](int sx, int tx, int ty) {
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
    });
}

// An affine background of 8-bit tiles, a square of 16 to 128 tiles with a byte per map entry,
// as the main engine shows background 3 while it is being set up.
void drawAffineTiled(const Engine& e, int bg, std::uint16_t* out) {
    std::uint16_t control = e.bgControl[bg];
    const TileBases bases = tileBases(e, control);
    const std::uint32_t charBase = bases.chars; // copies, for the lambda (as in drawText)
    const std::uint32_t mapBase = bases.map;
    int size = 128 << (control >> 14);
    bool wrap = control & 0x2000;
    forEachAffineTexel(e, bg - 2, size, size, wrap, [&](int sx, int tx, int ty) {
        const std::uint8_t* entry =
            bgBytes(e, mapBase + std::uint32_t((ty >> 3) * (size >> 3) + (tx >> 3)));
        if (entry == nullptr)
            return;
        const std::uint8_t* texel =
            bgBytes(e, charBase + *entry * 64u + std::uint32_t((ty & 7) * 8 + (tx & 7)));
        if (texel != nullptr && *texel != 0)
            out[sx] = e.palette[*texel] & white;
    });
}

// The refusal of a setting, in the words the run stops with.
std::string refusal(const Engine& e, const char* what) {
    return std::string("the ") + (e.isMain ? "main" : "sub") + " engine uses " + what +
           ", which the model does not implement";
}

// What a text or bitmap background's own control refuses, or null.
const char* textRefusal(std::uint16_t control) {
    if (control & 0x40)
        return "mosaic on a text background";
    if (control & 0x80)
        return "a 256-colour text background";
    if (control >> 14)
        return "a text background larger than 32 x 32 tiles";
    return nullptr;
}

const char* affineRefusal(std::uint16_t control) {
    if (control & 0x40)
        return "mosaic on an affine background";
    return nullptr;
}

} // namespace

// The engine's plan from its registers and the power control, checks in the order the DS's
// settings are looked at: power, blank, mode, then each background as it would be drawn.
void makePlan(Engine& e) {
    ScanPlan plan;
    if (!(model.powerControl & 1)) {
        plan.refusal = "the LCDs are powered off, which the model does not implement";
    } else if (!(model.powerControl & (e.isMain ? 0x0002 : 0x0200))) {
        plan.refusal = refusal(e, "its power-off setting");
    } else {
        std::uint32_t control = e.displayControl;
        int displayMode = (control >> 16) & 3;
        int mode = control & 7;
        // A display switched off, or in forced blank, shows white on the DS.
        if (displayMode == 0 || (control & 0x80))
            plan.white = true;
        else if (displayMode != 1)
            plan.refusal = refusal(e, "a display mode other than normal graphics");
        else if (control & 0x1000)
            plan.refusal = refusal(e, "sprites");
        else if (control & 0xE000)
            plan.refusal = refusal(e, "windows");
        else if (e.isMain && (control & 0x8))
            plan.refusal = refusal(e, "3D on background 0");
        else if (mode != 0 && mode != 5)
            plan.refusal = refusal(e, "a background mode other than 0 and 5");
        // Lowest priority first, so that the background on top is drawn last.
        for (int priority = 3; priority >= 0 && !plan.white && plan.refusal.empty(); --priority) {
            for (int bg = 3; bg >= 0; --bg) {
                if (!(control & (0x100u << bg)) || (e.bgControl[bg] & 3) != priority)
                    continue;
                bool affine = mode == 5 && bg >= 2;
                bool bitmap = affine && (e.bgControl[bg] & 0x80);
                const char* refused =
                    affine ? affineRefusal(e.bgControl[bg]) : textRefusal(e.bgControl[bg]);
                if (refused != nullptr) {
                    plan.refusal = refusal(e, refused);
                    break;
                }
                plan.layers[plan.layerCount++] = {bg, bitmap, affine && !bitmap};
            }
        }
    }
    e.plan = std::move(plan);
    e.planStale = false;
}

namespace {

const ScanPlan& planFor(Engine& e) {
    if (e.planStale)
        makePlan(e);
    if (!e.plan.refusal.empty())
        throw ModelStop(e.plan.refusal);
    return e.plan;
}

} // namespace

void renderLine(Engine& e, int line, std::uint16_t* out) {
    const ScanPlan& plan = planFor(e);
    settleReferencePoints(e);
    if (plan.white) {
        std::fill(out, out + screenWidth, white);
        return;
    }
    std::uint16_t backdrop = e.palette[0] & white;
    if (plan.layerCount == 0 || !plan.layers[0].bitmap)
        std::fill(out, out + screenWidth, backdrop);
    for (int i = 0; i < plan.layerCount; ++i) {
        const ScanPlan::Layer& layer = plan.layers[i];
        if (layer.bitmap)
            drawBitmap(e, layer.bg, i == 0 ? backdrop : -1, out);
        else if (layer.affineTiled)
            drawAffineTiled(e, layer.bg, out);
        else
            drawText(e, layer.bg, line, out);
    }
    advanceReferencePoints(e, 1);
}

Screens screensNow() {
    Screens now{};
    bool mainOnUpper = (model.powerControl & 0x8000) != 0;
    for (int index = 0; index < 2; ++index) {
        Engine engine = model.engine[index]; // a copy: its reference points step as it draws
        settleReferencePoints(engine);
        latchReferencePoints(engine);
        Picture& out = (index == 0) == mainOnUpper ? now.upper : now.lower;
        try {
            for (int line = 0; line < screenHeight; ++line)
                renderLine(engine, line, out.data() + line * screenWidth);
        } catch (const ModelStop&) {
            out.fill(0);
        }
    }
    return now;
}

} // namespace host
