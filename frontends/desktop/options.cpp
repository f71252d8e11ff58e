#include "options.h"

#include "clock_setting.h"

namespace desktop {

const char* const windowUsage =
    "usage: zovrantequimbles [options]\n"
    "Plays the game in a window.\n"
    "  --clock HH:MM:SS  time of day the clock shows at power-on (default: local time)\n"
    "  --scale N         window size in multiples of the DS's pixels, 1 to 16 (default 2)\n"
    "  --fullscreen      start in fullscreen\n"
    "  --help, --version\n"
    "Keys: arrows move, Enter or Space is Start, X = A, Z = B, A = L, S = R,\n"
    "Backspace = Select; F11 or Alt+Enter fullscreen, F12 screenshot, Esc quits.\n";

namespace {

ParsedOptions failure(std::string message) {
    return {ParseOutcome::error, {}, std::move(message)};
}

std::optional<int> parseScale(const std::string& text) {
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

} // namespace

ParsedOptions parseWindowOptions(const std::vector<std::string>& arguments) {
    WindowOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string flag = arguments[i];
        std::optional<std::string> value;
        std::size_t equals = flag.find('=');
        if (flag.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = flag.substr(equals + 1);
            flag = flag.substr(0, equals);
        }
        auto needValue = [&]() -> std::optional<std::string> {
            if (value)
                return value;
            if (i + 1 < arguments.size())
                return arguments[++i];
            return std::nullopt;
        };
        bool bare = !value.has_value();

        if (flag == "--help" && bare)
            return {ParseOutcome::help, {}, {}};
        if (flag == "--version" && bare)
            return {ParseOutcome::version, {}, {}};
        if (flag == "--fullscreen" && bare) {
            options.fullscreen = true;
        } else if (flag == "--clock") {
            auto text = needValue();
            if (!text)
                return failure("--clock needs a time of day, HH:MM:SS");
            options.clock = frontend::parseClock(*text);
            if (!options.clock)
                return failure("bad clock '" + *text +
                               "': expected HH:MM:SS from 00:00:00 to 23:59:59");
        } else if (flag == "--scale") {
            auto text = needValue();
            if (!text)
                return failure("--scale needs a whole number from 1 to 16");
            auto scale = parseScale(*text);
            if (!scale)
                return failure("bad scale '" + *text + "': expected a whole number from 1 to 16");
            options.scale = *scale;
        } else {
            return failure("unknown option '" + arguments[i] + "' (see --help)");
        }
    }
    return {ParseOutcome::run, options, {}};
}

} // namespace desktop
