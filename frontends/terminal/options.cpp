#include "options.h"

#include "command_line.h"

namespace terminal {

const char* const termUsage =
    "usage: zovrantequimbles-term [options]\n"
    "Plays the game in this terminal, in character cells.\n"
    "  --clock HH:MM:SS  time of day the clock shows at power-on (default: local time)\n"
    "  --no-repeat       one step per press where the terminal reports releases\n"
    "  --help, --version\n"
    "Keys: arrows move, Enter or Space is Start, X = A, Z = B, A = L, S = R,\n"
    "Backspace = Select; Ctrl-Z suspends; q, Esc or Ctrl-C quits.\n";

ParsedOptions parseTermOptions(const std::vector<std::string>& arguments) {
    TermOptions options;
    frontend::CommandLine line(arguments);
    while (line.next()) {
        const std::string& flag = line.flag();
        if (flag == "--help" && line.bare())
            return {ParseOutcome::help, {}, {}};
        if (flag == "--version" && line.bare())
            return {ParseOutcome::version, {}, {}};
        if (flag == "--no-repeat" && line.bare()) {
            options.repeat = false;
        } else if (flag == "--clock") {
            std::string error;
            options.clock = frontend::clockOption(line.value(), error);
            if (!options.clock)
                return {ParseOutcome::error, {}, error};
        } else {
            return {ParseOutcome::error,
                    {},
                    "unknown option " + frontend::quotedArgument(line.written()) + " (see --help)"};
        }
    }
    return {ParseOutcome::run, options, {}};
}

} // namespace terminal
