// The headless runner end to end: the game as a script plays it, read back from the screens.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "field_walk.h"
#include "messages/messages.h"
#include "robot/ending_picture.h"
#include "robot/robot.h"
#include "run_program.h"

namespace {

const std::string runner = ZQ_HEADLESS;

test::ProgramResult run(const std::vector<std::string>& arguments) {
    return test::runProgram(runner, arguments);
}

// The lines of one screen from --text output: "top" or "bottom".
std::vector<std::string> screenLines(const std::string& output, const std::string& which) {
    // A header line switches collecting on or off, and a screen that was not printed gives an
    // empty vector, which callers must rule out before they index rows. Screen rows are padded to
    // 32 columns, so none can equal a header.
    std::istringstream in(output);
    std::string line;
    std::vector<std::string> lines;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line == "top:" || line == "bottom:") {
            inside = line == which + ":";
            continue;
        }
        // The cap of 24 rows keeps whatever is printed after the last screen, such as the --state
        // output, from being taken for rows.
        if (inside && lines.size() < 24)
            lines.push_back(line);
    }
    return lines;
}

std::string padded(const std::string& text) {
    // The text must be at most 32 characters: the subtraction is unsigned, so a longer one would
    // wrap to a huge count and the string constructor would throw. A 5-character text gets 27
    // blanks.
    return text + std::string(32 - text.size(), ' ');
}

std::string slurp(const std::string& path) {
    // A file that cannot be opened reads as an empty string, with no error. Two missing files
    // would thus compare equal, so callers check the size as well.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(Runner, TitleScreenOnBothScreens) {
    test::ProgramResult result = run({"--clock", "12:34:56", "--frames", "10", "--text"});
    ASSERT_EQ(result.status, 0) << result.errors;
    std::vector<std::string> top = screenLines(result.output, "top");
    std::vector<std::string> bottom = screenLines(result.output, "bottom");
    // These must be ASSERTs, because the lines below index rows up to 23 without another check.
    ASSERT_EQ(top.size(), 24u);
    ASSERT_EQ(bottom.size(), 24u);
    EXPECT_EQ(top[1], padded("     zovrantequimbles"));
    EXPECT_EQ(top[2], padded("     v72617319.4p (for DS)"));
    EXPECT_EQ(top[11], padded("   [-]    .::. .::.  |\\_/|"));
    EXPECT_EQ(top[12], padded("   (+)=C  :::::::::  |o o|__"));
    EXPECT_EQ(top[13], padded("   | |    `:::::::'  =-*-=__\\"));
    EXPECT_EQ(top[14], padded("   OOO      `:::'   c_c__(___)"));
    const char* instructions[] = {
        "In this game, you are robot (#).", " Your job is to findkitten.",
        " This task is complicated by the", " existence of various things",
        "which are not kitten. Robot must", " touch items to determine if",
        "they are kitten or not. The game", "ends when zovrantequimbles.",
        "Press the start button to start.", "",
    };
    for (int row = 0; row < 10; ++row)
        EXPECT_EQ(bottom[row], padded(instructions[row])) << "row " << row;
    // Only its being filled is checked, so the text of this row may change without breaking the
    // test.
    EXPECT_NE(bottom[10], padded("")) << "the web address";
    for (int row = 11; row < 24; ++row)
        EXPECT_EQ(bottom[row], padded("")) << "row " << row;
}

TEST(Runner, TheSameClockAndKeysGiveTheSameFramesBitForBit) {
    const std::string first = testing::TempDir() + "zq-first.png";
    const std::string second = testing::TempDir() + "zq-second.png";
    const std::vector<std::string> common = {
        "--clock", "07:08:09", "--keys", "start wait 6 left*3 up up right", "--state", "--text"};
    // The two runs differ only in the PNG path; each needs its own file, or the second would
    // overwrite the first and the comparison would mean nothing.
    std::vector<std::string> a = common, b = common;
    a.insert(a.end(), {"--png", first});
    b.insert(b.end(), {"--png", second});
    test::ProgramResult one = run(a), two = run(b);
    ASSERT_EQ(one.status, 0) << one.errors;
    ASSERT_EQ(two.status, 0) << two.errors;
    EXPECT_EQ(one.output, two.output);
    std::string png = slurp(first);
    EXPECT_GT(png.size(), 100u);
    EXPECT_EQ(png, slurp(second));
    // One picture holds both DS screens of 256 by 192, one above the other: 192 + 192 = 384.
    test::RgbImage image = test::readPng(first);
    EXPECT_EQ(image.width, 256);
    EXPECT_EQ(image.height, 384);
}

