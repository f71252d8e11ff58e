#include "page_pixels.h"

#include "png_file.h"

namespace web {

namespace {

void convert(const host::Picture& picture, std::uint8_t* out) {
    for (std::uint16_t pixel : picture) {
        *out++ = frontend::expandChannel(pixel & 0x1F);
        *out++ = frontend::expandChannel((pixel >> 5) & 0x1F);
        *out++ = frontend::expandChannel((pixel >> 10) & 0x1F);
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
