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

frontend::PictureShape shapeOf(Layout layout) {
    switch (layout) {
    case Layout::stackedWithGap:
        return {frontend::Arrangement::stacked, true, false};
    case Layout::sideBySide:
        return {frontend::Arrangement::sideBySide, false, false};
    case Layout::stacked:
        break;
    }
    return {frontend::Arrangement::stacked, false, false};
}

FrameSize frameSize(Layout layout) {
    frontend::Size size = frontend::pictureSize(shapeOf(layout));
    return {unsigned(size.width), unsigned(size.height)};
}

FrameSize largestFrameSize() {
    FrameSize largest{0, 0};
    for (Layout layout : {Layout::stacked, Layout::stackedWithGap, Layout::sideBySide}) {
        FrameSize size = frameSize(layout);
        largest = {std::max(largest.width, size.width), std::max(largest.height, size.height)};
    }
    return largest;
}

void drawFrame(const host::Screens& screens, Layout layout, std::vector<std::uint32_t>& frame) {
    frontend::ScreenLayout placed = frontend::layoutAtScale(1, shapeOf(layout));
    unsigned pitch = unsigned(placed.picture.width);
    frame.assign(std::size_t(pitch) * unsigned(placed.picture.height), frontend::gapColour);
    auto at = [&](const frontend::Rect& place) {
        return frame.data() + std::size_t(place.y) * pitch + unsigned(place.x);
    };
    drawScreen(screens.upper, at(placed.upper), pitch);
    drawScreen(screens.lower, at(placed.lower), pitch);
}

} // namespace libretro
