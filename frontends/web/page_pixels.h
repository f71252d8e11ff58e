// The displayed screens as the canvases take them: RGBA, the upper screen's rows then the
// lower's, each channel widened as every picture we write widens it. Only what changed is
// converted and redrawn: a picture a canvas is handed becomes a picture the browser composites,
// and the smaller the changed area, the less of it is painted.
#pragma once

#include <array>
#include <cstdint>

#include "common/colour_scheme.h"
#include "host_model.h"

namespace web {

inline constexpr int screenBytes = host::screenWidth * host::screenHeight * 4;

// A rectangle of one screen, in DS pixels; empty when nothing changed.
struct ChangedArea {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool empty() const { return width == 0; }
};

struct ChangedScreens {
    ChangedArea upper;
    ChangedArea lower;
};

class PagePixels {
  public:
    // What changed on each screen since the last update (the whole screen the first time),
    // converted anew.
    ChangedScreens update(const host::Screens& screens);
    const std::uint8_t* data() const { return rgba_.data(); }
    // The next update converts both screens whole in these colours.
    void setColourScheme(frontend::ColourScheme scheme);

  private:
    std::array<std::uint8_t, 2 * screenBytes> rgba_{};
    host::Screens shown_{};
    bool anyShown_ = false;
    frontend::ColourScheme scheme_ = frontend::ColourScheme::ds;
};

} // namespace web
