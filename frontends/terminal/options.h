// The terminal program's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host_model.h"

namespace terminal {

struct TermOptions {
    std::optional<host::ClockTime> clock; // local time when absent
    bool repeat = true;
};

enum class ParseOutcome { run, help, version, error };

struct ParsedOptions {
    ParseOutcome outcome = ParseOutcome::run;
    TermOptions options;
    std::string error;
};

ParsedOptions parseTermOptions(const std::vector<std::string>& arguments);
extern const char* const termUsage;

} // namespace terminal
