// The DS keys as the model's key source reports them: key register bit order, set while down.
#pragma once

#include <cstdint>

namespace desktop {

inline constexpr std::uint16_t keyA = 1 << 0;
inline constexpr std::uint16_t keyB = 1 << 1;
inline constexpr std::uint16_t keySelect = 1 << 2;
inline constexpr std::uint16_t keyStart = 1 << 3;
inline constexpr std::uint16_t keyRight = 1 << 4;
inline constexpr std::uint16_t keyLeft = 1 << 5;
inline constexpr std::uint16_t keyUp = 1 << 6;
inline constexpr std::uint16_t keyDown = 1 << 7;
inline constexpr std::uint16_t keyR = 1 << 8;
inline constexpr std::uint16_t keyL = 1 << 9;

} // namespace desktop
