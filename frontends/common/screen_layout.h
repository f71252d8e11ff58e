// Where the two screens go, for every frontend: one above the other (the DS's own way) or side
// by side, with a gap or none, optionally a line of help below them, at a scale; in a window of
// a given size, scaled by the largest whole factor that fits and centred. Which way gives the
// larger scale for an area, and the size a new window opens at on a given display.
#pragma once

#include <cstdint>
#include <optional>

#include "host_model.h"

namespace frontend {

// DS pixels between the upper and the lower screen, as on the console.
inline constexpr int screenGap = 8;
// The gap's colour, 0xRRGGBB, in the window and on the page alike: a dark grey, so that the
// two screens stand apart even where both are black, as on the title screen.
inline constexpr std::uint32_t gapColour = 0x2C2C34;
// The help line under the screens, in DS pixels: two rows of the 8-pixel font and a margin.
inline constexpr int helpLineHeight = 20;

// Upper above lower, or upper left of lower.
enum class Arrangement { stacked, sideBySide };
// What the player asked for: the arrangement with the larger scale for the area, or one.
enum class LayoutChoice { automatic, stacked, sideBySide };
// Whole factors of the DS's pixels only; or the largest size that fits, drawn sharp: a whole
// factor first, then a smooth step to the size, so that pixels stay square and edges crisp.
enum class Sizing { whole, fit };

// What the picture is made of: the screens in an arrangement, the gap between them or none
// (the runner's PNG and the libretro core's plain layouts have none), the help line under them
// or none.
struct PictureShape {
    Arrangement arrangement = Arrangement::stacked;
    bool gap = true;
    bool helpLine = false;
    bool operator==(const PictureShape&) const = default;
};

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

// Where everything goes, in the pixels of whatever it is drawn in; every frontend draws the
// screens, the gap and the help line at these rectangles.
struct ScreenLayout {
    int scale = 1; // fitted: the whole factor below the size
    Rect picture;  // both screens and the gap
    Rect upper;
    Rect lower;
    Rect helpLine = {}; // under the picture; empty when there is none
    Arrangement arrangement = Arrangement::stacked;
    bool fitted = false; // not a whole factor: the smooth step after `scale` is needed
    bool operator==(const ScreenLayout&) const = default;
    // The picture and the help line together.
    Rect content() const {
        return {picture.x, picture.y, picture.width, picture.height + helpLine.height};
    }
    // Between the screens; empty where there is no gap.
    Rect gap() const {
        if (arrangement == Arrangement::sideBySide)
            return {upper.x + upper.width, picture.y, lower.x - upper.x - upper.width,
                    picture.height};
        return {picture.x, upper.y + upper.height, picture.width, lower.y - upper.y - upper.height};
    }
};

// Both screens (and the gap) at scale 1: stacked 256 x 392 with the gap, 256 x 384 without;
// side by side 520 x 192 with it, 512 x 192 without.
Size pictureSize(PictureShape shape);
// The picture and the help line, if any, at scale 1.
Size contentSize(PictureShape shape);
// The rectangles at `scale` with the content's top left at (left, top).
ScreenLayout layoutAtScale(int scale, PictureShape shape, int left = 0, int top = 0);

// Both screens and the gap at scale 1: 256 x 392 stacked, 520 x 192 side by side.
Size pictureSize(Arrangement arrangement);
// The window and the page: the screens always with the gap between them.
// The window that shows the picture, and the help line if asked, at a scale with no border.
Size windowSizeForScale(int scale, bool helpLine = false, Arrangement = Arrangement::stacked);
// The largest whole scale whose picture (and help line) fits; 1 when even that does not fit.
int scaleForWindow(Size window, bool helpLine = false, Arrangement = Arrangement::stacked);
// The arrangement whose scale is the larger in `area` (one that does not fit at all counting
// as none); stacked on a tie. A choice other than automatic is kept as it is.
Arrangement arrangementFor(LayoutChoice choice, Size area, bool helpLine,
                           Sizing sizing = Sizing::whole);
// The screens' rectangles in the window, picture and help line centred together. A window too
// small for scale 1 shows the middle of them at scale 1, cropped evenly on each side.
// Fitted, the picture and help line take the largest size with their shape that fits (each
// length the scale-1 length times the same ratio, rounded down), where that is at least scale 1.
ScreenLayout layoutForWindow(Size window, bool helpLine = false,
                             Arrangement arrangement = Arrangement::stacked,
                             Sizing sizing = Sizing::whole);
// The picture and help line fitted into `area`, as layoutForWindow fits them.
Size fittedSize(Size area, bool helpLine, Arrangement arrangement);

struct ScaleChoice {
    int scale = 1;
    bool lowered = false; // the scale asked for did not fit
};

// The scale a new window opens at on a display whose usable area (without panels and docks)
// is `usable` in window coordinates, each of them `pixelsPerPoint` real pixels across (2 on a
// high-DPI display that scales windows, else 1). The scale counts real pixels. With none asked
// for, the largest whose window fits with room to spare (a tenth of each side, for the title
// bar and borders); one asked for that does not fit that way is lowered to it.
ScaleChoice chooseScale(Size usable, int pixelsPerPoint, std::optional<int> asked, bool helpLine,
                        Arrangement arrangement = Arrangement::stacked);
// The area chooseScale fits a new window in, in real pixels: nine tenths of each side.
Size roomForWindow(Size usable, int pixelsPerPoint);
// The window's size in window coordinates for a scale in real pixels.
Size windowPointsForScale(int scale, int pixelsPerPoint, bool helpLine,
                          Arrangement arrangement = Arrangement::stacked);

} // namespace frontend
