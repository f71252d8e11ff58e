// Which keyboard keys press which DS key: the defaults, or what the settings file says. The
// window's own keys (window_keys.h) are never DS keys, but for those that yield to a binding.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/ds_keys.h"

namespace desktop {

struct KeyBindings {
    // For each DS key in the key register's bit order (frontend::dsKeys, frontend::keyIndex),
    // the keyboard keys that press it.
    std::array<std::vector<SDL_Keycode>, frontend::dsKeys.size()> keys;

    static KeyBindings defaults();
    // The DS keys a keyboard key is bound to; 0 for none.
    std::uint16_t dsKeysFor(SDL_Keycode key) const;
    // The DS keys a keyboard key presses: its binding, else the diagonal it stands for.
    std::uint16_t pressedBy(SDL_Keycode key) const;
    // The diagonal keys the bindings leave free, "Home, Keypad 7"; "none" for none.
    std::string diagonalNames(std::uint16_t directions) const;
    // "Return, Space" for Start; "none" when nothing presses it.
    std::string namesFor(int dsKeyIndex) const;
    bool operator==(const KeyBindings&) const = default;
};

// A key that steps diagonally, pressing both directions at once, as a keypad's corners do. These
// came after players could bind any key in settings.ini, so a binding of one wins over it.
struct DiagonalKey {
    SDL_Keycode key;
    std::uint16_t directions;
};
// Home, Page Up, End, Page Down and the keypad's 7, 9, 1, 3: up-left, up-right, down-left and
// down-right.
const std::vector<DiagonalKey>& diagonalKeys();

// True for the keys the window keeps for itself whatever the settings say (window_keys.cpp).
bool isWindowKey(SDL_Keycode key);
// A key's name as SDL gives it ("Return", "Keypad Enter", "X").
std::string keyName(SDL_Keycode key);

} // namespace desktop