TEST(Runner, KeyNamesAndWordsInAnyCase) {
    auto play = [](const std::string& script) {
        return run({"--clock", "07:08:09", "--keys", script, "--state"});
    };
    // The lower-case script sets the reference. The others press the same keys in the same order,
    // so a word read differently would show up in the state.
    test::ProgramResult plain = play("start wait 6 left*3 hold up+right 8 wait 4 down");
    ASSERT_EQ(plain.status, 0) << plain.errors;
    for (const char* script : {"Start WAIT 6 LEFT*3 Hold Up+RIGHT 8 Wait 4 Down",
                               "START wait 6 Left*3 hold UP+Right 8 wait 4 DOWN"}) {
        test::ProgramResult mixed = play(script);
        ASSERT_EQ(mixed.status, 0) << mixed.errors;
        EXPECT_EQ(mixed.output, plain.output) << script;
    }
}

TEST(Runner, WithNoArgumentsSaysHowItIsUsed) {
    test::ProgramResult result = run({});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors.rfind("usage: zovrantequimbles-headless [--clock HH:MM:SS]", 0), 0u)
        << result.errors;
    // The first line break must also be the last character. With empty output both sides would
    // wrap to the same value and agree, so it is the prefix check above that catches that case.
    EXPECT_EQ(result.errors.find('\n'), result.errors.size() - 1) << "one line";
}

TEST(Runner, FirstFieldForTheKnownClock) {
    test::ProgramResult result =
        run({"--clock", "12:34:56", "--keys", "start", "--frames", "4", "--text", "--state"});
    ASSERT_EQ(result.status, 0) << result.errors;
    std::vector<std::string> top = screenLines(result.output, "top");
    EXPECT_EQ(top[0], padded("zovrantequimbles for DS."));
    EXPECT_EQ(top[20][22], '#');
    // Row 0 holds the title, so the field starts on screen row 1: the kitten's y of 13 below is
    // row 14 here, and its glyph 73 is 'I'.
    EXPECT_EQ(top[14][27], 'I');
    // The comma closes the number, so that 1080 would not match.
    EXPECT_NE(result.output.find("\"rand_calls\":108,"), std::string::npos);
    EXPECT_NE(result.output.find("\"kitten\":{\"x\":27,\"y\":13,\"glyph\":73,\"color\":12}"),
              std::string::npos);
}

