// Keyboard and gamepads to DS keys. Gamepads come and go while the game runs.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <utility>

#include "common/key_latch.h"
#include "desktop/key_bindings.h"
#include "desktop/sdl_handles.h"

namespace desktop {

// The DS keys a keyboard key stands for by default (both directions for a diagonal); 0 for none.
std::uint16_t keyForKeyboard(SDL_Keycode key);
// The DS key a gamepad button stands for; 0 for none.
std::uint16_t keyForButton(Uint8 button);
// Directions the left stick points, outside its dead zone.
std::uint16_t keysForStick(Sint16 x, Sint16 y);

class Input {
  public:
    // The keys down go into `latch`, the play session's, which the game reads them from.
    explicit Input(frontend::KeyLatch& latch) : latch_(latch) {}
    // Takes the events about keys and gamepads; false for any other event.
    bool handle(const SDL_Event& event);
    // Forgets the keyboard, whose key-up events go to another window while unfocused.
    void releaseKeyboard();
    frontend::KeyLatch& latch() { return latch_; }
    // The DS keys down now, on every keyboard and gamepad.
    std::uint16_t held() const { return held_; }
    void setBindings(KeyBindings bindings) { bindings_ = std::move(bindings); }
    // Whether settings.ini or the defaults bind the keyboard key to a DS key (a diagonal is
    // no binding).
    bool bound(SDL_Keycode key) const;
    // The DS keys a keyboard key presses, as bound (a diagonal both its directions).
    std::uint16_t pressedBy(SDL_Keycode key) const { return bindings_.pressedBy(key); }
    // While an overlay is open no key reaches the game: those held are let go, and presses
    // meanwhile are not taken.
    void setBlocked(bool blocked);
    // Keys the player pressed since the last call (keyboard or gamepad), taken or not.
    bool takePressed() { return std::exchange(pressed_, false); }

  private:
    struct Gamepad {
        ControllerHandle controller;
        std::uint16_t buttons = 0;
        Sint16 stickX = 0;
        Sint16 stickY = 0;
    };
    void update();

    std::map<SDL_Keycode, std::uint16_t> keysDown_;
    std::map<SDL_JoystickID, Gamepad> gamepads_;
    frontend::KeyLatch& latch_;
    std::uint16_t held_ = 0;
    bool blocked_ = false;
    bool pressed_ = false;
    KeyBindings bindings_ = KeyBindings::defaults();
};

} // namespace desktop
