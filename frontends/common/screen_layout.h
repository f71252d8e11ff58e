// Where the two screens go in a window of a given size: one above the other with a black gap,
// scaled by the largest whole factor that fits and centred, as every frontend draws them.
#pragma once

#include "host_model.h"

namespace frontend {

// Black DS pixels between the upper and the lower screen, as on the console.
inline constexpr int screenGap = 8;
inline constexpr int pictureWidth = host::screenWidth;
inline constexpr int pictureHeight = 2 * host::screenHeight + screenGap;

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect&) const = default;
};

struct ScreenLayout {
    int scale = 1;
    Rect picture; // both screens and the gap
    Rect upper;
    Rect lower;
    bool operator==(const ScreenLayout&) const = default;
};

// The window that shows the picture at a scale with no border.
Size windowSizeForScale(int scale);
// The largest whole scale whose picture fits; 1 when even that does not fit.
int scaleForWindow(Size window);
// The screens' rectangles in the window. A window too small for scale 1 shows the middle of
// the picture at scale 1, cropped evenly on each side.
ScreenLayout layoutForWindow(Size window);

} // namespace frontend
