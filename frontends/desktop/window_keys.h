// The keys the window takes for itself, in one table. A key the window took after players could
// already bind it in settings.ini yields: where a player's binding names it, the binding wins and
// the window's key stands unbound (the key list says so), so that no settings file that worked
// before stops working when the window learns a key.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>
#include <vector>

#include "desktop/key_bindings.h"

namespace desktop {

enum class WindowAction {
    keyList,
    hideHelpLine,
    layout,
    whereAmI,
    review,
    fieldRows,
    speech,
    sounds,
    fullscreen,
    screenshot,
    quit
};

struct WindowKey {
    WindowAction action;
    SDL_Keycode key;
    const char* does; // as the key list says it, after the key's name
    bool yields;      // a binding in settings.ini wins over it
};

// Every key of the window, in the key list's order. Alt+Return, fullscreen too, is no table
// key: it is never a game key's binding.
const std::vector<WindowKey>& windowKeyTable();

// The window's first words: its first key for Start and its key list's key, as F1 names them.
std::string windowGreeting(const KeyBindings& bindings);

// The window's keys with a player's bindings: which key does what, which stand unbound.
class WindowKeys {
  public:
    explicit WindowKeys(const KeyBindings& bindings);
    // What a key press does for the window; none for a key that is the game's.
    std::optional<WindowAction> actionFor(SDL_Keycode key, Uint16 modifiers) const;
    // False for a key that yielded to a binding.
    bool bound(WindowAction action) const;
    // "F9: stacked or side by side", or "F9: unbound (a game key in settings.ini)".
    std::vector<std::string> listLines() const;

  private:
    std::vector<bool> bound_; // in the table's order
};

} // namespace desktop
