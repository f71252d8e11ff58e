// The banner's 32 x 32 icon: 16 colours, 4-bit pixels in 8 x 8 tiles, made from an indexed
// picture.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "support/result.h"

namespace ndspack {

struct Rgb {
    std::uint8_t red, green, blue;
};

struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // palette indices, rows from the top
    std::vector<Rgb> palette;
};

inline constexpr int iconSize = 32;
inline constexpr int iconColours = 16;

struct Icon {
    std::array<std::uint8_t, iconSize * iconSize / 2> tiles{}; // two pixels a byte, left low
    std::array<std::uint16_t, iconColours> palette{};          // BGR555; entry 0 transparent
};

// Fails for a picture of another size or one using more than 16 colours.
support::Result<Icon> makeIcon(const IndexedImage& image);

std::uint16_t toBgr555(Rgb colour);

} // namespace ndspack
