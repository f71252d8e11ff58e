// The window's settings file, settings.ini in $XDG_CONFIG_HOME/zovrantequimbles/: the keyboard
// keys for every DS key, the repeat, the help line, the scale, the screens' layout, the colours.
// Flags override it for one run. When the player hides or shows the help line or switches the
// layout, the window changes that line of the file.
//
//     [keys]
//     Start = Return, Space, Keypad Enter
//     Up = Up
//     [window]
//     repeat = on
//     hint = shown
//     scale = auto
//     layout = auto
//     colours = ds
//     where-count = 5
//     where-untouched = first
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/colour_scheme.h"
#include "common/screen_layout.h"
#include "common/where_settings.h"
#include "desktop/key_bindings.h"
#include "desktop/user_folders.h"
#include "support/result.h"

namespace desktop {

struct Settings {
    KeyBindings bindings = KeyBindings::defaults();
    bool repeat = true;
    bool hint = true;
    std::optional<int> scale; // none: the largest that fits the display
    bool fit = false;         // scale = fit: the largest size that fits, not a whole factor
    // automatic: stacked or side by side, whichever is the larger on the display
    frontend::LayoutChoice layout = frontend::LayoutChoice::automatic;
    bool speak = false; // texts spoken through speech-dispatcher
    // The cues of play; unset: on while speech is.
    std::optional<bool> sounds;
    frontend::ColourScheme colours = frontend::ColourScheme::ds;
    frontend::WhereSettings where; // how W lists the things
    bool operator==(const Settings&) const = default;
};

// A line of the file that could not be used, and was skipped: its number, from 1, and why.
struct SkippedLine {
    int number = 0;
    std::string reason;
    bool operator==(const SkippedLine&) const = default;
};

struct LoadedSettings {
    // The defaults, changed by every line that could be used.
    Settings settings;
    std::vector<SkippedLine> skipped;
    // The file could not be read at all: one line naming it and the system's reason.
    std::string error;
    bool found = false; // the file exists, good or bad
    std::string path;   // as the messages name it
};

// One line for each problem: the file that could not be read, or each line skipped, naming
// the file and the line.
std::vector<std::string> settingsProblems(const LoadedSettings& loaded);

std::string settingsPath(const Environment& environment = processEnvironment);
// The settings in a file's text, every line that cannot be used skipped; `path` only names the
// file in the messages.
LoadedSettings parseSettings(const std::string& text, const std::string& path);
LoadedSettings loadSettings(const std::string& path);
std::string settingsText(const Settings& settings);
// "auto", "stacked" or "side-by-side", as the file writes a layout.
const char* layoutName(frontend::LayoutChoice layout);
// The text with one setting of a section set to `value`: the setting's own line changed (each
// of them, if it is there more than once), else a line added at the end of the section, else
// the section added at the end; every other byte as it was. The lines numbered in `kept` (the
// skipped ones) stay as written, even where they name the setting.
std::string withSetting(const std::string& text, const std::string& section,
                        const std::string& name, const std::string& value,
                        const std::vector<int>& kept = {});
// Changes one setting in the file as it is now on disk (the defaults' text where there is
// none), leaving everything else in it as it is: a key's change never undoes an edit made
// meanwhile, and the lines it skips stay as written. A file that cannot be read is left alone,
// and the failure says why. Makes the folder if need be; the file is replaced through a temporary
// and a rename.
support::Result<void> changeSetting(const std::string& path, const std::string& section,
                                    const std::string& name, const std::string& value);

} // namespace desktop
