// The frontends' own words: the greeting in a program's key names, and what is told of each
// change the game makes without a word.
#include <gtest/gtest.h>

#include "common/game_run.h"
#include "common/game_words.h"
#include "common/key_script.h"
#include "common/told_changes.h"
#include "field_walk.h"
#include "robot/robot.h"

namespace {

using frontend::PlayEvent;
using frontend::PlayEventKind;

TEST(ToldChanges, EachSilentChangeInAFewWords) {
    struct Case {
        PlayEvent event;
        const char* words; // null: nothing told
    } cases[] = {
        {{PlayEventKind::blocked, 0, 11, -1, 11}, "Left edge."},
        {{PlayEventKind::blocked, 31, 4, 32, 4}, "Right edge."},
        {{PlayEventKind::blocked, 7, 0, 7, -1}, "Top edge."},
        {{PlayEventKind::blocked, 7, 0, 8, -1}, "Top edge."},
        {{PlayEventKind::blocked, 5, 22, 5, 23}, "Bottom edge."},
        {{PlayEventKind::blocked, 0, 0, -1, -1}, "Top left corner."},
        {{PlayEventKind::blocked, 31, 22, 32, 23}, "Bottom right corner."},
        {{PlayEventKind::newField, 15, 11, 15, 11}, "New field. Robot at column 16, row 12."},
        {{PlayEventKind::newField, 0, 22, 0, 22}, "New field. Robot at column 1, row 23."},
        {{PlayEventKind::startLost, 3, 4, 3, 4}, "Start was too early. Press it again now."},
        {{PlayEventKind::stepped, 3, 4, 3, 4}, nullptr},
        {{PlayEventKind::bumped, 3, 4, 4, 4}, nullptr},
        {{PlayEventKind::kittenFound, 3, 4, 4, 5}, nullptr},
    };
    for (const Case& c : cases) {
        std::optional<std::string> words = frontend::changeWords(c.event);
        if (c.words == nullptr)
            EXPECT_FALSE(words) << *words;
        else
            EXPECT_EQ(words.value_or("(nothing)"), c.words);
    }
}

TEST(ToldChanges, TheGreetingNamesTheProgramsOwnKeys) {
    EXPECT_EQ(frontend::greetingWords("Return", "F1"), "Start is Return. F1 lists the keys.");
    EXPECT_EQ(frontend::greetingWords("Enter", "w", "says where the robot is"),
              "Start is Enter. w says where the robot is.");
}

// Told as a game goes, the frontend's after the game's of each frame: the greeting before the
// title's words, the new field after the clear
// that ends the title, each blocked step after it; nothing of the frontends' in between.
TEST(ToldChanges, AGameToldGreetingFirstThenTheGamesWordsAndTheChanges) {
    host::ClockTime clock{10, 0, 1};
    test::scatterFirstField(clock.hours, clock.minutes, clock.seconds);
    int startX = robot.x, startY = robot.y;
    std::vector<const test::Step*> walk = test::walkInto({0, startY});
    robot.character = 0;
    ASSERT_TRUE(startX > 0 && !walk.empty() && walk.size() == std::size_t(startX));
    frontend::ParsedScript parsed = frontend::parseKeyScript(
        "wait 10 start wait 20 " + test::walkKeys(walk) + " left*2 wait 20");
    ASSERT_TRUE(parsed.script);
    frontend::KeyScript script = *parsed.script;
    frontend::GameWords words;
    frontend::ToldChanges told(frontend::greetingWords("Return", "F1"));
    std::vector<std::string> texts;
    frontend::runGame(clock, {.keys = [&](std::uint64_t frame) { return script.keysAt(frame); },
                              .frame =
                                  [&](std::uint64_t frames, const host::Screens&) {
                                      for (std::string& text : words.frameDone())
                                          texts.push_back(std::move(text));
                                      for (std::string& text :
                                           told.frameDone(script.keysAt(host::currentFrame())))
                                          texts.push_back(std::move(text));
                                      if (frames >= script.frames())
                                          throw frontend::StopRun{};
                                  }});
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0], "Start is Return. F1 lists the keys.");
    EXPECT_TRUE(texts[1].starts_with("In this game, you are robot (#).")) << texts[1];
    EXPECT_EQ(texts[2], "New field. Robot at column " + std::to_string(startX + 1) + ", row " +
                            std::to_string(startY + 1) + ".");
    EXPECT_EQ(texts[3], "Left edge.");
    EXPECT_EQ(texts[4], "Left edge.");
}

// Frames that reach no one (speech off, a fast replay) keep the greeting back: it is told once,
// with the first frame that is told, however late.
TEST(ToldChanges, TheGreetingWaitsForTheFirstFrameTold) {
    host::ClockTime clock{10, 0, 1};
    frontend::ToldChanges told(frontend::greetingWords("Return", "F1"));
    std::vector<std::vector<std::string>> byFrame;
    frontend::runGame(clock, {.keys = [](std::uint64_t) { return std::uint16_t(0); },
                              .frame =
                                  [&](std::uint64_t frames, const host::Screens&) {
                                      bool toldNow = frames == 30 || frames == 40;
                                      byFrame.push_back(told.frameDone(0, toldNow));
                                      if (frames >= 50)
                                          throw frontend::StopRun{};
                                  }});
    for (std::size_t frame = 0; frame < byFrame.size(); ++frame) {
        std::vector<std::string> wanted;
        if (frame + 1 == 30)
            wanted = {"Start is Return. F1 lists the keys."};
        EXPECT_EQ(byFrame[frame], wanted) << "frame " << frame + 1;
    }
}

} // namespace
