// The core's options as the frontend shows them (libretro's variables: a key, a label and the
// values, the first the default) and what the values chosen mean.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host_model.h"
#include "libretro/picture.h"

namespace libretro {

struct CoreOption {
    std::string key;
    std::string label;
    std::vector<std::string> values; // the first is the default
};

const std::vector<CoreOption>& coreOptions();

struct CoreSettings {
    Layout layout = Layout::stacked;
    std::optional<host::ClockTime> clock; // a fixed time; the system's when absent
    bool repeat = true;
};

// `valueOf` gives the frontend's value for a key, nullopt if it has none; a value that is not
// one of the option's is taken as its default.
CoreSettings
readSettings(const std::function<std::optional<std::string>(const std::string&)>& valueOf);

} // namespace libretro
