#include "desktop/key_bindings.h"

namespace desktop {

using frontend::keyIndex;

KeyBindings KeyBindings::defaults() {
    KeyBindings bindings;
    bindings.keys[keyIndex(frontend::keyA)] = {SDLK_x};
    bindings.keys[keyIndex(frontend::keyB)] = {SDLK_z};
    bindings.keys[keyIndex(frontend::keySelect)] = {SDLK_BACKSPACE};
    bindings.keys[keyIndex(frontend::keyStart)] = {SDLK_RETURN, SDLK_SPACE, SDLK_KP_ENTER};
    bindings.keys[keyIndex(frontend::keyRight)] = {SDLK_RIGHT};
    bindings.keys[keyIndex(frontend::keyLeft)] = {SDLK_LEFT};
    bindings.keys[keyIndex(frontend::keyUp)] = {SDLK_UP};
    bindings.keys[keyIndex(frontend::keyDown)] = {SDLK_DOWN};
    bindings.keys[keyIndex(frontend::keyR)] = {SDLK_s};
    bindings.keys[keyIndex(frontend::keyL)] = {SDLK_a};
    return bindings;
}

std::uint16_t KeyBindings::dsKeysFor(SDL_Keycode key) const {
    std::uint16_t found = 0;
    for (std::size_t index = 0; index < keys.size(); ++index)
        for (SDL_Keycode bound : keys[index])
            if (bound == key)
                found |= frontend::dsKeys[index].bit;
    return found;
}

std::uint16_t KeyBindings::pressedBy(SDL_Keycode key) const {
    if (std::uint16_t bound = dsKeysFor(key))
        return bound;
    for (const DiagonalKey& diagonal : diagonalKeys())
        if (diagonal.key == key)
            return diagonal.directions;
    return 0;
}

std::string KeyBindings::diagonalNames(std::uint16_t directions) const {
    std::string names;
    for (const DiagonalKey& diagonal : diagonalKeys())
        if (diagonal.directions == directions && dsKeysFor(diagonal.key) == 0)
            names += (names.empty() ? "" : ", ") + keyName(diagonal.key);
    return names.empty() ? "none" : names;
}

const std::vector<DiagonalKey>& diagonalKeys() {
    using frontend::keyDown;
    using frontend::keyLeft;
    using frontend::keyRight;
    using frontend::keyUp;
    static const std::vector<DiagonalKey> table = {
        {SDLK_HOME, keyUp | keyLeft},        {SDLK_KP_7, keyUp | keyLeft},
        {SDLK_PAGEUP, keyUp | keyRight},     {SDLK_KP_9, keyUp | keyRight},
        {SDLK_END, keyDown | keyLeft},       {SDLK_KP_1, keyDown | keyLeft},
        {SDLK_PAGEDOWN, keyDown | keyRight}, {SDLK_KP_3, keyDown | keyRight},
    };
    return table;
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
