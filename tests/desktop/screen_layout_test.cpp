// Where the screens go for a given window: whole-factor scales, centred, the gap scaled too.
#include <gtest/gtest.h>

#include "screen_layout.h"

namespace {

using frontend::layoutForWindow;
using frontend::Rect;
using frontend::ScreenLayout;
using frontend::Size;

// One window size and the layout it must give, in window pixels. At scale 1 the picture is 256
// wide and 192 + 8 + 192 = 392 high. A window of 1001x800 holds it 3 times across but only 2 times
// down, so the scale is 2; the left edge is (1001 - 512) / 2 = 244, the top (800 - 784) / 2 = 8,
// and the lower screen starts at 8 + 200 * 2 = 408.
struct LayoutCase {
    const char* name;
    Size window;
    ScreenLayout expected;
};

// {scale, picture, upper, lower}
const LayoutCase layoutCases[] = {
    {"exact scale 1", {256, 392}, {1, {0, 0, 256, 392}, {0, 0, 256, 192}, {0, 200, 256, 192}}},
    {"default window, scale 2",
     {512, 784},
     {2, {0, 0, 512, 784}, {0, 0, 512, 384}, {0, 400, 512, 384}}},
    {"odd size just short of scale 2: scale 1 centred, odd pixel right and below",
     {511, 783},
     {1, {127, 195, 256, 392}, {127, 195, 256, 192}, {127, 395, 256, 192}}},
    {"wide and odd: the height decides",
     {1001, 800},
     {2, {244, 8, 512, 784}, {244, 8, 512, 384}, {244, 408, 512, 384}}},
    {"tall and odd: the width decides",
     {777, 3001},
     {3, {4, 912, 768, 1176}, {4, 912, 768, 576}, {4, 1512, 768, 576}}},
    {"too small for scale 1: scale 1, cropped evenly",
     {200, 300},
     {1, {-28, -46, 256, 392}, {-28, -46, 256, 192}, {-28, 154, 256, 192}}},
    {"too small by an odd amount: the extra pixel is cropped right and below",
     {255, 391},
     {1, {0, 0, 256, 392}, {0, 0, 256, 192}, {0, 200, 256, 192}}},
    {"empty window",
     {0, 0},
     {1, {-128, -196, 256, 392}, {-128, -196, 256, 192}, {-128, 4, 256, 192}}},
    {"fullscreen 1920x1080",
     {1920, 1080},
     {2, {704, 148, 512, 784}, {704, 148, 512, 384}, {704, 548, 512, 384}}},
    {"fullscreen 1366x768: only scale 1 fits the height",
     {1366, 768},
     {1, {555, 188, 256, 392}, {555, 188, 256, 192}, {555, 388, 256, 192}}},
    {"fullscreen 3840x2160",
     {3840, 2160},
     {5, {1280, 100, 1280, 1960}, {1280, 100, 1280, 960}, {1280, 1100, 1280, 960}}},
};

TEST(ScreenLayout, PlacesBothScreensInEveryWindow) {
    for (const LayoutCase& c : layoutCases) {
        SCOPED_TRACE(c.name);
        // Halves round toward zero on both sides of it: 511 wide leaves 255 and gives x = 127,
        // while 255 wide leaves -1 and gives x = 0, not -1.
        EXPECT_EQ(layoutForWindow(c.window), c.expected);
    }
}

TEST(ScreenLayout, DefaultWindowIsTwiceTheDsPixels) {
    EXPECT_EQ(frontend::windowSizeForScale(2), (Size{512, 784}));
    EXPECT_EQ(frontend::windowSizeForScale(1), (Size{256, 392}));
}

TEST(ScreenLayout, EveryScaleFillsItsOwnWindowExactly) {
    // 16 is also the largest scale the settings file takes.
    for (int scale = 1; scale <= 16; ++scale) {
        Size window = frontend::windowSizeForScale(scale);
        ScreenLayout layout = layoutForWindow(window);
        EXPECT_EQ(layout.scale, scale);
        // No margin is left at the window's own size, so the picture starts at 0, 0.
        EXPECT_EQ(layout.picture, (Rect{0, 0, window.width, window.height}));
        // The gap, scaled, separates the screens and nothing else does.
        EXPECT_EQ(layout.lower.y - (layout.upper.y + layout.upper.height),
                  frontend::screenGap * scale);
        // One pixel less either way and the scale drops.
        EXPECT_EQ(frontend::scaleForWindow({window.width - 1, window.height}),
                  std::max(1, scale - 1));
        // At scale 3 the window is 768x1176, and 1175 / 392 is 2. At scale 1 there is nothing
        // lower to drop to, hence the max: the scale stays 1 and the picture is cropped.
        EXPECT_EQ(frontend::scaleForWindow({window.width, window.height - 1}),
                  std::max(1, scale - 1));
    }
}

} // namespace
