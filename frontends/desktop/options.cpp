#include "desktop/options.h"

#include "common/command_line.h"

namespace desktop {

const char* const windowUsage =
    "usage: zovrantequimbles [options]\n"
    "Plays the game in a window.\n"
    "  --clock HH:MM:SS  time of day the clock shows at power-on (default: local time)\n"
    "  --scale N         window size in multiples of the DS's pixels, 1 to 16 (default: the\n"
    "                    largest that fits the display)\n"
    "  --fullscreen      start in fullscreen\n"
    "  --no-repeat       one step per press: holding a direction does not walk\n"
    "  --repeat          holding a direction walks (the default)\n"
    "  --speak           speak each text the game shows through speech-dispatcher\n"
    "  --record FILE     keep the game in FILE as a recording, written as it goes\n"
    "  --force           let --record replace an existing file\n"
    "  --replay FILE     play a recording back at the DS's pace, then hand over the keys\n"
    "  --fast            with --replay: run the recording as fast as possible, show its end\n"
    "  --help, --version\n"
    "Keys: arrows move, Enter or Space is Start, X = A, Z = B, A = L, S = R,\n"
    "Backspace = Select; F1 lists the keys, H hides the help line, F9 stacks the screens\n"
    "or sets them side by side, W says where the robot is, F5 turns speech on or off,\n"
    "F11 or Alt+Enter fullscreen, F12 screenshot into the pictures folder, Esc quits.\n"
    "The keys, the repeat, the help line, the scale, the layout and speech are kept in\n"
    "$XDG_CONFIG_HOME/zovrantequimbles/settings.ini;\n"
    "flags override it for one run.\n";

namespace {

ParsedOptions failure(std::string message) {
    return ParsedOptions::refused(std::move(message));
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
    frontend::CommandLine line(arguments);
    while (line.next()) {
        if (std::optional<frontend::ParseOutcome> answer = line.answer())
            return {*answer, {}, {}};
        const std::string& flag = line.flag();
        std::string error;
        if (frontend::takeTapeFlag(line, options, error)) {
            if (!error.empty())
                return failure(error);
        } else if (flag == "--fullscreen" && line.bare()) {
            options.fullscreen = true;
        } else if (flag == "--no-repeat" && line.bare()) {
            options.repeat = false;
        } else if (flag == "--repeat" && line.bare()) {
            options.repeat = true;
        } else if (flag == "--speak" && line.bare()) {
            options.speak = true;
        } else if (flag == "--clock") {
            options.clock = frontend::clockOption(line.value(), error);
            if (!options.clock)
                return failure(error);
        } else if (flag == "--scale") {
            auto text = line.value();
            if (!text)
                return failure("--scale needs a whole number from 1 to 16");
            auto scale = parseScale(*text);
            if (!scale)
                return failure("bad scale " + frontend::quotedArgument(*text) +
                               ": expected a whole number from 1 to 16");
            options.scale = *scale;
        } else {
            return failure("unknown option " + frontend::quotedArgument(line.written()) +
                           " (see --help)");
        }
    }
    if (std::optional<std::string> problem = frontend::tapeOptionsProblem(options))
        return failure(*problem);
    return {frontend::ParseOutcome::run, options, {}};
}

} // namespace desktop
