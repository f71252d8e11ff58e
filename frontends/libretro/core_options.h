// The core's options as the frontend shows them (a key, a label, a line saying what it does,
// its category and the values, the first the default) and what the values chosen mean.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host_model.h"
#include "libretro/picture.h"

namespace libretro {

struct OptionCategory {
    std::string key;
    std::string label;
    std::string info;
};

struct CoreOption {
    std::string key;
    std::string label;
    std::vector<std::string> values; // the first is the default
    std::string category;            // an OptionCategory's key
    std::string info;
};

const std::vector<OptionCategory>& optionCategories();
const std::vector<CoreOption>& coreOptions();

struct CoreSettings {
    Layout layout = Layout::stacked;
    std::optional<host::ClockTime> clock; // a fixed time; the system's when absent
    bool repeat = true;
    bool sounds = false; // the game's cues, else silence
};

// `valueOf` gives the frontend's value for a key, nullopt if it has none; a value that is not
// one of the option's is taken as its default.
CoreSettings
readSettings(const std::function<std::optional<std::string>(const std::string&)>& valueOf);

// Whether each option is worth showing with the values `valueOf` gives: the fixed time's
// hour, minute and second only while the clock is fixed.
struct OptionShown {
    std::string key;
    bool shown;
};
std::vector<OptionShown>
optionsShown(const std::function<std::optional<std::string>(const std::string&)>& valueOf);

} // namespace libretro
