// The --clock setting shared by every frontend.
#pragma once

#include <optional>
#include <string_view>

#include "host_model.h"

namespace frontend {

// "HH:MM:SS" with two digits each, 00:00:00 to 23:59:59.
std::optional<host::ClockTime> parseClock(std::string_view text);
// The host's local time of day.
host::ClockTime localClock();

} // namespace frontend
