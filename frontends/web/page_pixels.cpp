#include "page_pixels.h"

#include "ds_colour.h"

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

bool PagePixels::update(const host::Screens& screens) {
    if (anyShown_ && screens.upper == shown_.upper && screens.lower == shown_.lower)
        return false;
    shown_ = screens;
    anyShown_ = true;
    convert(screens.upper, rgba_.data());
    convert(screens.lower, rgba_.data() + screenBytes);
    return true;
}

} // namespace web
