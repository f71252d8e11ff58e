// Refusals of the headless runner's command line that once went wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless/options.h"

namespace {

// The "@" before the path makes --keys read its script from that file, so the tests below pass a
// bare path.
headless::ParsedOptions parseKeysFile(const std::string& path) {
    return headless::parseHeadlessOptions({"--keys", "@" + path});
}

// /dev/zero never ends, so this test finishes only because the reader gives up by itself once a
// word passes 256 characters. Zero bytes count as part of a word, not as a gap between words, and
// the message shows them as question marks.
TEST(KeyScriptFile, AnEndlessFileIsRefusedAtItsFirstOverlongWord) {
    headless::ParsedOptions parsed = parseKeysFile("/dev/zero");
    ASSERT_EQ(parsed.outcome, frontend::ParseOutcome::error);
    EXPECT_EQ(parsed.error, "bad key script: a word of more than 256 characters: "
                            "'????????????????????????????????????????...'; line 1 of '/dev/zero'");
}

TEST(KeyScriptFile, ADirectoryIsAnErrorNotAnEmptyScript) {
    std::string directory = testing::TempDir();
    // On Linux a directory can be opened for reading and fails only at the first read, so a check
    // of the open alone would take it for an empty file.
    headless::ParsedOptions parsed = parseKeysFile(directory);
    ASSERT_EQ(parsed.outcome, frontend::ParseOutcome::error);
    EXPECT_EQ(parsed.error, "cannot read key script file '" + directory + "': Is a directory");
}

// Each message is one line that cannot drive the terminal, whatever the argument held.
TEST(RefusalMessage, ControlCharactersInArgumentsBecomeQuestionMarks) {
    // One question mark stands for each control byte and the printable rest stays: "\x1b[2J"
    // becomes "?[2J". A hex escape runs on through every hex digit after it, so "\x7f" must not be
    // followed by one.
    const struct {
        std::vector<std::string> arguments;
        std::string error;
    } cases[] = {
        {{"--a\nb"}, "unknown option '--a?b' (see --help)"},
        {{"--clock", "12:34\r56"},
         "bad clock '12:34?56': expected HH:MM:SS from 00:00:00 to 23:59:59"},
        {{"--frames", "\x1b[2J"},
         "bad frame count '?[2J': expected a whole number from 0 to 8000000"},
        {{"--keys", "@no\x7fsuch\tfile"},
         "cannot read key script file 'no?such?file': No such file or directory"},
    };
    for (const auto& each : cases) {
        headless::ParsedOptions parsed = headless::parseHeadlessOptions(each.arguments);
        ASSERT_EQ(parsed.outcome, frontend::ParseOutcome::error) << each.error;
        EXPECT_EQ(parsed.error, each.error);
    }
}

} // namespace
