// soak-script: plays soak games on the host model, deciding keys as each game goes, and
// writes them as one key script. The runner replays it with --check; its --state must match
// the state printed here.
#include <cstdio>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/clock_setting.h"
#include "common/game_run.h"
#include "common/key_script.h"
#include "headless/invariants.h"
#include "headless/state_json.h"
#include "planner.h"
#include "support/exit_status.h"
#include "support/output_file.h"
#include "support/standard_output.h"

namespace {

const char* const usage =
    "usage: soak-script --seed N --games N --clock HH:MM:SS --script FILE [--sweep-ending N]\n"
    "Plays the games, writes the key script to FILE and prints the expected end as JSON:\n"
    "{\"games\", \"passes\", \"frames\", \"script_bytes\", \"state\": what --state prints}\n"
    "--sweep-ending N: game k's Start comes N + k frames after the found-kitten animation\n"
    "begins, across the animation and the first frames of the ending's wait, held 1-3 frames.\n";

// Zero games and an empty path stand for "not given", and parse refuses both. The clock has no
// such value, so parse keeps a separate flag for it.
struct Options {
    std::uint64_t seed = 0;
    std::uint64_t games = 0;
    std::optional<std::uint64_t> sweepEnding;
    host::ClockTime clock;
    std::string scriptPath;
};

// Reads flags and values in pairs and returns false with the reason in error. A flag given twice
// keeps its last value. Options may be partly filled when this fails, so the caller must not use
// them then.
bool parse(const std::vector<std::string>& arguments, Options& options, std::string& error) {
    bool haveClock = false;
    // The bound i + 1 keeps arguments[i + 1] in range. With three arguments only the first pair is
    // read, and the odd one is caught by the check after the loop.
    for (std::size_t i = 0; i + 1 < arguments.size(); i += 2) {
        const std::string& flag = arguments[i];
        const std::string& value = arguments[i + 1];
        if (flag == "--seed" || flag == "--games" || flag == "--sweep-ending") {
            std::optional<std::uint64_t> number = frontend::parseCount(value);
            if (!number) {
                error = "bad number '" + value + "' for " + flag;
                return false;
            }
            if (flag == "--sweep-ending")
                options.sweepEnding = *number;
            else
                (flag == "--seed" ? options.seed : options.games) = *number;
        } else if (flag == "--clock") {
            std::optional<host::ClockTime> clock = frontend::parseClock(value);
            if (!clock) {
                error = "bad clock '" + value + "'";
                return false;
            }
            options.clock = *clock;
            haveClock = true;
        } else if (flag == "--script") {
            options.scriptPath = value;
        } else {
            error = "unknown option '" + flag + "'";
            return false;
        }
    }
    // An odd count means the last argument was never looked at, so it is refused here even when
    // the needed values are all set. "--games 0" ends up here too, since zero also means missing.
    if (arguments.size() % 2 != 0 || options.games == 0 || !haveClock ||
        options.scriptPath.empty()) {
        error = "--seed, --games (at least 1), --clock and --script are needed";
        return false;
    }
    return true;
}

int run(int argc, char** argv) {
    Options options;
    std::string error;
    if (!parse({argv + 1, argv + argc}, options, error)) {
        std::cerr << "soak-script: " << error << "\n" << usage;
        return support::exitBadInput;
    }

    soak::Planner planner(options.seed, options.games, options.sweepEnding);
    std::optional<std::string> brokenRule;
    host::setFramesRead(host::FramesRead::none()); // the planner reads the game's state alone
    host::setKeySource([&](std::uint64_t frame) { return planner.keysAt(frame); });
    host::setFrameHook([&](std::uint64_t frames, const host::Screens&) {
        if (planner.finished(frames))
            throw frontend::StopRun{};
    });
    host::setVBlankWaitHook([&](std::uint64_t frame) {
        if ((brokenRule = headless::brokenRuleAt(frame)))
            throw frontend::StopRun{};
        planner.afterPass();
    });
    frontend::RunResult result;
    try {
        result = frontend::runGame(options.clock);
    } catch (const std::exception& failure) {
        std::cerr << "soak-script: " << failure.what() << "\n";
        return support::exitFailure;
    }
    if (result.end == frontend::RunEnd::modelStop) {
        std::cerr << "soak-script: " << frontend::modelStopReport(result) << "\n";
        return support::exitModelStop;
    }
    if (brokenRule) {
        std::cerr << "soak-script: " << *brokenRule << "\n";
        return support::exitBrokenRule;
    }

    // The text must mean exactly what was pressed.
    frontend::ParsedScript reread = frontend::parseKeyScript(planner.scriptText());
    if (!reread.script || reread.script->frames() != planner.script().frames()) {
        std::cerr << "soak-script: the written script does not reread as played\n";
        return support::exitFailure;
    }
    if (support::Result<void> written = support::writeOutputFile(
            options.scriptPath, planner.scriptText(), {.what = "key script"});
        !written) {
        std::cerr << "soak-script: " << written.error() << "\n";
        return support::exitFailure;
    }
    std::cout << "{\"games\":" << planner.gamesCompleted() << ",\"passes\":" << planner.passes()
              << ",\"frames\":" << planner.script().frames()
              << ",\"script_bytes\":" << planner.scriptText().size() << ",\"state\":"
              << headless::gameStateJson(host::framesCompleted(), planner.gamesCompleted())
              << "}\n";
    return support::exitSuccess;
}

} // namespace

int main(int argc, char** argv) {
    support::holdStandardDescriptors();
    return support::finishStandardOutput("soak-script", run(argc, argv));
}
