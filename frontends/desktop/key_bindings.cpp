/*
 * Holds the default key map and searches a map both ways: keyboard key to DS key mask, DS key to
 * the names of its keyboard keys. A position in the arrays is also a bit number, so the lists must
 * keep one order.
 */
#include "desktop/key_bindings.h"

namespace desktop {

const std::array<const char*, 10> dsKeyNames = {"A",    "B",  "Select", "Start", "Right",
                                                "Left", "Up", "Down",   "R",     "L"};

KeyBindings KeyBindings::defaults() {
    KeyBindings bindings;
    bindings.keys = {{
        {SDLK_x},                                 // A
        {SDLK_z},                                 // B
        {SDLK_BACKSPACE},                         // Select
        {SDLK_RETURN, SDLK_SPACE, SDLK_KP_ENTER}, // Start
        {SDLK_RIGHT},
        {SDLK_LEFT},
        {SDLK_UP},
        {SDLK_DOWN},
        {SDLK_s}, // R
        {SDLK_a}, // L
    }};
    return bindings;
}

// All matches are gathered, so one keyboard key may press several DS keys. By default S is found
// at index 8 and gives 1 << 8 = 256.
std::uint16_t KeyBindings::dsKeysFor(SDL_Keycode key) const {
    std::uint16_t found = 0;
    for (std::size_t index = 0; index < keys.size(); ++index)
        for (SDL_Keycode bound : keys[index])
            if (bound == key)
                found |= std::uint16_t(1u << index);
    return found;
}

std::string KeyBindings::namesFor(int dsKeyIndex) const {
    std::string names;
    for (SDL_Keycode key : keys[std::size_t(dsKeyIndex)])
        names += (names.empty() ? "" : ", ") + keyName(key);
    return names.empty() ? "none" : names;
}

std::string keyName(SDL_Keycode key) {
    const char* name = SDL_GetKeyName(key);
    return name != nullptr && name[0] != '\0' ? name : "?";
}

} // namespace desktop
