#include "desktop/window_keys.h"

#include "common/told_changes.h"

namespace desktop {

const std::vector<WindowKey>& windowKeyTable() {
    static const std::vector<WindowKey> table = {
        {WindowAction::keyList, SDLK_F1, "this list", false},
        {WindowAction::hideHelpLine, SDLK_h, "hide or show the help line", false},
        {WindowAction::layout, SDLK_F9, "stacked or side by side", true},
        {WindowAction::whereAmI, SDLK_w, "where am I, over the lower screen (and spoken)", true},
        {WindowAction::review, SDLK_r,
         "review the field: the arrows move from the robot, each cell told; R or Esc ends", true},
        {WindowAction::fieldRows, SDLK_f, "the field as numbered rows, over the lower screen",
         true},
        {WindowAction::speech, SDLK_F5, "speech on or off (speech-dispatcher)", true},
        {WindowAction::sounds, SDLK_F6, "sounds on or off: steps, bumps and a sonar ping", true},
        {WindowAction::fullscreen, SDLK_F11, "fullscreen (Alt+Return too)", false},
        {WindowAction::screenshot, SDLK_F12, "screenshot; below the screens, where it went", false},
        {WindowAction::quit, SDLK_ESCAPE, "quit (or close this list)", false},
    };
    return table;
}

std::string windowGreeting(const KeyBindings& bindings) {
    const std::vector<SDL_Keycode>& start = bindings.keys[frontend::keyIndex(frontend::keyStart)];
    SDL_Keycode list = SDLK_F1;
    for (const WindowKey& entry : windowKeyTable())
        if (entry.action == WindowAction::keyList)
            list = entry.key;
    return frontend::greetingWords(start.empty() ? "no key" : keyName(start.front()),
                                   keyName(list));
}

bool isWindowKey(SDL_Keycode key) {
    for (const WindowKey& entry : windowKeyTable())
        if (entry.key == key && !entry.yields)
            return true;
    return false;
}

WindowKeys::WindowKeys(const KeyBindings& bindings) {
    // With F9 bound to a DS key, dsKeysFor gives nonzero and the layout row gets false; F1 does
    // not yield, so its row gets true whatever the bindings say.
    for (const WindowKey& entry : windowKeyTable())
        bound_.push_back(!entry.yields || bindings.dsKeysFor(entry.key) == 0);
}

std::optional<WindowAction> WindowKeys::actionFor(SDL_Keycode key, Uint16 modifiers) const {
    const std::vector<WindowKey>& table = windowKeyTable();
    for (std::size_t index = 0; index < table.size(); ++index) {
        // A key that yielded is passed over like a foreign one and ends as no action, which leaves
        // it to the game.
        if (table[index].key != key || !bound_[index])
            continue;
        // H with Ctrl, Alt or the logo key is left to the system.
        if (key == SDLK_h && (modifiers & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0)
            return std::nullopt;
        return table[index].action;
    }
    // Tested after the table, which has no row for either key; without Alt both give no action.
    bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
    if (enter && (modifiers & KMOD_ALT) != 0)
        return WindowAction::fullscreen;
    return std::nullopt;
}

bool WindowKeys::bound(WindowAction action) const {
    const std::vector<WindowKey>& table = windowKeyTable();
    for (std::size_t index = 0; index < table.size(); ++index)
        if (table[index].action == action)
            return bound_[index];
    return false;
}

std::vector<std::string> WindowKeys::listLines() const {
    std::vector<std::string> lines;
    const std::vector<WindowKey>& table = windowKeyTable();
    for (std::size_t index = 0; index < table.size(); ++index)
        lines.push_back(keyName(table[index].key) + ": " +
                        (bound_[index] ? table[index].does
                                       : std::string("unbound (a game key in settings.ini)")));
    return lines;
}

} // namespace desktop
