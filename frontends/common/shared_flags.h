// The flags more than one program takes, declared once: each program's table adds these rows
// to its own.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/clock_setting.h"
#include "common/flag_table.h"
#include "common/key_tape.h"
#include "common/where_settings.h"
#include "host_model.h"
#include "support/message_text.h"

namespace frontend {

// --clock HH:MM:SS into `clock` of the options.
template <typename Options>
Flag<Options> clockFlag(std::optional<host::ClockTime> Options::*clock) {
    return {
        {"--clock", "HH:MM:SS", "time of day the clock shows at power-on (default: local time)"},
        "a time of day, HH:MM:SS",
        [clock](Options& options, const std::string& value) -> support::Result<void> {
            options.*clock = parseClock(value);
            if (!(options.*clock))
                return support::failure("bad clock " + support::quotedArgument(value) +
                                        ": expected HH:MM:SS from 00:00:00 to 23:59:59");
            return {};
        }};
}

// --record, --force, --replay and --fast of a program a player plays.
template <typename Options> std::vector<Flag<Options>> tapeFlags() {
    // The handlers take TapeOptions, so Options must convert to it by reference, as a type derived
    // from it does.
    return {
        {{"--record", "FILE", "keep the game in FILE as a recording, written as it goes"},
         "a file name",
         [](TapeOptions& options, const std::string& path) -> support::Result<void> {
             // Only stored: PlaySession::prepare checks the path with the force flag, so the order
             // of --record and --force does not matter.
             options.recordPath = path;
             return {};
         }},
        {{"--force", "", "let --record replace an existing file"},
         "",
         [](TapeOptions& options, const std::string&) -> support::Result<void> {
             options.force = true;
             return {};
         }},
        {{"--replay", "FILE", "play a recording back at the DS's pace, then hand over the keys"},
         "a file name",
         [](TapeOptions& options, const std::string& path) -> support::Result<void> {
             // Loaded in PlaySession::prepare, which takes the file's clock only when the options
             // hold none.
             options.replayPath = path;
             return {};
         }},
        {{"--fast", "", "with --replay: run the recording as fast as possible, show its end"},
         "",
         [](TapeOptions& options, const std::string&) -> support::Result<void> {
             options.fast = true;
             return {};
         }},
    };
}

// --where-count and --where-untouched: how W's answer lists the things, into the WhereFlags
// that `where` finds in the options.
template <typename Options, typename Where> std::vector<Flag<Options>> whereFlags(Where where) {
    return {
        {{"--where-count", "N", "W lists at most N things, 1 to 21 (default 5)"},
         whereCountExpected,
         [where](Options& options, const std::string& value) -> support::Result<void> {
             where(options).count = parseWhereCount(value);
             if (!where(options).count)
                 return support::failure("bad --where-count " + support::quotedArgument(value) +
                                         ": expected " + whereCountExpected);
             return {};
         }},
        {{"--where-untouched", "WHICH",
          "first: W lists the things not yet bumped into before the others (the default); "
          "only: it lists only those"},
         whereUntouchedExpected,
         [where](Options& options, const std::string& value) -> support::Result<void> {
             where(options).untouchedOnly = parseWhereUntouched(value);
             if (!where(options).untouchedOnly)
                 return support::failure("bad --where-untouched " + support::quotedArgument(value) +
                                         ": expected " + whereUntouchedExpected);
             return {};
         }},
    };
}

// A player's program's options once the tape's flags are found to go together.
template <typename Options> support::Result<Options> checkedTapeOptions(Options& options) {
    if (support::Result<void> together = checkTapeOptions(options); !together)
        return together.failure();
    return std::move(options);
}

} // namespace frontend
