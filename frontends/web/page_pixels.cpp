#include "web/page_pixels.h"

#include <cstring>

#include "common/ds_colour.h"

namespace web {

namespace {

using host::screenHeight;
using host::screenWidth;

// Rows compared eight bytes at a time: a page wakes thirty times a second in play, and
// compares both screens every time.
bool rowsEqual(const std::uint16_t* a, const std::uint16_t* b) {
    // Two bytes a pixel, so 256 pixels make 64 steps; a width not divisible by four would leave
    // its last pixels uncompared.
    constexpr int words = screenWidth * 2 / 8;
    for (int i = 0; i < words; ++i) {
        std::uint64_t x;
        std::uint64_t y;
        std::memcpy(&x, a + i * 4, 8);
        std::memcpy(&y, b + i * 4, 8);
        if (x != y)
            return false;
    }
    return true;
}

// The smallest rectangle holding every pixel in which `now` differs from `before`.
ChangedArea changedArea(const host::Picture& before, const host::Picture& now) {
    auto row = [](const host::Picture& picture, int y) { return picture.data() + y * screenWidth; };
    int top = 0;
    while (top < screenHeight && rowsEqual(row(before, top), row(now, top)))
        ++top;
    if (top == screenHeight)
        return {};
    int bottom = screenHeight;
    // Needs no bound: row `top` differs, so the loop stops there at the latest.
    while (rowsEqual(row(before, bottom - 1), row(now, bottom - 1)))
        --bottom;
    int left = screenWidth;
    int right = 0;
    // Each row can only widen the span: changes in columns 10 to 20, then 15 to 30, give left 10
    // and right 31, one past the last.
    for (int y = top; y < bottom; ++y) {
        const std::uint16_t* a = row(before, y);
        const std::uint16_t* b = row(now, y);
        for (int x = 0; x < left; ++x)
            if (a[x] != b[x]) {
                left = x;
                break;
            }
        for (int x = screenWidth; x > right; --x)
            if (a[x - 1] != b[x - 1]) {
                right = x;
                break;
            }
    }
    return {left, top, right - left, bottom - top};
}

void convert(const host::Picture& picture, const ChangedArea& area, frontend::ColourScheme scheme,
             std::uint8_t* rgba) {
    for (int y = area.top; y < area.top + area.height; ++y) {
        const std::uint16_t* in = picture.data() + y * screenWidth + area.left;
        std::uint8_t* out = rgba + (y * screenWidth + area.left) * 4;
        for (int x = 0; x < area.width; ++x) {
            frontend::Rgb rgb = frontend::shownRgbOf(in[x], scheme);
            *out++ = rgb.red;
            *out++ = rgb.green;
            *out++ = rgb.blue;
            *out++ = 0xFF;
        }
    }
}

ChangedArea takeChanges(host::Picture& shown, const host::Picture& now, bool whole,
                        frontend::ColourScheme scheme, std::uint8_t* rgba) {
    ChangedArea area =
        whole ? ChangedArea{0, 0, screenWidth, screenHeight} : changedArea(shown, now);
    if (area.empty())
        return area;
    convert(now, area, scheme, rgba);
    shown = now;
    return area;
}

} // namespace

ChangedScreens PagePixels::update(const host::Screens& screens) {
    bool whole = !anyShown_;
    anyShown_ = true;
    return {takeChanges(shown_.upper, screens.upper, whole, scheme_, rgba_.data()),
            takeChanges(shown_.lower, screens.lower, whole, scheme_, rgba_.data() + screenBytes)};
}

void PagePixels::setColourScheme(frontend::ColourScheme scheme) {
    if (scheme == scheme_)
        return;
    scheme_ = scheme;
    anyShown_ = false;
}

} // namespace web
