#include "screen_layout.h"

#include <algorithm>

namespace frontend {

Size windowSizeForScale(int scale) {
    return {pictureWidth * scale, pictureHeight * scale};
}

int scaleForWindow(Size window) {
    return std::max(1, std::min(window.width / pictureWidth, window.height / pictureHeight));
}

ScreenLayout layoutForWindow(Size window) {
    int scale = scaleForWindow(window);
    Size picture = windowSizeForScale(scale);
    // Division rounds toward zero, so an odd pixel of border, or of crop, always falls on the
    // right or at the bottom.
    int left = (window.width - picture.width) / 2;
    int top = (window.height - picture.height) / 2;
    int width = host::screenWidth * scale;
    int height = host::screenHeight * scale;
    return {scale,
            {left, top, picture.width, picture.height},
            {left, top, width, height},
            {left, top + height + screenGap * scale, width, height}};
}

} // namespace frontend
