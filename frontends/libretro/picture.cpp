/*
 * Lays the two DS screens out in one XRGB8888 frame. frameSize() gives the measures of a layout,
 * and drawFrame() fills a buffer of that size with the gap's colour, then copies each screen row
 * by row to its place. Changing a layout means changing both functions together.
 */
#include "libretro/picture.h"

#include <algorithm>

#include "common/ds_colour.h"
#include "common/screen_layout.h"

namespace libretro {

namespace {

constexpr unsigned screenWidth = host::screenWidth;
constexpr unsigned screenHeight = host::screenHeight;

std::uint32_t xrgb(std::uint16_t pixel) {
    frontend::Rgb rgb = frontend::rgbOf(pixel);
    // The top byte stays zero: red 255, green 128 and blue 0 give 0x00FF8000.
    return std::uint32_t(rgb.red) << 16 | std::uint32_t(rgb.green) << 8 | rgb.blue;
}

// `pitch` is the frame's width in pixels, so side by side each row skips over the other screen's
// half.
void drawScreen(const host::Picture& screen, std::uint32_t* at, unsigned pitch) {
    for (unsigned y = 0; y < screenHeight; ++y)
        std::transform(&screen[y * screenWidth], &screen[(y + 1) * screenWidth], at + y * pitch,
                       xrgb);
}

} // namespace

FrameSize frameSize(Layout layout) {
    switch (layout) {
    case Layout::stackedWithGap:
        return {screenWidth, 2 * screenHeight + frontend::screenGap};
    case Layout::sideBySide:
        return {2 * screenWidth, screenHeight};
    case Layout::stacked:
        break;
    }
    return {screenWidth, 2 * screenHeight};
}

FrameSize largestFrameSize() {
    // The width comes from sideBySide and the height from stackedWithGap, so no single layout has
    // this size.
    return {2 * screenWidth, 2 * screenHeight + frontend::screenGap};
}

void drawFrame(const host::Screens& screens, Layout layout, std::vector<std::uint32_t>& frame) {
    FrameSize size = frameSize(layout);
    frame.assign(std::size_t(size.width) * size.height, frontend::gapColour);
    std::uint32_t* upper = frame.data();
    // The lower screen starts screenHeight full rows down: with screens of 256 by 192, at pixel
    // 49152. The gap adds whole rows to that, and side by side it starts in the first row, at
    // pixel 256.
    std::uint32_t* lower = upper + screenHeight * size.width;
    if (layout == Layout::stackedWithGap)
        lower += frontend::screenGap * size.width;
    else if (layout == Layout::sideBySide)
        lower = upper + screenWidth;
    drawScreen(screens.upper, upper, size.width);
    drawScreen(screens.lower, lower, size.width);
}

} // namespace libretro
