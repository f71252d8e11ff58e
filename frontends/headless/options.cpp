#include "headless/options.h"

#include <utility>

#include "common/flag_table.h"
#include "common/play_session.h"
#include "common/recording.h"
#include "common/shared_flags.h"

namespace headless {

namespace {

using frontend::Flag;
using support::failure;
using support::Result;

// --clock and a script's clock line, wherever each stands: the session decides between them.
struct RunnerFlags {
    HeadlessOptions options;
    // Both clocks are kept until parsing is over, so the choice does not depend on which flag was
    // handled first.
    std::optional<host::ClockTime> flagClock;
    std::optional<host::ClockTime> scriptClock;
};

// A value that starts with @ names a file, so "@walk.txt" loads walk.txt; any other value is
// itself the script. A failed parse leaves the options as they were.
Result<void> takeKeys(RunnerFlags& flags, const std::string& text) {
    // The test for empty guards text[0]; an empty value goes to the script parser.
    if (!text.empty() && text[0] == '@') {
        Result<frontend::LoadedScript> loaded =
            frontend::loadKeyScriptFile(text.substr(1), "key script");
        if (!loaded)
            return loaded.failure();
        flags.options.keys = std::move(loaded->script);
        // Assigned even when the script has no clock line, so the clock kept here belongs to the
        // script just stored.
        flags.scriptClock = loaded->clock;
    } else {
        frontend::ParsedScript parsed = frontend::parseKeyScript(text);
        if (!parsed.script)
            return failure("bad key script: " + parsed.error);
        flags.options.keys = std::move(*parsed.script);
        flags.scriptClock = parsed.clock;
    }
    return {};
}

Result<void> takeFrames(RunnerFlags& flags, const std::string& text) {
    std::optional<std::uint64_t> frames = frontend::parseCount(text);
    if (!frames)
        return failure("bad frame count " + support::quotedArgument(text) +
                       ": expected a whole number from 0 to " +
                       std::to_string(frontend::maxScriptCount));
    flags.options.extraFrames = *frames;
    return {};
}

// A flag that stands alone and sets one switch of the options.
Flag<RunnerFlags> switchFlag(std::string_view name, std::string_view help,
                             bool HeadlessOptions::*setting) {
    // The pointer to member is captured by value, because the handler is kept in the table and
    // called after this function has returned.
    return {{name, "", help}, "", [setting](RunnerFlags& flags, const std::string&) {
                flags.options.*setting = true;
                return Result<void>{};
            }};
}

// A flag whose value is a path the run writes.
Flag<RunnerFlags> pathFlag(std::string_view name, std::string_view help,
                           std::optional<std::string> HeadlessOptions::*path) {
    return {
        {name, "FILE", help}, "a file name", [path](RunnerFlags& flags, const std::string& value) {
            // The path is stored as given, "-" included; nothing is opened while parsing.
            flags.options.*path = value;
            return Result<void>{};
        }};
}

const frontend::FlagTable<RunnerFlags>& runnerFlags() {
    static const frontend::FlagTable<RunnerFlags> table(
        "zovrantequimbles-headless", "Runs the game on the DS model with no window, then reports.",
        {{frontend::clockFlag<RunnerFlags>(&RunnerFlags::flagClock)},
         {{{"--keys", "SCRIPT",
            "keys to press, frame by frame; @FILE reads the script, or a recording, from a file "
            "(taps: start select a b l r up down left right, joined with +, KEYS*N repeats a "
            "tap, 'wait N', 'hold KEYS N'; a first line 'clock HH:MM:SS' sets the clock unless "
            "--clock does)"},
           "a key script",
           takeKeys},
          {{"--frames", "N",
            "N more frames with no key down after the script (default 0); the title is "
            "drawn by frame 2, so a picture of it needs --frames 2 or more"},
           "a number of frames",
           takeFrames},
          pathFlag("--png", "write both screens at the end as a 256x384 PNG, upper above lower",
                   &HeadlessOptions::pngPath),
          pathFlag("--record",
                   "write the keys the game was given as a recording, once, at the end of the "
                   "run (an existing file is replaced; - is standard output)",
                   &HeadlessOptions::recordPath),
          switchFlag("--text", "print both screens as text at the end", &HeadlessOptions::text),
          switchFlag("--state", "print the game state as JSON at the end", &HeadlessOptions::state),
          switchFlag("--messages",
                     "print each text the game told, once, as it appeared: the frame, a tab and "
                     "the text, one a line",
                     &HeadlessOptions::messages),
          switchFlag("--where",
                     "print the where-am-I answer at the end, as the other programs tell it on W",
                     &HeadlessOptions::where),
          switchFlag("--check",
                     "check the world model's rules after every pass of play; the first broken "
                     "one ends the run with exit status 3",
                     &HeadlessOptions::check)},
         frontend::whereFlags<RunnerFlags>(
             [](RunnerFlags& flags) -> frontend::WhereFlags& { return flags.options.whereList; })});
    return table;
}

} // namespace

// The text is static, so a pointer taken from it, as the runner does with c_str(), stays valid
// after the call.
const std::string& headlessUsage() {
    static const std::string usage = runnerFlags().usage();
    return usage;
}

const std::string& headlessShortUsage() {
    static const std::string usage = runnerFlags().synopsis();
    return usage;
}

ParsedOptions parseHeadlessOptions(const std::vector<std::string>& arguments) {
    return runnerFlags().parseCommandLine<HeadlessOptions>(
        arguments, [](RunnerFlags& flags) -> Result<HeadlessOptions> {
            HeadlessOptions& options = flags.options;
            if (!options.where && options.whereList != frontend::WhereFlags{})
                return failure(
                    std::string(options.whereList.count ? "--where-count" : "--where-untouched") +
                    " says how --where lists the things: it needs --where");
            // A PNG or a recording on standard output is of use only alone there.
            std::vector<std::string> toStandardOutput;
            if (options.pngPath == "-")
                toStandardOutput.push_back("--png -");
            if (options.recordPath == "-")
                toStandardOutput.push_back("--record -");
            bool whole = !toStandardOutput.empty();
            for (auto [asked, name] : {std::pair{options.text, "--text"},
                                       {options.state, "--state"},
                                       {options.messages, "--messages"},
                                       {options.where, "--where"}})
                if (asked)
                    toStandardOutput.push_back(name);
            if (whole && toStandardOutput.size() > 1)
                return failure(toStandardOutput[0] + " and " + toStandardOutput[1] +
                               " both write to standard output");
            options.clock = frontend::chosenClock(flags.flagClock, flags.scriptClock);
            return std::move(options);
        });
}

} // namespace headless
