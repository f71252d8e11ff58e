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
