// The desktop window's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "host_model.h"

namespace desktop {

inline constexpr int minScale = 1;
inline constexpr int maxScale = 16;

struct WindowOptions {
    std::optional<host::ClockTime> clock; // local time when absent
    std::optional<int> scale;             // none: the largest that fits the display
    bool fullscreen = false;
    // Unset: as the settings file says. Held directions step again and again while on.
    std::optional<bool> repeat;
    std::optional<std::string> recordPath;
    bool force = false; // --record may replace an existing file
    std::optional<std::string> replayPath;
    bool fast = false; // the replay as fast as the machine goes
};

using ParsedOptions = frontend::ParsedCommandLine<WindowOptions>;

ParsedOptions parseWindowOptions(const std::vector<std::string>& arguments);
extern const char* const windowUsage;

} // namespace desktop
