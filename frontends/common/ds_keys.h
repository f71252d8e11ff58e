// The DS keys as a frontend hands them to the model's key source: the key register's bits
// (keypad_bits.h), set while down, with the names scripts, settings and key lists give them.
// The page's script takes this table from the game's code at start.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "keypad_bits.h"

namespace frontend {

inline constexpr std::uint16_t keyA = KEY_A;
inline constexpr std::uint16_t keyB = KEY_B;
inline constexpr std::uint16_t keySelect = KEY_SELECT;
inline constexpr std::uint16_t keyStart = KEY_START;
inline constexpr std::uint16_t keyRight = KEY_RIGHT;
inline constexpr std::uint16_t keyLeft = KEY_LEFT;
inline constexpr std::uint16_t keyUp = KEY_UP;
inline constexpr std::uint16_t keyDown = KEY_DOWN;
inline constexpr std::uint16_t keyR = KEY_R;
inline constexpr std::uint16_t keyL = KEY_L;
inline constexpr std::uint16_t allKeys = KEYPAD_ALL_KEYS;
// Right, left, up and down: the keys that move the robot.
inline constexpr std::uint16_t directionKeys = keyRight | keyLeft | keyUp | keyDown;

struct NamedKey {
    std::string_view name;  // as key scripts write it
    std::string_view title; // as the window's settings and key list write it
    std::uint16_t bit;
};

// In bit order: dsKeys[i].bit is 1 << i.
inline constexpr std::array<NamedKey, std::bit_width(unsigned(allKeys))> dsKeys{{
    {"a", "A", keyA},
    {"b", "B", keyB},
    {"select", "Select", keySelect},
    {"start", "Start", keyStart},
    {"right", "Right", keyRight},
    {"left", "Left", keyLeft},
    {"up", "Up", keyUp},
    {"down", "Down", keyDown},
    {"r", "R", keyR},
    {"l", "L", keyL},
}};

// Where a key stands in dsKeys, and in every table kept in its order.
constexpr std::size_t keyIndex(std::uint16_t key) {
    return std::size_t(std::countr_zero(unsigned(key)));
}

} // namespace frontend
