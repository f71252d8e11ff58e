#include "desktop/options.h"

#include "common/flag_table.h"
#include "common/shared_flags.h"

namespace desktop {

namespace {

using frontend::Flag;
using support::Result;

// Digits only, so signs and spaces are refused. "12" goes 1, then 1 * 10 + 2 = 12.
std::optional<int> parseScale(const std::string& text) {
    // Two characters at most keep the value to 99 or less, so it cannot overflow; "016" is refused
    // for its length.
    if (text.empty() || text.size() > 2)
        return std::nullopt;
    int value = 0;
    for (char digit : text) {
        if (digit < '0' || digit > '9')
            return std::nullopt;
        value = value * 10 + (digit - '0');
    }
    if (value < minScale || value > maxScale)
        return std::nullopt;
    return value;
}

// A flag that stands alone and sets `setting` to `value`.
template <typename Setting>
Flag<WindowOptions> settingFlag(std::string_view name, std::string_view help,
                                Setting WindowOptions::*setting, bool value) {
    // The member pointer and value are captured by copy, because the function runs after this call
    // has returned.
    return {{name, "", help}, "", [setting, value](WindowOptions& options, const std::string&) {
                options.*setting = value;
                return Result<void>{};
            }};
}

const frontend::FlagTable<WindowOptions>& windowFlags() {
    static const frontend::FlagTable<WindowOptions> table(
        "zovrantequimbles", "Plays the game in a window.",
        {{frontend::clockFlag<WindowOptions>(&WindowOptions::clock)},
         {{{"--scale", "N",
            "window size in multiples of the DS's pixels, 1 to 16, or fit: the largest size "
            "that fits, kept sharp (default: the largest multiple that fits the display)"},
           "a whole number from 1 to 16, or fit",
           [](WindowOptions& options, const std::string& text) -> Result<void> {
               options.fit = text == "fit";
               options.scale = options.fit ? std::nullopt : parseScale(text);
               if (!options.scale && !options.fit)
                   return support::failure("bad scale " + support::quotedArgument(text) +
                                           ": expected a whole number from 1 to 16, or fit");
               return {};
           }},
          settingFlag("--fullscreen", "start in fullscreen", &WindowOptions::fullscreen, true),
          settingFlag("--no-repeat", "one step per press: holding a direction does not walk",
                      &WindowOptions::repeat, false),
          settingFlag("--repeat", "holding a direction walks (the default)", &WindowOptions::repeat,
                      true),
          settingFlag("--speak", "speak each text the game shows through speech-dispatcher",
                      &WindowOptions::speak, true),
          settingFlag("--sounds",
                      "a sound for each step, blocked step, bump, kitten and new field, and a "
                      "sonar ping toward the nearest thing not yet bumped into (on with --speak)",
                      &WindowOptions::sounds, true),
          settingFlag("--no-sounds", "no sounds, even with --speak", &WindowOptions::sounds,
                      false)},
         frontend::whereFlags<WindowOptions>(
             [](WindowOptions& options) -> frontend::WhereFlags& { return options.where; }),
         frontend::tapeFlags<WindowOptions>()},
        "Keys: arrows move, Enter or Space is Start, X = A, Z = B, A = L, S = R,\n"
        "Backspace = Select; F1 lists the keys, H hides the help line, F9 stacks the\n"
        "screens or sets them side by side, W says where the robot is, F5 turns speech\n"
        "on or off, F6 sounds, F11 or Alt+Enter fullscreen, F12 screenshot into the\n"
        "pictures folder, Esc quits. The keys, the repeat, the help line, the scale, the\n"
        "layout, speech, sounds and what W lists are kept in\n"
        "$XDG_CONFIG_HOME/zovrantequimbles/settings.ini;\n"
        "flags override it for one run.\n");
    return table;
}

} // namespace

// The string is static, so the returned reference outlives the call and main can take its c_str().
const std::string& windowUsage() {
    static const std::string usage = windowFlags().usage();
    return usage;
}

ParsedOptions parseWindowOptions(const std::vector<std::string>& arguments) {
    return windowFlags().parseCommandLine<WindowOptions>(
        arguments, frontend::checkedTapeOptions<WindowOptions>);
}

} // namespace desktop
