/*
 * Defines the options offered to the user and turns the chosen strings back into CoreSettings.
 * readSettings addresses options and values by position, so reordering either list changes what a
 * choice means.
 */
#include "libretro/core_options.h"

#include <algorithm>

#include "common/clock_setting.h"

namespace libretro {

namespace {

// Pads to two digits, 7 giving "07"; count may be at most 100, beyond which the first character is
// no longer a digit.
std::vector<std::string> twoDigitNumbers(int count) {
    std::vector<std::string> numbers;
    for (int i = 0; i < count; ++i)
        numbers.push_back({char('0' + i / 10), char('0' + i % 10)});
    return numbers;
}

} // namespace

const std::vector<CoreOption>& coreOptions() {
    static const std::vector<CoreOption> options{
        {"zovrantequimbles_layout",
         "Screens",
         {"one above the other", "one above the other with a gap", "side by side"}},
        {"zovrantequimbles_repeat", "Hold a direction to walk", {"on", "off"}},
        {"zovrantequimbles_clock", "Clock at power-on", {"system time", "fixed time"}},
        {"zovrantequimbles_clock_hour", "Fixed time: hour", twoDigitNumbers(24)},
        {"zovrantequimbles_clock_minute", "Fixed time: minute", twoDigitNumbers(60)},
        {"zovrantequimbles_clock_second", "Fixed time: second", twoDigitNumbers(60)},
    };
    return options;
}

CoreSettings
readSettings(const std::function<std::optional<std::string>(const std::string&)>& valueOf) {
    // Gives the position of the chosen value. A missing or unknown value gives 0, which makes the
    // first entry of each list the default.
    auto choice = [&](std::size_t index) {
        const CoreOption& option = coreOptions()[index];
        std::optional<std::string> value = valueOf(option.key);
        auto found = value ? std::find(option.values.begin(), option.values.end(), *value)
                           : option.values.end();
        return found == option.values.end() ? 0 : std::size_t(found - option.values.begin());
    };
    CoreSettings settings;
    // The cast needs the Layout values in the same order as the strings.
    settings.layout = Layout(choice(0));
    settings.repeat = choice(1) == 0;
    // Only "fixed time" sets the clock. Positions 7, 5 and 0 give "07:05:00".
    if (choice(2) == 1) {
        const auto& hours = coreOptions()[3].values;
        const auto& minutes = coreOptions()[4].values;
        const auto& seconds = coreOptions()[5].values;
        settings.clock = frontend::parseClock(hours[choice(3)] + ":" + minutes[choice(4)] + ":" +
                                              seconds[choice(5)]);
    }
    return settings;
}

} // namespace libretro
