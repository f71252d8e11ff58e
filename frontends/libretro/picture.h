// The frame the core hands to the frontend: both screens in the chosen layout, as 32-bit
// XRGB8888 pixels widened from the DS's 15-bit colours as every other frontend widens them.
#pragma once

#include <cstdint>
#include <vector>

#include "common/screen_layout.h"
#include "host_model.h"

namespace libretro {

enum class Layout {
    stacked,        // upper above lower, no gap: the runner's PNG exactly
    stackedWithGap, // the window's and the page's gap between them
    sideBySide,     // upper left, lower right
};

struct FrameSize {
    unsigned width;
    unsigned height;
};

// Where the screens go in each: the layout every frontend draws from.
frontend::PictureShape shapeOf(Layout layout);
FrameSize frameSize(Layout layout);
// Large enough for every layout, for the frontend's buffers.
FrameSize largestFrameSize();
// The screens in `layout`, row after row, frameSize(layout).width pixels a row.
void drawFrame(const host::Screens& screens, Layout layout, std::vector<std::uint32_t>& frame);

} // namespace libretro
