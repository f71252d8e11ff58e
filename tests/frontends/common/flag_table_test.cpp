// The flag table: how a command line is walked through its rows, and the usage its rows write.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/flag_table.h"
#include "common/shared_flags.h"

namespace {

using frontend::ParseOutcome;
using support::Result;

// The shared rows write into the members inherited from TapeOptions, the toy's own rows into these
// two.
struct ToyOptions : frontend::TapeOptions {
    bool loud = false;
    std::string name;
};

// Built on the first call and then shared by the tests. Parsing writes to the caller's options,
// not to the table, so no test sees another's flags. The rows come in three groups, whose order is
// the order of the usage. A row gives the flag, the word for its value and its help, then what a
// missing value is called in "--name needs a word", then the action; a flag without a value leaves
// both words empty.
const frontend::FlagTable<ToyOptions>& toyFlags() {
    static const frontend::FlagTable<ToyOptions> table(
        "toy", "Plays a toy.",
        {{frontend::clockFlag<ToyOptions>(&ToyOptions::clock)},
         {{{"--loud", "", "make a noise"},
           "",
           [](ToyOptions& options, const std::string&) {
               options.loud = true;
               return Result<void>{};
           }},
          {{"--name", "WORD",
            "what the toy is called, a single word of letters that the toy answers to when it "
            "is called by anyone at all"},
           "a word",
           [](ToyOptions& options, const std::string& word) -> Result<void> {
               // An action can refuse a value, and its words reach the caller of parse unchanged.
               if (word.find(' ') != std::string::npos)
                   return support::failure("bad name '" + word + "'");
               options.name = word;
               return {};
           }},
          {{"--a-flag-too-long-for-its-column", "", "said on a line of its own"},
           "",
           [](ToyOptions&, const std::string&) { return Result<void>{}; }}},
         frontend::tapeFlags<ToyOptions>()},
        "The end.\n");
    return table;
}

TEST(FlagTable, WalksTheCommandLineThroughItsRows) {
    // The value may follow an equals sign or be the next argument, and the last of two wins: rex,
    // then max, leaves max. "--name=" gives an empty word and is taken, but in "--name --loud" the
    // second flag is not swallowed as the word. A flag that takes no value is unknown when written
    // with one, as "--loud=yes" is.
    const struct {
        std::vector<std::string> arguments;
        std::optional<ParseOutcome> outcome; // none: refused with `refusal`
        std::string refusal;
        std::string name;
        bool loud;
    } cases[] = {
        {{}, ParseOutcome::run, "", "", false},
        {{"--loud", "--name", "rex"}, ParseOutcome::run, "", "rex", true},
        {{"--name=rex", "--name", "max"}, ParseOutcome::run, "", "max", false},
        {{"--name="}, ParseOutcome::run, "", "", false},
        {{"--name", "--loud"}, std::nullopt, "--name needs a word", "", false},
        {{"--name"}, std::nullopt, "--name needs a word", "", false},
        {{"--name", "a b"}, std::nullopt, "bad name 'a b'", "", false},
        {{"--loud=yes"}, std::nullopt, "unknown option '--loud=yes' (see --help)", "", false},
        {{"--quiet"}, std::nullopt, "unknown option '--quiet' (see --help)", "", false},
        {{"loud"}, std::nullopt, "unknown option 'loud' (see --help)", "", false},
        {{"--clock", "25:00:00"},
         std::nullopt,
         "bad clock '25:00:00': expected HH:MM:SS from 00:00:00 to 23:59:59",
         "",
         false},
        {{"--clock"}, std::nullopt, "--clock needs a time of day, HH:MM:SS", "", false},
        {{"--record"}, std::nullopt, "--record needs a file name", "", false},
        {{"--fast=1"}, std::nullopt, "unknown option '--fast=1' (see --help)", "", false},
        // A bare --help or --version ends the walk wherever it stands, but not before a refusal.
        {{"--loud", "--help", "--quiet"}, ParseOutcome::help, "", "", false},
        {{"--name", "x", "--version"}, ParseOutcome::version, "", "", false},
        {{"--quiet", "--help"}, std::nullopt, "unknown option '--quiet' (see --help)", "", false},
        {{"--help=me"}, std::nullopt, "unknown option '--help=me' (see --help)", "", false},
    };
    for (const auto& c : cases) {
        std::string written;
        // Brackets show where each argument ends: "[--name][a b]" is two arguments, not three.
        for (const std::string& argument : c.arguments)
            written += "[" + argument + "]";
        SCOPED_TRACE(written);
        // New options for each row, or a name set by one would still be there in the next.
        ToyOptions options;
        Result<ParseOutcome> outcome = toyFlags().parse(c.arguments, options);
        if (!c.outcome) {
            // The assertion leaves the test when it fails, so error() is not asked of a result
            // that holds a value.
            ASSERT_FALSE(outcome);
            EXPECT_EQ(outcome.error(), c.refusal);
            continue;
        }
        ASSERT_TRUE(outcome) << outcome.error();
        EXPECT_EQ(*outcome, *c.outcome);
        // After help or version the options do not matter and are not compared: the row "--loud
        // --help --quiet" lists loud as false although --loud was walked before the end.
        if (*outcome == ParseOutcome::run) {
            EXPECT_EQ(options.name, c.name);
            EXPECT_EQ(options.loud, c.loud);
        }
    }
}

// Mixes both ways of giving a value. --record and --replay are taken together here, so the table
// itself does not refuse the pair.
TEST(FlagTable, TheSharedRowsSetTheSharedOptions) {
    ToyOptions options;
    Result<ParseOutcome> outcome = toyFlags().parse(
        {"--clock=01:02:03", "--record", "out.keys", "--force", "--replay=in.keys", "--fast"},
        options);
    ASSERT_TRUE(outcome) << outcome.error();
    // The clock is optional; without this stop the lines below would look into an empty one.
    ASSERT_TRUE(options.clock);
    EXPECT_EQ(options.clock->hours, 1);
    EXPECT_EQ(options.clock->minutes, 2);
    EXPECT_EQ(options.clock->seconds, 3);
    EXPECT_EQ(options.recordPath, "out.keys");
    EXPECT_TRUE(options.force);
    EXPECT_EQ(options.replayPath, "in.keys");
    EXPECT_TRUE(options.fast);
}

TEST(FlagTable, UsageIsARowForEveryFlagWrappedUnderItsColumn) {
    // The help starts at column 20, two spaces after "--clock HH:MM:SS". A line is broken before
    // it passes 80 characters: the first row ends at 75 with "local", and " time)" would make it
    // 81. The flag that is too long does not widen the column for the others; its help moves to
    // the next line.
    EXPECT_EQ(toyFlags().usage(),
              "usage: toy [options]\n"
              "Plays a toy.\n"
              "  --clock HH:MM:SS  time of day the clock shows at power-on (default: local\n"
              "                    time)\n"
              "  --loud            make a noise\n"
              "  --name WORD       what the toy is called, a single word of letters that the\n"
              "                    toy answers to when it is called by anyone at all\n"
              "  --a-flag-too-long-for-its-column\n"
              "                    said on a line of its own\n"
              "  --record FILE     keep the game in FILE as a recording, written as it goes\n"
              "  --force           let --record replace an existing file\n"
              "  --replay FILE     play a recording back at the DS's pace, then hand over the\n"
              "                    keys\n"
              "  --fast            with --replay: run the recording as fast as possible, show\n"
              "                    its end\n"
              "  --help            print this text, then exit\n"
              "  --version         print the program's name and version, then exit\n"
              "The end.\n");
    // The same rows in the same order, each in brackets with its value's word but without its
    // help, and all on one line however long.
    EXPECT_EQ(toyFlags().synopsis(),
              "usage: toy [--clock HH:MM:SS] [--loud] [--name WORD]"
              " [--a-flag-too-long-for-its-column] [--record FILE] [--force] [--replay FILE]"
              " [--fast] [--help] [--version]\n");
}

} // namespace