TEST(Runner, ABumpShowsTheItemsDescriptionOnTheLowerScreen) {
    // This lays out the same field in the test's own globals as the runner gets from the clock
    // 12:34:56, so the test can plan a walk and know the item's description before the runner
    // starts. The two clocks must stay equal.
    test::scatterFirstField(12, 34, 56);
    int item = 0; // the item nearest the robot that a walk reaches
    std::vector<const test::Step*> nearest;
    for (int k = 0; k < NUM_BOGUS; ++k) {
        std::vector<const test::Step*> candidate = test::walkInto({bogus[k].x, bogus[k].y});
        // An empty walk means the item cannot be reached. Only a strictly shorter walk replaces
        // the best one, so on a tie the lower index stays.
        if (!candidate.empty() && (nearest.empty() || candidate.size() < nearest.size())) {
            nearest = candidate;
            item = k;
        }
    }
    ASSERT_FALSE(nearest.empty());
    std::string walk = test::walkKeys(nearest);
    int message = bogus_messages[item];
    showMessage(messages[message]);
    std::vector<std::string> expected;
    std::string line;
    // The panel is read as 4 rows of 64 bytes up to the first zero, then laid out again in lines
    // of 32. A line ends at a line break or when a 33rd character arrives, which opens the next
    // line: 40 characters give lines of 32 and 8. A line break right after 32 characters ends that
    // line once, with no blank line added.
    for (int i = 0; i < 256 && screenMessage[i / 64][i % 64] != 0; ++i) {
        char c = char(screenMessage[i / 64][i % 64]);
        if (c == '\n' || line.size() == 32) {
            expected.push_back(line);
            line = c == '\n' ? "" : std::string(1, c);
        } else {
            line += c;
        }
    }
    // The last line has no break after it to push it, so it is added here.
    expected.push_back(line);
    test::ProgramResult result =
        run({"--clock", "12:34:56", "--keys", "start wait 4 " + walk, "--frames", "4", "--text"});
    ASSERT_EQ(result.status, 0) << result.errors;
    std::vector<std::string> bottom = screenLines(result.output, "bottom");
    EXPECT_EQ(bottom[0], padded(""));
    // The text starts on screen row 1, under a blank row 0. Rows past the end of the description
    // must be blank, which shows that nothing else was left there.
    for (std::size_t row = 0; row < 3; ++row) {
        std::string want = row < expected.size() ? expected[row] : "";
        while (!want.empty() && want.back() == ' ')
            want.pop_back();
        EXPECT_EQ(bottom[row + 1], padded(want)) << "row " << row + 1;
    }
}

// --where: the answer to W at the end, on its own line after the told texts, which stay as they
// were; what was bumped into leaves the untouched list.
TEST(Runner, WhereTellsEachThingsOffsetAndForgetsNoBump) {
    const std::string field = "wait 30 start wait 30";
    struct Case {
        const char* what;
        std::string keys;
        const char* answer;
    } cases[] = {
        {"on the title", "wait 10", "Robot at the title. Press Start to play."},
        {"on a new field", field,
         "Robot at column 31, row 20. Untouched: '-' (dash, 2 of 2): 1 down; '2': 4 up; "
         "'M' (1 of 2): 7 left, 8 up; '0': 13 up; '_' (underscore): 15 left, 2 down."},
        {"after bumping the dash below", field + " down wait 10",
         "Robot at column 31, row 20. Untouched: '2': 4 up; 'M' (1 of 2): 7 left, 8 up; "
         "'0': 13 up; '_' (underscore): 15 left, 2 down; 'E': 3 left, 16 up."},
        {"a step away from it", field + " down wait 10 up wait 4",
         "Robot at column 31, row 19. Untouched: '2': 3 up; 'M' (1 of 2): 7 left, 7 up; "
         "'0': 12 up; 'E': 3 left, 15 up; '_' (underscore): 15 left, 3 down."},
    };
    for (const Case& c : cases) {
        test::ProgramResult told = run({"--clock", "09:15:00", "--keys", c.keys, "--messages"});
        test::ProgramResult result =
            run({"--clock", "09:15:00", "--keys", c.keys, "--messages", "--where"});
        ASSERT_EQ(result.status, 0) << c.what << ": " << result.errors;
        EXPECT_EQ(result.output, told.output + c.answer + "\n") << c.what;
    }
}

// --where-count and --where-untouched: as many things as asked, the touched ones left out when
// so asked, the rest of the answer as without them.
TEST(Runner, WhereListsAsManyThingsAsAskedAndTheUntouchedOnlyWhenAsked) {
    auto where = [](std::vector<std::string> flags) {
        std::vector<std::string> arguments = {"--clock", "09:15:00", "--keys",
                                              "wait 30 start wait 30 down wait 10", "--where"};
        arguments.insert(arguments.end(), flags.begin(), flags.end());
        test::ProgramResult result = run(arguments);
        EXPECT_EQ(result.status, 0) << result.errors;
        return result.output;
    };
    EXPECT_EQ(where({"--where-count", "1"}), "Robot at column 31, row 20. Untouched: '2': 4 up.\n");
    EXPECT_EQ(where({"--where-count", "5", "--where-untouched", "first"}), where({}));
    // Every thing: the bumped dash last, alone under Touched (named already as the other dash);
    // only the untouched leave it out.
    std::string all = where({"--where-count", "21"});
    std::string untouched = where({"--where-count", "21", "--where-untouched", "only"});
    const std::string touched = " Touched: '-' (2 of 2): 1 down.\n";
    ASSERT_TRUE(all.ends_with(touched)) << all;
    EXPECT_EQ(untouched, all.substr(0, all.size() - touched.size()) + "\n");
    EXPECT_EQ(untouched.find("Touched"), std::string::npos) << untouched;
}

