#include "common/screen_layout.h"

#include <algorithm>

namespace frontend {

namespace {

Size contentSize(bool hint, Arrangement arrangement) {
    Size picture = pictureSize(arrangement);
    return {picture.width, picture.height + (hint ? hintHeight : 0)};
}

// 0 where even scale 1 does not fit.
int wholeScaleIn(Size area, bool hint, Arrangement arrangement) {
    Size content = contentSize(hint, arrangement);
    return std::min(area.width / content.width, area.height / content.height);
}

} // namespace

Size pictureSize(Arrangement arrangement) {
    if (arrangement == Arrangement::sideBySide)
        return {2 * host::screenWidth + screenGap, host::screenHeight};
    return {pictureWidth, pictureHeight};
}

Size windowSizeForScale(int scale, bool hint, Arrangement arrangement) {
    Size content = contentSize(hint, arrangement);
    return {content.width * scale, content.height * scale};
}

int scaleForWindow(Size window, bool hint, Arrangement arrangement) {
    return std::max(1, wholeScaleIn(window, hint, arrangement));
}

Arrangement arrangementFor(LayoutChoice choice, Size area, bool hint) {
    if (choice == LayoutChoice::stacked)
        return Arrangement::stacked;
    if (choice == LayoutChoice::sideBySide)
        return Arrangement::sideBySide;
    // One that fits whole at scale 1 wins over one that would be cropped.
    return wholeScaleIn(area, hint, Arrangement::sideBySide) >
                   wholeScaleIn(area, hint, Arrangement::stacked)
               ? Arrangement::sideBySide
               : Arrangement::stacked;
}

ScreenLayout layoutForWindow(Size window, bool hint, Arrangement arrangement) {
    int scale = scaleForWindow(window, hint, arrangement);
    Size content = windowSizeForScale(scale, hint, arrangement);
    Size picture = pictureSize(arrangement);
    // Division rounds toward zero, so an odd pixel of border, or of crop, always falls on the
    // right or at the bottom.
    int left = (window.width - content.width) / 2;
    int top = (window.height - content.height) / 2;
    int width = host::screenWidth * scale;
    int height = host::screenHeight * scale;
    int below = top + picture.height * scale;
    Rect lower = arrangement == Arrangement::sideBySide
                     ? Rect{left + width + screenGap * scale, top, width, height}
                     : Rect{left, top + height + screenGap * scale, width, height};
    return {scale,
            {left, top, picture.width * scale, picture.height * scale},
            {left, top, width, height},
            lower,
            hint ? Rect{left, below, picture.width * scale, hintHeight * scale} : Rect{},
            arrangement};
}

Size roomForWindow(Size usable, int pixelsPerPoint) {
    pixelsPerPoint = std::max(1, pixelsPerPoint);
    // Room to spare, for the title bar and borders: the window may take nine tenths of each side.
    return {usable.width * pixelsPerPoint * 9 / 10, usable.height * pixelsPerPoint * 9 / 10};
}

ScaleChoice chooseScale(Size usable, int pixelsPerPoint, std::optional<int> asked, bool hint,
                        Arrangement arrangement) {
    Size room = roomForWindow(usable, pixelsPerPoint);
    int fitting = scaleForWindow(room, hint, arrangement);
    if (!asked)
        return {fitting, false};
    if (*asked > fitting)
        return {fitting, true};
    return {*asked, false};
}

Size windowPointsForScale(int scale, int pixelsPerPoint, bool hint, Arrangement arrangement) {
    pixelsPerPoint = std::max(1, pixelsPerPoint);
    Size pixels = windowSizeForScale(scale, hint, arrangement);
    // Rounded up: the window's real pixels then always hold the picture at this scale.
    return {(pixels.width + pixelsPerPoint - 1) / pixelsPerPoint,
            (pixels.height + pixelsPerPoint - 1) / pixelsPerPoint};
}

} // namespace frontend
