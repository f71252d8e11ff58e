#include "common/screen_layout.h"

#include <algorithm>
#include <cstdint>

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

// The fitted ratio, numerator over denominator: the area's side over the content's, of the side
// that limits it.
struct Ratio {
    std::int64_t over = 1;
    std::int64_t under = 1;
    int of(int length) const { return int(length * over / under); }
};

Ratio fitRatio(Size area, PictureShape shape) {
    Size content = contentSize(shape);
    if (std::int64_t(area.width) * content.height <= std::int64_t(area.height) * content.width)
        return {area.width, content.width};
    return {area.height, content.height};
}

bool larger(Ratio a, Ratio b) {
    return a.over * b.under > b.over * a.under;
}

ScreenLayout fittedLayout(Size window, PictureShape shape) {
    Ratio ratio = fitRatio(window, shape);
    Size content = contentSize(shape);
    Size picture = pictureSize(shape);
    Size shown{ratio.of(content.width), ratio.of(content.height)};
    int left = (window.width - shown.width) / 2;
    int top = (window.height - shown.height) / 2;
    int pictureHeight = ratio.of(picture.height);
    int gap = shape.gap ? screenGap : 0;
    Rect upper{left, top, ratio.of(host::screenWidth), ratio.of(host::screenHeight)};
    Rect lower =
        shape.arrangement == Arrangement::sideBySide
            ? Rect{left + ratio.of(host::screenWidth + gap), top, upper.width, upper.height}
            : Rect{left, top + ratio.of(host::screenHeight + gap), upper.width, upper.height};
    return {int(ratio.over / ratio.under),
            {left, top, shown.width, pictureHeight},
            upper,
            lower,
            shape.helpLine
                ? Rect{left, top + pictureHeight, shown.width, shown.height - pictureHeight}
                : Rect{},
            shape.arrangement,
            ratio.over % ratio.under != 0};
}

} // namespace

Size fittedSize(Size area, bool helpLine, Arrangement arrangement) {
    PictureShape shape = withGap(arrangement, helpLine);
    Ratio ratio = fitRatio(area, shape);
    Size content = contentSize(shape);
    return {ratio.of(content.width), ratio.of(content.height)};
}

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

Arrangement arrangementFor(LayoutChoice choice, Size area, bool helpLine, Sizing sizing) {
    if (choice == LayoutChoice::stacked)
        return Arrangement::stacked;
    if (choice == LayoutChoice::sideBySide)
        return Arrangement::sideBySide;
    PictureShape side = withGap(Arrangement::sideBySide, helpLine);
    PictureShape stacked = withGap(Arrangement::stacked, helpLine);
    if (sizing == Sizing::fit && wholeScaleIn(area, side) > 0 && wholeScaleIn(area, stacked) > 0)
        return larger(fitRatio(area, side), fitRatio(area, stacked)) ? Arrangement::sideBySide
                                                                     : Arrangement::stacked;
    // One that fits whole at scale 1 wins over one that would be cropped.
    return wholeScaleIn(area, withGap(Arrangement::sideBySide, helpLine)) >
                   wholeScaleIn(area, withGap(Arrangement::stacked, helpLine))
               ? Arrangement::sideBySide
               : Arrangement::stacked;
}

ScreenLayout layoutForWindow(Size window, bool helpLine, Arrangement arrangement, Sizing sizing) {
    if (sizing == Sizing::fit && wholeScaleIn(window, withGap(arrangement, helpLine)) > 0)
        return fittedLayout(window, withGap(arrangement, helpLine));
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