class WholeGame : public ::testing::Test {
  protected:
    // Plans the walk into the kitten once for each test, on the field of the clock that
    // runAfterWalk passes. Without a walk the script would be the bare prefix; the ASSERT then
    // fails the test before its body runs.
    void SetUp() override {
        test::scatterFirstField(12, 34, 56);
        walk_ = "start wait 4 " + test::walkKeys(test::walkInto({kitten.x, kitten.y}));
        ASSERT_NE(walk_, "start wait 4 ");
    }
    // Plays the walk, then extraFrames more, in a new process each time, so every call replays the
    // game from the title on.
    test::ProgramResult runAfterWalk(int extraFrames, std::vector<std::string> more = {}) {
        std::vector<std::string> arguments = {"--clock", "12:34:56", "--keys",
                                              walk_,     "--frames", std::to_string(extraFrames)};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return run(arguments);
    }
    std::string walk_;
};

TEST_F(WholeGame, TheApproachAnimationThenTheFinalFrame) {
    std::vector<int> robotColumns;
    bool kittenBeforeLastFrame = false;
    // A run prints only the screens it ends on, so the animation is sampled by replaying the game
    // with two more frames each time. Each position of the robot must last long enough for one
    // sample to catch it.
    for (int frame = 0; frame < 110; frame += 2) {
        test::ProgramResult result = runAfterWalk(frame, {"--text"});
        ASSERT_EQ(result.status, 0) << result.errors;
        std::vector<std::string> top = screenLines(result.output, "top");
        if (top[0] == padded("zovrantequimbles for DS."))
            continue; // still the field
        std::string row = top[14];
        std::size_t robotAt = row.find('#');
        if (top[2].find("You found kitten!") != std::string::npos) {
            EXPECT_EQ(top[2], padded("    You found kitten!"));
            EXPECT_EQ(top[4], padded("            .::. .::."));
            EXPECT_EQ(top[5], padded("            :::::::::"));
            EXPECT_EQ(top[6], padded("            `:::::::'"));
            EXPECT_EQ(top[7], padded("              `:::'"));
            EXPECT_EQ(top[10], padded("    Way to go, robot!"));
            EXPECT_EQ(top[12], padded("   Press Start to continue"));
            EXPECT_EQ(robotAt, 27u);
            EXPECT_EQ(row[31], 'I');
            // The final frame is judged against what the earlier samples gathered: at least one
            // approach frame, the last of them with the robot already at column 27.
            ASSERT_FALSE(robotColumns.empty());
            EXPECT_EQ(robotColumns.back(), 27);
            EXPECT_FALSE(kittenBeforeLastFrame);
            // Fourteen positions, two columns apart from 1 to 27; a skipped or repeated step
            // changes the list.
            std::vector<int> steps = {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27};
            EXPECT_EQ(robotColumns, steps);
            return;
        }
        // The position is used as a number below, so a frame without the robot has to stop the
        // test here.
        ASSERT_NE(robotAt, std::string::npos) << "frame " << frame;
        // Samples that find the robot where it last stood are dropped, leaving one entry for each
        // move.
        if (robotColumns.empty() || robotColumns.back() != int(robotAt))
            robotColumns.push_back(int(robotAt));
        // Anything to the right of the robot counts as the kitten having come too early, unless
        // the robot has reached column 27.
        if (row.find_first_not_of(' ', robotAt + 1) != std::string::npos && robotAt != 27)
            kittenBeforeLastFrame = true;
    }
    FAIL() << "no final frame within 110 frames";
}

