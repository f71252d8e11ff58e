// The desktop window's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "common/key_tape.h"
#include "common/where_settings.h"
#include "host_model.h"

namespace desktop {

inline constexpr int minScale = 1;
inline constexpr int maxScale = 16;

// --clock, --record, --replay and their company, and the window's own.
struct WindowOptions : frontend::TapeOptions {
    std::optional<int> scale; // none: the largest that fits the display
    bool fit = false;         // --scale fit: the largest size that fits, not a whole factor
    bool fullscreen = false;
    // Unset: as the settings file says. Held directions step again and again while on.
    std::optional<bool> repeat;
    // Unset: as the settings file says. Texts spoken through speech-dispatcher while on.
    std::optional<bool> speak;
    frontend::WhereFlags where; // over the settings' how W lists the things
    // Unset: as the settings file says, else on with speech. The cues of play while on.
    std::optional<bool> sounds;
};

using ParsedOptions = frontend::ParsedCommandLine<WindowOptions>;

ParsedOptions parseWindowOptions(const std::vector<std::string>& arguments);
// --help: every flag, from the table the command line is parsed by.
const std::string& windowUsage();

} // namespace desktop
