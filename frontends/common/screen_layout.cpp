#include "screen_layout.h"

#include <algorithm>

namespace frontend {

namespace {

int contentHeight(bool hint) {
    return pictureHeight + (hint ? hintHeight : 0);
}

} // namespace

Size windowSizeForScale(int scale, bool hint) {
    return {pictureWidth * scale, contentHeight(hint) * scale};
}

int scaleForWindow(Size window, bool hint) {
    return std::max(1, std::min(window.width / pictureWidth, window.height / contentHeight(hint)));
}

ScreenLayout layoutForWindow(Size window, bool hint) {
    int scale = scaleForWindow(window, hint);
    Size content = windowSizeForScale(scale, hint);
    // Division rounds toward zero, so an odd pixel of border, or of crop, always falls on the
    // right or at the bottom.
    int left = (window.width - content.width) / 2;
    int top = (window.height - content.height) / 2;
    int width = host::screenWidth * scale;
    int height = host::screenHeight * scale;
    int below = top + pictureHeight * scale;
    return {scale,
            {left, top, width, pictureHeight * scale},
            {left, top, width, height},
            {left, top + height + screenGap * scale, width, height},
            hint ? Rect{left, below, width, hintHeight * scale} : Rect{}};
}

ScaleChoice chooseScale(Size usable, int pixelsPerPoint, std::optional<int> asked, bool hint) {
    pixelsPerPoint = std::max(1, pixelsPerPoint);
    // Room to spare: the window may take nine tenths of each side.
    Size room{usable.width * pixelsPerPoint * 9 / 10, usable.height * pixelsPerPoint * 9 / 10};
    int fitting =
        std::max(1, std::min(room.width / pictureWidth, room.height / contentHeight(hint)));
    if (!asked)
        return {fitting, false};
    if (*asked > fitting)
        return {fitting, true};
    return {*asked, false};
}

Size windowPointsForScale(int scale, int pixelsPerPoint, bool hint) {
    pixelsPerPoint = std::max(1, pixelsPerPoint);
    Size pixels = windowSizeForScale(scale, hint);
    // Rounded up: the window's real pixels then always hold the picture at this scale.
    return {(pixels.width + pixelsPerPoint - 1) / pixelsPerPoint,
            (pixels.height + pixelsPerPoint - 1) / pixelsPerPoint};
}

} // namespace frontend
