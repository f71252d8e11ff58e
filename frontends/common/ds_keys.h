// The DS keys as a frontend hands them to the model's key source: the key register's bit
// order, set while down. The page's script takes this table from the game's code at start.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace frontend {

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
inline constexpr std::uint16_t allKeys = 0x3FF;

struct NamedKey {
    std::string_view name; // as key scripts write it
    std::uint16_t bit;
};

// In bit order: dsKeys[i].bit is 1 << i.
inline constexpr std::array<NamedKey, 10> dsKeys{{
    {"a", keyA},
    {"b", keyB},
    {"select", keySelect},
    {"start", keyStart},
    {"right", keyRight},
    {"left", keyLeft},
    {"up", keyUp},
    {"down", keyDown},
    {"r", keyR},
    {"l", keyL},
}};

} // namespace frontend
