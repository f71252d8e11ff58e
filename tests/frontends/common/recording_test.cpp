// Recordings: written as the keys the game saw, read back frame for frame, and replayed by the
// runner to the same end as the run that recorded them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/recording.h"
#include "field_walk.h"
#include "robot/robot.h"
#include "run_program.h"

namespace {

const std::string runner = ZQ_HEADLESS;
constexpr std::uint16_t keyA = 1 << 0, keyStart = 1 << 3, keyRight = 1 << 4, keyUp = 1 << 6;

std::string slurp(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(Recording, RunsOfKeysAfterTheClockWithMarksBetweenThem) {
    frontend::Recording recording("zovrantequimbles 9.9", {7, 8, 9});
    recording.setKeys(2, keyStart); // frames 0-1 passed over: no key yet
    recording.setKeys(3, keyStart);
    recording.setKeys(6, 0); // 4-5 passed over: start still down
    recording.setKeys(7, keyUp | keyRight);
    recording.mark(9, "screenshot at frame 9");
    recording.setKeys(10, keyUp | keyRight);
    EXPECT_EQ(recording.text(14), "# recorded by zovrantequimbles 9.9\n"
                                  "clock 07:08:09\n"
                                  "wait 2\n"
                                  "hold start 4\n"
                                  "wait 1\n"
                                  "hold up+right 2\n"
                                  "# screenshot at frame 9\n"
                                  "hold up+right 5\n");
}

// Spans kept compactly still give, frame by frame, the keys each says: taps of every cycle,
// cycles cut short, keys down or up throughout, spans lengthened by the same again.
TEST(KeyScript, EverySpanGivesItsKeysFrameByFrame) {
    const std::vector<frontend::KeySpan> spans = {
        {8, keyUp, 4, 8},     {8, keyUp, 4, 8},    {20, keyA, 4, 8},      {1000, keyA, 300, 400},
        {10, keyStart, 0, 3}, {10, keyA, 5, 5},    {5, keyRight, 3, 300}, {7, keyUp, 9, 4},
        {50, 0, 50, 50},      {60, 0, 60, 60},     {3, keyA, 3, 3},       {2, keyA, 2, 2},
        {700, keyUp, 1, 255}, {700, keyUp, 1, 255}};
    frontend::KeyScript script;
    std::vector<std::uint16_t> expected;
    for (const frontend::KeySpan& span : spans) {
        script.append(span);
        for (std::uint64_t frame = 0; frame < span.frames; ++frame)
            expected.push_back(frame % span.cycle < span.downFrames ? span.keys : 0);
    }
    ASSERT_EQ(script.frames(), expected.size());
    for (std::size_t frame = 0; frame < expected.size(); ++frame)
        ASSERT_EQ(script.keysAt(frame), expected[frame]) << "frame " << frame;
    frontend::KeyScript taps;
    for (int i = 0; i < 1000; ++i)
        taps.append({8, keyUp, 4, 8});
    EXPECT_EQ(taps.spans().size(), 1u);

    // A run past what one span counts.
    frontend::KeyScript endless;
    for (int i = 0; i < 600; ++i)
        endless.append(8'000'000, keyUp);
    EXPECT_EQ(endless.frames(), 4'800'000'000u);
    EXPECT_EQ(endless.keysAt(4'799'999'999u), keyUp);
    EXPECT_EQ(endless.keysAt(4'800'000'000u), 0);
    EXPECT_EQ(endless.spans().size(), 2u);
}

// A file holding an earlier text is brought up to date by writing from where its open lines
// began: the settled lines never change, the open ones only lengthen, and a run longer than
// one count allows is written as several counts.
TEST(Recording, LaterTextsRewriteOnlyTheOpenLinesAndSplitLongRuns) {
    frontend::Recording recording("test", {1, 2, 3});
    std::string settled = recording.settled();
    std::string open;
    std::uint64_t frame = 0;
    auto advance = [&](std::uint64_t frames, std::uint16_t keys) {
        for (std::uint64_t end = frame + frames; frame < end; frame += 997)
            recording.setKeys(frame, keys); // some frames passed over
        ASSERT_EQ(recording.settled().rfind(settled, 0), 0u);
        std::string text = recording.text(frame);
        ASSERT_GE(text.size(), settled.size() + open.size());
        // The open lines before are where they were, or lengthened by their count alone.
        std::string now = text.substr(settled.size(), open.size());
        for (std::size_t i = 0; i < open.size() && open[i] != '\n'; ++i) {
            if (!(open[i] >= '0' && open[i] <= '9')) {
                ASSERT_EQ(now[i], open[i]) << text;
            }
        }
        settled = recording.settled();
        open = recording.openLines(frame);
    };
    advance(2'500'000, keyUp);
    advance(10, 0);
    recording.mark(frame, "screenshot");
    advance(3'000'001, 0);
    const std::string text = recording.text(frame);
    EXPECT_NE(text.find("clock 01:02:03\nhold up 1000000\nhold up 1000000\nhold up 50"),
              std::string::npos)
        << text.substr(0, 200);
    frontend::ParsedScript parsed = frontend::parseKeyScript(text);
    ASSERT_TRUE(parsed.script) << parsed.error;
    EXPECT_EQ(parsed.script->frames(), frame);
    EXPECT_EQ(parsed.script->keysAt(1'999'999), keyUp);
    EXPECT_EQ(parsed.script->keysAt(frame - 1), 0);
}

TEST(Recording, ReadsBackAsTheKeysAndClockItWasGiven) {
    const struct {
        const char* name;
        std::vector<std::uint16_t> frames; // keys frame by frame; 0xFFFF: not read
    } cases[] = {
        {"nothing", {}},
        {"never read", {0xFFFF, 0xFFFF, 0xFFFF}},
        {"every key at once", {0x3FF, 0x3FF, 0}},
        {"taps with frames passed over",
         {0, keyA, 0xFFFF, 0, keyStart | keyA, 0xFFFF, 0xFFFF, keyUp, keyUp, 0xFFFF}},
        {"a change every frame", {keyUp, keyRight, keyUp | keyRight, 0, keyStart, 0x200, 0x100}},
    };
    for (const auto& each : cases) {
        frontend::Recording recording("test", {23, 59, 1});
        std::vector<std::uint16_t> seen;
        for (std::size_t frame = 0; frame < each.frames.size(); ++frame) {
            std::uint16_t keys = each.frames[frame];
            if (keys != 0xFFFF)
                recording.setKeys(frame, keys);
            seen.push_back(keys != 0xFFFF ? keys : seen.empty() ? 0 : seen.back());
        }
        frontend::ParsedScript parsed = frontend::parseKeyScript(recording.text(seen.size()));
        ASSERT_TRUE(parsed.script) << each.name << ": " << parsed.error;
        ASSERT_TRUE(parsed.clock) << each.name;
        EXPECT_EQ(parsed.clock->hours * 3600 + parsed.clock->minutes * 60 + parsed.clock->seconds,
                  23 * 3600 + 59 * 60 + 1)
            << each.name;
        ASSERT_EQ(parsed.script->frames(), seen.size()) << each.name;
        for (std::size_t frame = 0; frame < seen.size(); ++frame)
            EXPECT_EQ(parsed.script->keysAt(frame), seen[frame])
                << each.name << ", frame " << frame;
    }
}

// Where a clock line may stand, and what the refusals say about the line they stand on.
TEST(Recording, TheClockLineComesFirstAndOnce) {
    const struct {
        const char* script;
        const char* error; // "" when accepted
        std::size_t line;
    } cases[] = {
        {"# made by hand\n\nclock 01:02:03\nstart", "", 0},
        {"clock 01:02:03 # a comment\nwait 5", "", 0},
        {"\xEF\xBB\xBF# a byte order mark first\nclock 01:02:03\nstart", "", 0},
        {"wait 1\n\xEF\xBB\xBF clock 01:02:03", "unknown key name in '", 2},
        {"start\nclock 01:02:03", "a clock line must come before the first key or wait", 2},
        {"wait 0 clock 01:02:03", "a clock line must come before the first key or wait", 1},
        {"clock 01:02:03\nclock 01:02:03", "a second clock line", 2},
        {"\n\nclock", "'clock' needs a time of day, HH:MM:SS", 3},
        {"clock\n1:02:03", "bad clock '1:02:03' after 'clock' (HH:MM:SS from 00:00:00 to 23:59:59)",
         2},
        {"clock 01:02:03\nhold up+right\n", "'hold' needs keys and a number of frames", 2},
        {"clock 01:02:03\n\nhold up+jump 3", "unknown key name in 'up+jump'", 3},
    };
    for (const auto& each : cases) {
        frontend::ParsedScript parsed = frontend::parseKeyScript(each.script);
        if (std::string(each.error).empty()) {
            ASSERT_TRUE(parsed.script) << each.script << ": " << parsed.error;
            ASSERT_TRUE(parsed.clock) << each.script;
            EXPECT_EQ(parsed.clock->seconds, 3);
            continue;
        }
        ASSERT_FALSE(parsed.script) << each.script;
        EXPECT_EQ(parsed.error.rfind(each.error, 0), 0u) << parsed.error;
        EXPECT_EQ(parsed.errorLine, each.line) << each.script;
    }
}

// A messy game (taps, diagonals, cancelling keys, a long hold, Start held through the found-
// kitten animation, a second game) recorded by the runner and replayed from the recording
// alone: the same PNG, text and state.
TEST(Recording, TheRunnerReplaysARecordingToTheSameEnd) {
    test::scatterFirstField(12, 34, 56);
    std::string walk = test::walkKeys(test::walkInto({kitten.x, kitten.y}));
    ASSERT_FALSE(walk.empty());
    std::string script = "start wait 4 up+down left+right a*3 hold l+r 40 " + walk +
                         " hold start 90 wait 30 start wait 9 up+right down*2 hold right 70";
    const std::string dir = testing::TempDir();
    const std::string recordingPath = dir + "zq-recorded.keys";
    auto runToEnd = [&](std::vector<std::string> arguments, const std::string& png) {
        arguments.insert(arguments.end(), {"--png", png, "--text", "--state"});
        return test::runProgram(runner, arguments);
    };
    test::ProgramResult recorded = runToEnd(
        {"--clock", "12:34:56", "--keys", script, "--frames", "12", "--record", recordingPath},
        dir + "zq-recorded.png");
    ASSERT_EQ(recorded.status, 0) << recorded.errors;
    ASSERT_NE(recorded.output.find("\"games_completed\":1"), std::string::npos);
    std::string recording = slurp(recordingPath);
    EXPECT_EQ(recording.rfind("# recorded by zovrantequimbles-headless ", 0), 0u) << recording;
    EXPECT_NE(recording.find("\nclock 12:34:56\n"), std::string::npos) << recording;

    test::ProgramResult replayed =
        runToEnd({"--keys", "@" + recordingPath}, dir + "zq-replayed.png");
    ASSERT_EQ(replayed.status, 0) << replayed.errors;
    EXPECT_EQ(replayed.output, recorded.output);
    EXPECT_EQ(slurp(dir + "zq-replayed.png"), slurp(dir + "zq-recorded.png"));

    // --clock wins over the clock line: another field.
    test::ProgramResult otherClock =
        runToEnd({"--keys", "@" + recordingPath, "--clock", "01:02:03"}, dir + "zq-other.png");
    ASSERT_EQ(otherClock.status, 0) << otherClock.errors;
    EXPECT_NE(otherClock.output, recorded.output);
}

} // namespace
