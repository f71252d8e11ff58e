#include "web/page_pixels.h"

#include "common/ds_colour.h"

namespace web {

namespace {

void convert(const host::Picture& picture, std::uint8_t* out) {
    for (std::uint16_t pixel : picture) {
        frontend::Rgb rgb = frontend::rgbOf(pixel);
        *out++ = rgb.red;
        *out++ = rgb.green;
        *out++ = rgb.blue;
        *out++ = 0xFF;
    }
}

} // namespace

int PagePixels::update(const host::Screens& screens) {
    int changed = 0;
    if (!anyShown_ || screens.upper != shown_.upper) {
        shown_.upper = screens.upper;
        convert(screens.upper, rgba_.data());
        changed |= upperChanged;
    }
    if (!anyShown_ || screens.lower != shown_.lower) {
        shown_.lower = screens.lower;
        convert(screens.lower, rgba_.data() + screenBytes);
        changed |= lowerChanged;
    }
    anyShown_ = true;
    return changed;
}

} // namespace web
