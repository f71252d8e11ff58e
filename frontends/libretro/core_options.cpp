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

const std::vector<OptionCategory>& optionCategories() {
    static const std::vector<OptionCategory> categories{
        {"screens", "Screens", "How the DS's two screens stand in the picture."},
        {"keys", "Keys", "How the RetroPad's keys reach the game."},
        {"clock", "Clock",
         "The time the DS's clock gives the game at power-on, which decides "
         "the fields it deals."},
        {"sound", "Sound", "What the game sounds like."},
    };
    return categories;
}

const std::vector<CoreOption>& coreOptions() {
    static const std::vector<CoreOption> options{
        {"zovrantequimbles_layout",
         "Screens",
         {"one above the other", "one above the other with a gap", "side by side"},
         "screens",
         "The upper screen above the lower, with an 8-pixel gap between them, or to its "
         "left. Takes effect at once."},
        {"zovrantequimbles_repeat",
         "Hold a direction to walk",
         {"on", "off"},
         "keys",
         "On: a direction held walks on, cell after cell, after a short wait. Off: a step for "
         "each press."},
        {"zovrantequimbles_clock",
         "Clock at power-on",
         {"system time", "fixed time"},
         "clock",
         "The system's time, or the fixed time set below, so that a game deals the same fields "
         "every time. Takes effect at the next Restart."},
        {"zovrantequimbles_clock_hour", "Fixed time: hour", twoDigitNumbers(24), "clock",
         "The hour of the fixed time, 00 to 23."},
        {"zovrantequimbles_clock_minute", "Fixed time: minute", twoDigitNumbers(60), "clock",
         "The minute of the fixed time."},
        {"zovrantequimbles_clock_second", "Fixed time: second", twoDigitNumbers(60), "clock",
         "The second of the fixed time."},
        {"zovrantequimbles_sounds",
         "Sounds that place",
         {"off", "on"},
         "sound",
         "A short sound for each step, each step the edge stops, each bump, kitten found and "
         "a new field, and a ping toward the nearest thing not yet bumped into: from the left "
         "or the right as it lies, higher above the robot, lower below. Takes effect at once."},
    };
    return options;
}

CoreSettings
readSettings(const std::function<std::optional<std::string>(const std::string&)>& valueOf) {
    auto choice = [&](std::size_t index) {
        const CoreOption& option = coreOptions()[index];
        std::optional<std::string> value = valueOf(option.key);
        auto found = value ? std::find(option.values.begin(), option.values.end(), *value)
                           : option.values.end();
        return found == option.values.end() ? 0 : std::size_t(found - option.values.begin());
    };
    CoreSettings settings;
    settings.layout = Layout(choice(0));
    settings.repeat = choice(1) == 0;
    settings.sounds = choice(6) == 1;
    if (choice(2) == 1) {
        const auto& hours = coreOptions()[3].values;
        const auto& minutes = coreOptions()[4].values;
        const auto& seconds = coreOptions()[5].values;
        settings.clock = frontend::parseClock(hours[choice(3)] + ":" + minutes[choice(4)] + ":" +
                                              seconds[choice(5)]);
    }
    return settings;
}

std::vector<OptionShown>
optionsShown(const std::function<std::optional<std::string>(const std::string&)>& valueOf) {
    bool fixed = readSettings(valueOf).clock.has_value();
    std::vector<OptionShown> shown;
    for (std::size_t i = 0; i < coreOptions().size(); ++i)
        shown.push_back({coreOptions()[i].key, i < 3 || i > 5 || fixed});
    return shown;
}

} // namespace libretro
