// The displayed screens as the canvases take them: RGBA, the upper screen's rows then the
// lower's, each channel widened as every picture we write widens it.
#pragma once

#include <array>
#include <cstdint>

#include "host_model.h"

namespace web {

inline constexpr int screenBytes = host::screenWidth * host::screenHeight * 4;

class PagePixels {
  public:
    // Which screens changed since last converted, and are converted anew: upperChanged,
    // lowerChanged, both or 0, so that the page redraws only those.
    int update(const host::Screens& screens);
    static constexpr int upperChanged = 1;
    static constexpr int lowerChanged = 2;
    const std::uint8_t* data() const { return rgba_.data(); }

  private:
    std::array<std::uint8_t, 2 * screenBytes> rgba_{};
    host::Screens shown_{};
    bool anyShown_ = false;
};

} // namespace web
