#include "common/screen_layout.h"

#include <algorithm>

namespace frontend {

namespace {

PictureShape withGap(Arrangement arrangement, bool helpLine) {
    return {arrangement, true, helpLine};
}

// 0 where even scale 1 does not fit.
int wholeScaleIn(Size area, PictureShape shape) {
    Size content = contentSize(shape);
    return std::min(area.width / content.width, area.height / content.height);
}

} // namespace

Size pictureSize(PictureShape shape) {
    int gap = shape.gap ? screenGap : 0;
    if (shape.arrangement == Arrangement::sideBySide)
        return {2 * host::screenWidth + gap, host::screenHeight};
    return {host::screenWidth, 2 * host::screenHeight + gap};
}

Size pictureSize(Arrangement arrangement) {
    return pictureSize(withGap(arrangement, false));
}

Size contentSize(PictureShape shape) {
    Size picture = pictureSize(shape);
    return {picture.width, picture.height + (shape.helpLine ? helpLineHeight : 0)};
}

ScreenLayout layoutAtScale(int scale, PictureShape shape, int left, int top) {
    Size picture = pictureSize(shape);
    int width = host::screenWidth * scale;
    int height = host::screenHeight * scale;
    int gap = shape.gap ? screenGap * scale : 0;
    Rect lower = shape.arrangement == Arrangement::sideBySide
                     ? Rect{left + width + gap, top, width, height}
                     : Rect{left, top + height + gap, width, height};
    Rect helpLine = shape.helpLine ? Rect{left, top + picture.height * scale, picture.width * scale,
                                          helpLineHeight * scale}
                                   : Rect{};
    return {scale,
            {left, top, picture.width * scale, picture.height * scale},
            {left, top, width, height},
            lower,
            helpLine,
            shape.arrangement};
}

Size windowSizeForScale(int scale, bool helpLine, Arrangement arrangement) {
    Size content = contentSize(withGap(arrangement, helpLine));
    return {content.width * scale, content.height * scale};
}

int scaleForWindow(Size window, bool helpLine, Arrangement arrangement) {
    return std::max(1, wholeScaleIn(window, withGap(arrangement, helpLine)));
}

Arrangement arrangementFor(LayoutChoice choice, Size area, bool helpLine) {
    if (choice == LayoutChoice::stacked)
        return Arrangement::stacked;
    if (choice == LayoutChoice::sideBySide)
        return Arrangement::sideBySide;
    // One that fits whole at scale 1 wins over one that would be cropped.
    return wholeScaleIn(area, withGap(Arrangement::sideBySide, helpLine)) >
                   wholeScaleIn(area, withGap(Arrangement::stacked, helpLine))
               ? Arrangement::sideBySide
               : Arrangement::stacked;
}

ScreenLayout layoutForWindow(Size window, bool helpLine, Arrangement arrangement) {
    int scale = scaleForWindow(window, helpLine, arrangement);
    Size content = windowSizeForScale(scale, helpLine, arrangement);
    // Division rounds toward zero, so an odd pixel of border, or of crop, always falls on the
    // right or at the bottom.
    return layoutAtScale(scale, withGap(arrangement, helpLine), (window.width - content.width) / 2,
                         (window.height - content.height) / 2);
}

Size roomForWindow(Size usable, int pixelsPerPoint) {
    pixelsPerPoint = std::max(1, pixelsPerPoint);
    // Room to spare, for the title bar and borders: the window may take nine tenths of each side.
    return {usable.width * pixelsPerPoint * 9 / 10, usable.height * pixelsPerPoint * 9 / 10};
}

ScaleChoice chooseScale(Size usable, int pixelsPerPoint, std::optional<int> asked, bool helpLine,
                        Arrangement arrangement) {
    Size room = roomForWindow(usable, pixelsPerPoint);
    int fitting = scaleForWindow(room, helpLine, arrangement);
    if (!asked)
        return {fitting, false};
    if (*asked > fitting)
        return {fitting, true};
    return {*asked, false};
}

Size windowPointsForScale(int scale, int pixelsPerPoint, bool helpLine, Arrangement arrangement) {
    pixelsPerPoint = std::max(1, pixelsPerPoint);
    Size pixels = windowSizeForScale(scale, helpLine, arrangement);
    // Rounded up: the window's real pixels then always hold the picture at this scale.
    return {(pixels.width + pixelsPerPoint - 1) / pixelsPerPoint,
            (pixels.height + pixelsPerPoint - 1) / pixelsPerPoint};
}

} // namespace frontend
