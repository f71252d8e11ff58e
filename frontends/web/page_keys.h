// The keyboard keys that press DS keys on the page, by key position (KeyboardEvent.code), as
// the desktop window binds them by default. The page's script gets this table from the game's
// code at start and keeps no copy of its own.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "common/ds_keys.h"

namespace web {

struct PageKey {
    std::string_view code; // KeyboardEvent.code
    std::uint16_t dsKeys;
};

inline constexpr std::array<PageKey, 12> pageKeys{{
    {"ArrowUp", frontend::keyUp},
    {"ArrowDown", frontend::keyDown},
    {"ArrowLeft", frontend::keyLeft},
    {"ArrowRight", frontend::keyRight},
    {"Enter", frontend::keyStart},
    {"NumpadEnter", frontend::keyStart},
    {"Space", frontend::keyStart},
    {"KeyX", frontend::keyA},
    {"KeyZ", frontend::keyB},
    {"KeyA", frontend::keyL},
    {"KeyS", frontend::keyR},
    {"Backspace", frontend::keySelect},
}};

} // namespace web
