// What the page's script needs to know of the game and of how every frontend shows it, asked
// of the game's code rather than written again in the script: the frame rate, the screens, where
// they go, the recording limit, the keys (the key list's too) and the colours high contrast
// shows.
#include <emscripten.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/colour_scheme.h"
#include "common/ds_keys.h"
#include "common/recording.h"
#include "common/screen_layout.h"
#include "common/where_settings.h"
#include "host_model.h"
#include "web/page_keys.h"

namespace {

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value); // read back as the same double
    return text;
}

std::string number(std::uint64_t value) {
    return std::to_string(value);
}

std::string quoted(std::string_view name) {
    return "\"" + std::string(name) + "\""; // names with nothing to escape
}

// As JSON, made once.
std::string facts() {
    std::string text = "{\"framesPerSecond\":" + number(host::framesPerSecond);
    text += ",\"screenWidth\":" + number(std::uint64_t(host::screenWidth));
    text += ",\"screenHeight\":" + number(std::uint64_t(host::screenHeight));
    text += ",\"gapColour\":" + number(std::uint64_t(frontend::gapColour));
    text += ",\"replayLimitBytes\":" + number(std::uint64_t(frontend::maxScriptFileBytes));
    std::string separator;
    text += ",\"dsKeys\":{";
    for (const frontend::NamedKey& key : frontend::dsKeys) {
        text += separator + quoted(key.name) + ":" + number(std::uint64_t(key.bit));
        separator = ",";
    }
    separator.clear();
    text += "},\"keyboard\":{";
    for (const web::PageKey& key : web::pageKeys) {
        text += separator + quoted(key.code) + ":" + number(std::uint64_t(key.dsKeys));
        separator = ",";
    }
    separator.clear();
    text += "},\"keyListKeys\":[";
    for (std::string_view key : web::keyListKeys) {
        text += separator + quoted(key);
        separator = ",";
    }
    separator.clear();
    text += "],\"highContrastColours\":[";
    for (const std::string& phrase : frontend::highContrastPhrases()) {
        text += separator + quoted(phrase);
        separator = ",";
    }
    text += "],\"whereCountMax\":" + number(std::uint64_t(frontend::maxWhereCount));
    text += ",\"whereCountDefault\":" + number(std::uint64_t(frontend::WhereSettings{}.count));
    return text + "}";
}

// The whole number nearest `length`, the larger on a tie, as the page's script rounds.
int devicePixel(double length) {
    double below = std::floor(length);
    return int(length - below >= 0.5 ? below + 1 : below);
}

} // namespace

extern "C" {

// The facts above as JSON, NUL-terminated, valid for the page's life.
EMSCRIPTEN_KEEPALIVE const char* zq_facts() {
    static const std::string text = facts();
    return text.c_str();
}

// Where the screens go in the page's box for them, given in CSS pixels, on a display of `ratio`
// device pixels to the CSS pixel, as every frontend arranges and scales them: seventeen ints, 1
// for side by side (else 0), the scale, then the picture's, the upper and the lower screen's
// rectangles (x, y, width, height) in device pixels from the viewport's corner, then 1 where
// `fit` (else 0) made the picture the largest that fits rather than a whole scale (`scale` then
// is the whole factor below it), then the picture's width and height in DS pixels. The picture
// is centred as the page lays out, on its own fractions of a CSS pixel, and only then put on
// whole device pixels, half up. `choice` is 0 for the arrangement with the larger scale
// (stacked on a tie), 1 stacked, 2 side by side. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const int* zq_layout(int choice, double left, double top, double width,
                                          double height, double ratio, int fit) {
    static int placed[17];
    auto asked = choice == 1   ? frontend::LayoutChoice::stacked
                 : choice == 2 ? frontend::LayoutChoice::sideBySide
                               : frontend::LayoutChoice::automatic;
    frontend::Size area{int(std::floor(width * ratio)), int(std::floor(height * ratio))};
    frontend::Sizing sizing = fit != 0 ? frontend::Sizing::fit : frontend::Sizing::whole;
    frontend::Arrangement arrangement = frontend::arrangementFor(asked, area, false, sizing);
    frontend::ScreenLayout layout;
    if (sizing == frontend::Sizing::fit) {
        // Fitted, the box is filled on one side whole: centred in the box's device pixels.
        layout = frontend::layoutForWindow(area, false, arrangement, sizing);
        int x = devicePixel(left * ratio);
        int y = devicePixel(top * ratio);
        for (frontend::Rect* rect : {&layout.picture, &layout.upper, &layout.lower}) {
            rect->x += x;
            rect->y += y;
        }
    } else {
        int scale = frontend::scaleForWindow(area, false, arrangement);
        frontend::Size picture = frontend::windowSizeForScale(scale, false, arrangement);
        layout = frontend::layoutAtScale(
            scale, {arrangement, true, false},
            devicePixel((left + (width - picture.width / ratio) / 2) * ratio),
            devicePixel((top + (height - picture.height / ratio) / 2) * ratio));
    }
    int at = 0;
    placed[at++] = arrangement == frontend::Arrangement::sideBySide ? 1 : 0;
    placed[at++] = layout.scale;
    for (const frontend::Rect& rect : {layout.picture, layout.upper, layout.lower})
        for (int value : {rect.x, rect.y, rect.width, rect.height})
            placed[at++] = value;
    placed[at++] = layout.fitted ? 1 : 0;
    frontend::Size dsPixels = frontend::pictureSize(arrangement);
    placed[at++] = dsPixels.width;
    placed[at++] = dsPixels.height;
    return placed;
}
}
