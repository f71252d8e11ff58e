#include "headless/options.h"

#include <utility>

#include "common/command_line.h"
#include "common/recording.h"

namespace headless {

const char* const headlessUsage =
    "usage: zovrantequimbles-headless [options]\n"
    "Runs the game on the DS model with no window, then reports.\n"
    "  --clock HH:MM:SS  time of day the clock shows at power-on (default: local time)\n"
    "  --keys SCRIPT     keys to press, frame by frame; @FILE reads the script, or a\n"
    "                    recording, from a file (taps: start select a b l r up down left\n"
    "                    right, joined with +, KEYS*N repeats a tap, 'wait N', 'hold KEYS N';\n"
    "                    a first line 'clock HH:MM:SS' sets the clock unless --clock does)\n"
    "  --frames N        N more frames with no key down after the script (default 0)\n"
    "  --png FILE        write both screens at the end as a 256x384 PNG, upper above lower\n"
    "  --record FILE     write the keys the game was given as a recording, once, at the end\n"
    "                    of the run (an existing file is replaced; - is standard output)\n"
    "  --text            print both screens as text at the end\n"
    "  --state           print the game state as JSON at the end\n"
    "  --messages        print each text the game told, once, as it appeared: the frame,\n"
    "                    a tab and the text, one a line\n"
    "  --check           check the world model's rules after every pass of play; the first\n"
    "                    broken one ends the run with exit status 3\n"
    "  --help, --version\n";

const char* const headlessShortUsage =
    "usage: zovrantequimbles-headless [--clock HH:MM:SS] [--keys SCRIPT] [--frames N]"
    " [--png FILE] [--record FILE] [--text] [--state] [--messages] [--check]"
    " (--help says more)\n";

namespace {

ParsedOptions failure(std::string message) {
    return ParsedOptions::refused(std::move(message));
}

} // namespace

ParsedOptions parseHeadlessOptions(const std::vector<std::string>& arguments) {
    HeadlessOptions options;
    // --clock wins over a script's clock line, wherever each stands.
    std::optional<host::ClockTime> flagClock;
    std::optional<host::ClockTime> scriptClock;
    frontend::CommandLine line(arguments);
    while (line.next()) {
        if (std::optional<frontend::ParseOutcome> answer = line.answer())
            return {*answer, {}, {}};
        const std::string& flag = line.flag();
        if (flag == "--text" && line.bare()) {
            options.text = true;
        } else if (flag == "--state" && line.bare()) {
            options.state = true;
        } else if (flag == "--messages" && line.bare()) {
            options.messages = true;
        } else if (flag == "--check" && line.bare()) {
            options.check = true;
        } else if (flag == "--clock") {
            std::string error;
            flagClock = frontend::clockOption(line.value(), error);
            if (!flagClock)
                return failure(error);
        } else if (flag == "--keys") {
            auto text = line.value();
            if (!text)
                return failure("--keys needs a key script");
            if (!text->empty() && (*text)[0] == '@') {
                frontend::LoadedScript loaded =
                    frontend::loadScriptFile(text->substr(1), "key script");
                if (!loaded.script)
                    return failure(loaded.error);
                options.keys = std::move(*loaded.script);
                scriptClock = loaded.clock;
            } else {
                frontend::ParsedScript parsed = frontend::parseKeyScript(*text);
                if (!parsed.script)
                    return failure("bad key script: " + parsed.error);
                options.keys = std::move(*parsed.script);
                scriptClock = parsed.clock;
            }
        } else if (flag == "--frames") {
            auto text = line.value();
            if (!text)
                return failure("--frames needs a number of frames");
            auto frames = frontend::parseCount(*text);
            if (!frames)
                return failure("bad frame count " + frontend::quotedArgument(*text) +
                               ": expected a whole number from 0 to " +
                               std::to_string(frontend::maxScriptCount));
            options.extraFrames = *frames;
        } else if (flag == "--png") {
            auto text = line.value();
            if (!text)
                return failure("--png needs a file name");
            options.pngPath = *text;
        } else if (flag == "--record") {
            auto text = line.value();
            if (!text)
                return failure("--record needs a file name");
            options.recordPath = *text;
        } else {
            return failure("unknown option " + frontend::quotedArgument(line.written()) +
                           " (see --help)");
        }
    }
    // A PNG or a recording on standard output is of use only alone there.
    std::vector<std::string> toStandardOutput;
    if (options.pngPath == "-")
        toStandardOutput.push_back("--png -");
    if (options.recordPath == "-")
        toStandardOutput.push_back("--record -");
    bool whole = !toStandardOutput.empty();
    for (auto [asked, name] : {std::pair{options.text, "--text"},
                               {options.state, "--state"},
                               {options.messages, "--messages"}})
        if (asked)
            toStandardOutput.push_back(name);
    if (whole && toStandardOutput.size() > 1)
        return failure(toStandardOutput[0] + " and " + toStandardOutput[1] +
                       " both write to standard output");
    options.clock = flagClock ? flagClock : scriptClock;
    return {frontend::ParseOutcome::run, std::move(options), {}};
}

} // namespace headless
