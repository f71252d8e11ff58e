// The desktop window's command line: every flag, good and bad, in one table.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "desktop/options.h"

namespace {

using frontend::ParseOutcome;

// Runs command lines through the parser from one table and checks the outcome first, then what
// belongs to it: the set options for a run, part of the message for an error. The three small
// builders below fill in the fields a kind of case does not use, so a row shows only what matters
// to it. A last test looks for the flags in the usage text.
struct FlagCase {
    std::vector<std::string> arguments;
    ParseOutcome outcome;
    // For runs: what was set.
    std::optional<host::ClockTime> clock;
    // Empty means the flag was not given, which must stay distinct from any value that was.
    std::optional<int> scale;
    bool fullscreen;
    // Three states: empty without a flag, false for --no-repeat, true for --repeat.
    std::optional<bool> repeat;
    // For errors: a part of the message.
    std::string errorPart;
};

// The defaults describe a command line with no flags, so a row names values only up to the last
// one it sets.
FlagCase runs(std::vector<std::string> arguments, std::optional<host::ClockTime> clock = {},
              std::optional<int> scale = {}, bool fullscreen = false,
              std::optional<bool> repeat = {}) {
    return {std::move(arguments), ParseOutcome::run, clock, scale, fullscreen, repeat, {}};
}

FlagCase ends(std::vector<std::string> arguments, ParseOutcome outcome) {
    return {std::move(arguments), outcome, {}, {}, false, {}, {}};
}

// The part must not be empty, since an empty text is found in any message and the row would then
// check nothing but the outcome.
FlagCase refused(std::vector<std::string> arguments, std::string errorPart) {
    return {std::move(arguments), ParseOutcome::error, {}, {}, false, {}, std::move(errorPart)};
}

const FlagCase flagCases[] = {
    runs({}),
    runs({"--clock", "12:34:56"}, host::ClockTime{12, 34, 56}),
    runs({"--clock=00:00:00"}, host::ClockTime{0, 0, 0}),
    runs({"--clock", "23:59:59", "--scale", "3"}, host::ClockTime{23, 59, 59}, 3),
    runs({"--scale", "1"}, {}, 1),
    runs({"--scale=16"}, {}, 16),
    runs({"--scale", "4", "--scale", "5"}, {}, 5),
    runs({"--fullscreen"}, {}, {}, true),
    runs({"--fullscreen", "--scale", "1"}, {}, 1, true),
    runs({"--no-repeat"}, {}, {}, false, false),
    runs({"--no-repeat", "--repeat"}, {}, {}, false, true),
    ends({"--help"}, ParseOutcome::help),
    ends({"--scale", "3", "--version"}, ParseOutcome::version),
    ends({"--version", "--bogus"}, ParseOutcome::version),
    refused({"--bogus"}, "unknown option '--bogus'"),
    refused({"play"}, "unknown option 'play'"),
    refused({"--help=yes"}, "unknown option '--help=yes'"),
    refused({"--fullscreen=1"}, "unknown option"),
    refused({"--no-repeat=1"}, "unknown option"),
    refused({"--clock"}, "--clock needs"),
    refused({"--clock", "24:00:00"}, "bad clock '24:00:00'"),
    refused({"--clock", "1:2:3"}, "bad clock"),
    refused({"--clock="}, "bad clock ''"),
    refused({"--scale"}, "--scale needs"),
    refused({"--scale", "0"}, "bad scale '0'"),
    refused({"--scale", "17"}, "bad scale '17'"),
    refused({"--scale", "-2"}, "bad scale '-2'"),
    refused({"--scale", "2x"}, "bad scale '2x'"),
    refused({"--scale", "002"}, "bad scale '002'"),
    refused({"--scale", "Fit"}, "bad scale 'Fit': expected a whole number from 1 to 16, or fit"),
    refused({"--scale="}, "bad scale ''"),
    refused({"--record"}, "--record needs a file name"),
    refused({"--replay", "--fast"}, "--replay needs a file name"),
    refused({"--fast"}, "--fast goes with --replay FILE"),
    refused({"--force", "--replay", "game.keys"}, "--force goes with --record FILE"),
    refused({"--force=1", "--record", "game.keys"}, "unknown option '--force=1'"),
    refused({"--speak=yes"}, "unknown option '--speak=yes'"),
    refused({"--bogus", "--help"}, "unknown option '--bogus'"),
};

// The brackets show where arguments begin and end: {"--scale", "3"} becomes [--scale][3], while
// --scale=3 stays one [--scale=3].
std::string joined(const std::vector<std::string>& arguments) {
    std::string text;
    for (const std::string& argument : arguments)
        text += "[" + argument + "]";
    return text;
}

TEST(WindowOptions, ScaleFitAndAWholeScaleTheLastWins) {
    desktop::ParsedOptions fit = desktop::parseWindowOptions({"--scale", "3", "--scale", "fit"});
    ASSERT_EQ(fit.outcome, ParseOutcome::run) << fit.error;
    EXPECT_TRUE(fit.options.fit);
    EXPECT_EQ(fit.options.scale, std::nullopt);
    desktop::ParsedOptions whole = desktop::parseWindowOptions({"--scale", "fit", "--scale", "3"});
    ASSERT_EQ(whole.outcome, ParseOutcome::run) << whole.error;
    EXPECT_FALSE(whole.options.fit);
    EXPECT_EQ(whole.options.scale, 3);
}

TEST(WindowOptions, ParsesEveryFlagOrRefusesItInOneLine) {
    for (const FlagCase& c : flagCases) {
        SCOPED_TRACE(joined(c.arguments));
        desktop::ParsedOptions parsed = desktop::parseWindowOptions(c.arguments);
        // A wrong outcome ends the test, as the checks below read fields that mean something only
        // for the expected one.
        ASSERT_EQ(parsed.outcome, c.outcome) << parsed.error;
        if (c.outcome == ParseOutcome::error) {
            EXPECT_NE(parsed.error.find(c.errorPart), std::string::npos) << parsed.error;
            EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
            continue;
        }
        if (c.outcome != ParseOutcome::run)
            continue;
        const desktop::WindowOptions& options = parsed.options;
        // Fatal on a mismatch, because the lines below dereference both clocks once the case has
        // one.
        ASSERT_EQ(options.clock.has_value(), c.clock.has_value());
        if (c.clock) {
            EXPECT_EQ(options.clock->hours, c.clock->hours);
            EXPECT_EQ(options.clock->minutes, c.clock->minutes);
            EXPECT_EQ(options.clock->seconds, c.clock->seconds);
        }
        // Compares the optionals themselves, so a value set without its flag fails just like a
        // wrong one.
        EXPECT_EQ(options.scale, c.scale);
        EXPECT_EQ(options.fullscreen, c.fullscreen);
        EXPECT_EQ(options.repeat, c.repeat);
    }
}

TEST(WindowOptions, SoundsOnOffOrAsTheSettingsSay) {
    const struct {
        std::vector<std::string> arguments;
        std::optional<bool> sounds;
    } table[] = {
        {{}, std::nullopt},
        {{"--speak"}, std::nullopt},
        {{"--sounds"}, true},
        {{"--speak", "--no-sounds"}, false},
        {{"--no-sounds", "--sounds"}, true},
    };
    for (const auto& row : table) {
        desktop::ParsedOptions parsed = desktop::parseWindowOptions(row.arguments);
        ASSERT_EQ(parsed.outcome, ParseOutcome::run) << parsed.error;
        EXPECT_EQ(parsed.options.sounds, row.sounds) << joined(row.arguments);
    }
}

TEST(WindowOptions, UsageNamesEveryFlag) {
    const std::string& usage = desktop::windowUsage();
    for (const char* flag : {"--clock HH:MM:SS", "--scale N", "--fullscreen", "--no-repeat",
                             "--repeat", "--speak", "--sounds", "--no-sounds", "--record FILE",
                             "--force", "--replay FILE", "--fast", "--help", "--version"})
        EXPECT_NE(usage.find(std::string("\n  ") + flag + " "), std::string::npos) << flag;
}

} // namespace