// Kitten found: during the animation, which drops a Start, W says when Start works; once the
// picture shows, that Start deals a new field.
TEST_F(WholeGame, WhereSaysKittenIsFoundUntilStart) {
    test::ProgramResult animation = runAfterWalk(10, {"--where"});
    ASSERT_EQ(animation.status, 0) << animation.errors;
    EXPECT_EQ(animation.output, "Robot at kitten. Start works once the picture shows.\n");
    test::ProgramResult picture = runAfterWalk(120, {"--where"});
    ASSERT_EQ(picture.status, 0) << picture.errors;
    EXPECT_EQ(picture.output, "Robot at kitten. Press Start for a new field.\n");
}

TEST_F(WholeGame, TheEndingPictureShowsUntilStartThenANewGame) {
    const std::string png = testing::TempDir() + "zq-ending.png";
    test::ProgramResult ending = runAfterWalk(120, {"--png", png, "--state"});
    ASSERT_EQ(ending.status, 0) << ending.errors;
    EXPECT_NE(ending.output.find("\"kitten_found\":true"), std::string::npos);
    test::RgbImage image = test::readPng(png);
    ASSERT_EQ(image.height, 384);
    int mismatches = 0;
    // The picture is on the lower screen, so its row y is row 192 + y of the PNG. Wrong channels
    // are counted instead of reported one by one, as there are 147456 of them.
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 256; ++x) {
            int index = ICON0_img_bin[y * 256 + x];
            // A palette entry is two bytes, low byte first, with five bits for each channel and
            // red in the lowest.
            int colour = ICON0_pal_bin[index * 2] | (ICON0_pal_bin[index * 2 + 1] << 8);
            const unsigned char* rgb = &image.pixels[((192 + y) * 256 + x) * 3];
            for (int channel = 0; channel < 3; ++channel) {
                int c = (colour >> (channel * 5)) & 31;
                // Five bits are widened to eight by repeating the top three at the bottom, so 31
                // gives 255 and 16 gives 128 + 4 = 132.
                mismatches += rgb[channel] != ((c << 3) | (c >> 2));
            }
        }
    EXPECT_EQ(mismatches, 0);

    // The wait must outlast the approach animation, or Start would be pressed before the ending
    // waits for it.
    std::string afterStart = walk_ + " wait 110 start";
    test::ProgramResult next =
        run({"--clock", "12:34:56", "--keys", afterStart, "--frames", "6", "--text", "--state"});
    ASSERT_EQ(next.status, 0) << next.errors;
    std::vector<std::string> top = screenLines(next.output, "top");
    EXPECT_EQ(top[0], padded("zovrantequimbles for DS."));
    EXPECT_NE(next.output.find("\"kitten_found\":false"), std::string::npos);
    std::vector<std::string> bottom = screenLines(next.output, "bottom");
    for (const std::string& row : bottom)
        EXPECT_EQ(row, padded("")) << "the console is back, empty";
    // The first field of this clock takes 108 calls, as FirstFieldForTheKnownClock checks, so the
    // same count here would mean the old field was shown again.
    EXPECT_EQ(next.output.find("\"rand_calls\":108,"), std::string::npos) << "a fresh field";
}

// Asked for no picture, the runner has the model scan out none: the game and its state are
// the same, through the ending into the next game.
TEST_F(WholeGame, TheStateIsTheSameWithOrWithoutAPicture) {
    std::string script = walk_ + " wait 110 start wait 30 left*4";
    std::vector<std::string> common = {"--clock", "12:34:56", "--keys", script, "--state"};
    std::vector<std::string> picture = common, checked = common;
    picture.insert(picture.end(), {"--png", testing::TempDir() + "zq-with-picture.png"});
    checked.push_back("--check");
    test::ProgramResult plain = run(common), drawn = run(picture), check = run(checked);
    ASSERT_EQ(plain.status, 0) << plain.errors;
    // Proves that the script got through the ending; without it, equal outputs could come from
    // runs that never left the first game.
    EXPECT_NE(plain.output.find("\"games_completed\":1"), std::string::npos) << plain.output;
    EXPECT_EQ(drawn.output, plain.output);
    // A broken rule would end the --check run early, so equal output also shows that the rules
    // held through both games.
    EXPECT_EQ(check.output, plain.output);
}

} // namespace
