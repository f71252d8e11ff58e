#include "terminal/options.h"

namespace terminal {

const char* const termUsage =
    "usage: zovrantequimbles-term [options]\n"
    "Plays the game in this terminal, in character cells.\n"
    "  --clock HH:MM:SS  time of day the clock shows at power-on (default: local time)\n"
    "  --no-repeat       one step per press where the terminal reports releases\n"
    "  --screen-reader   for screen readers and braille displays: each text the game shows\n"
    "                    as a line of plain text, no cursor addressing; w says where the\n"
    "                    robot is and what is near, f writes the field\n"
    "  --record FILE     keep the game in FILE as a recording, written as it goes\n"
    "  --force           let --record replace an existing file\n"
    "  --replay FILE     play a recording back at the DS's pace, then hand over the keys\n"
    "  --fast            with --replay: run the recording as fast as possible, show its end\n"
    "  --help, --version\n"
    "Keys: arrows move, Enter or Space is Start, X = A, Z = B, A = L, S = R,\n"
    "Backspace = Select; Ctrl-Z suspends; q, Esc or Ctrl-C quits.\n";

ParsedOptions parseTermOptions(const std::vector<std::string>& arguments) {
    TermOptions options;
    frontend::CommandLine line(arguments);
    while (line.next()) {
        if (std::optional<frontend::ParseOutcome> answer = line.answer())
            return {*answer, {}, {}};
        const std::string& flag = line.flag();
        std::string error;
        if (frontend::takeTapeFlag(line, options, error)) {
            if (!error.empty())
                return ParsedOptions::refused(error);
        } else if (flag == "--screen-reader" && line.bare()) {
            options.screenReader = true;
        } else if (flag == "--no-repeat" && line.bare()) {
            options.repeat = false;
        } else if (flag == "--clock") {
            options.clock = frontend::clockOption(line.value(), error);
            if (!options.clock)
                return ParsedOptions::refused(error);
        } else {
            return ParsedOptions::refused(
                "unknown option " + frontend::quotedArgument(line.written()) + " (see --help)");
        }
    }
    if (std::optional<std::string> problem = frontend::tapeOptionsProblem(options))
        return ParsedOptions::refused(*problem);
    return {frontend::ParseOutcome::run, options, {}};
}

} // namespace terminal
