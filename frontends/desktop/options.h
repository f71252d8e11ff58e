// The desktop window's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host_model.h"

namespace desktop {

inline constexpr int minScale = 1;
inline constexpr int maxScale = 16;
inline constexpr int defaultScale = 2;

struct WindowOptions {
    std::optional<host::ClockTime> clock; // local time when absent
    int scale = defaultScale;
    bool fullscreen = false;
    bool repeat = true; // held directions step again and again
};

enum class ParseOutcome { run, help, version, error };

struct ParsedOptions {
    ParseOutcome outcome = ParseOutcome::run;
    WindowOptions options;
    std::string error;
};

ParsedOptions parseWindowOptions(const std::vector<std::string>& arguments);
extern const char* const windowUsage;

} // namespace desktop
