// The keyboard keys that press DS keys on the page, by key position (KeyboardEvent.code), as
// the desktop window binds them by default. The page's script gets this table from the game's
// code at start and keeps no copy of its own.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/ds_keys.h"
#include "common/told_changes.h"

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

// The keys that open and close the page's list of keys, by what they type (KeyboardEvent.key),
// as the page's script takes them; the first is the one the greeting names. F1 is the window's
// key list's too.
inline constexpr std::array<std::string_view, 2> keyListKeys{"?", "F1"};
inline constexpr std::string_view keyListKey = keyListKeys.front();

// The page's first words: its first key for Start and its key list's key.
inline std::string pageGreeting() {
    std::string_view start = "Enter";
    for (const PageKey& key : pageKeys)
        if (key.dsKeys == frontend::keyStart) {
            start = key.code;
            break;
        }
    return frontend::greetingWords(start, keyListKey);
}

} // namespace web
