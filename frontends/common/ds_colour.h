// The DS's 15-bit colours (bits 0-4 red, 5-9 green, 10-14 blue) as 8-bit channels, widened
// the same way in every picture a frontend shows or writes: the top bits repeated below.
#pragma once

#include <cstdint>

namespace frontend {

struct Rgb {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

inline constexpr std::uint8_t expandChannel(unsigned channel) {
    return std::uint8_t(channel << 3 | channel >> 2);
}

inline constexpr Rgb rgbOf(std::uint16_t pixel) {
    return {expandChannel(pixel & 31), expandChannel(pixel >> 5 & 31),
            expandChannel(pixel >> 10 & 31)};
}

} // namespace frontend
