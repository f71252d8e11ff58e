// The window's settings file, settings.ini in $XDG_CONFIG_HOME/zovrantequimbles/: the keyboard
// keys for every DS key, the repeat, the help line, the scale. Flags override it for one run.
// The window writes it back when the player hides or shows the help line.
//
//     [keys]
//     Start = Return, Space, Keypad Enter
//     Up = Up
//     [window]
//     repeat = on
//     hint = shown
//     scale = auto
#pragma once

#include <optional>
#include <string>

#include "key_bindings.h"
#include "user_folders.h"

namespace desktop {

struct Settings {
    KeyBindings bindings = KeyBindings::defaults();
    bool repeat = true;
    bool hint = true;
    std::optional<int> scale; // none: the largest that fits the display
    bool operator==(const Settings&) const = default;
};

struct LoadedSettings {
    Settings settings;  // the defaults when the file is missing or bad
    std::string error;  // one line naming the file and the line, for a bad file
    bool found = false; // the file exists, good or bad
};

std::string settingsPath(const Environment& environment = processEnvironment);
// The settings in a file's text; `path` only names the file in the message.
LoadedSettings parseSettings(const std::string& text, const std::string& path);
LoadedSettings loadSettings(const std::string& path);
std::string settingsText(const Settings& settings);
// Makes the folder if need be and replaces the file whole (a temporary, then a rename).
bool saveSettings(const std::string& path, const Settings& settings, std::string& error);

} // namespace desktop
