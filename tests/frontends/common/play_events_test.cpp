// What happened in play, told from the game's state and the keys it read: generated walks on
// the first fields of many clocks, run on the model, each event checked against what the
// model shows at its frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/ds_keys.h"
#include "common/game_run.h"
#include "common/key_script.h"
#include "common/play_events.h"
#include "ds_services_state.h"
#include "field_walk.h"
#include "robot/robot.h"

namespace {

using frontend::PlayEvent;
using frontend::PlayEventKind;

struct Seen {
    std::uint64_t frame;
    PlayEvent event;
};

// Plays `keys` from power-on at the clock for `frames` frames, the events of every frame hook.
std::vector<Seen> play(const host::ClockTime& clock, const std::string& keys,
                       std::uint64_t frames) {
    frontend::ParsedScript parsed = frontend::parseKeyScript(keys);
    EXPECT_TRUE(parsed.script) << parsed.error;
    frontend::KeyScript script = *parsed.script;
    frontend::PlayEvents events;
    std::vector<Seen> seen;
    frontend::runGame(clock, {.keys = [&](std::uint64_t frame) { return script.keysAt(frame); },
                              .frame =
                                  [&](std::uint64_t framesCompleted, const host::Screens&) {
                                      for (const PlayEvent& event :
                                           events.frameDone(script.keysAt(host::currentFrame())))
                                          seen.push_back({framesCompleted, event});
                                      if (framesCompleted >= frames)
                                          throw frontend::StopRun{};
                                  }});
    return seen;
}

std::vector<PlayEventKind> kinds(const std::vector<Seen>& seen) {
    std::vector<PlayEventKind> out;
    for (const Seen& s : seen)
        out.push_back(s.event.kind);
    return out;
}

// The first field of a clock, as the game will deal it, and the game's globals left as before
// power-on, when the game has not dealt one yet.
struct FirstField {
    test::Cell robot;
    test::Cell kitten;
    std::vector<test::Cell> items;
};
FirstField firstField(const host::ClockTime& clock) {
    test::scatterFirstField(clock.hours, clock.minutes, clock.seconds);
    FirstField field{{robot.x, robot.y}, {kitten.x, kitten.y}, {}};
    for (int k = 0; k < NUM_BOGUS; ++k)
        field.items.push_back({bogus[k].x, bogus[k].y});
    robot.character = 0;
    return field;
}

host::ClockTime clockNumber(int n) {
    return {10 + n / 3600, n / 60 % 60, n % 60};
}

const char* startKeys = "wait 10 start wait 20 ";

TEST(PlayEvents, AWalkIsItsStepsAndItsBumpInOrder) {
    int checked = 0;
    for (int n = 0; n < 120 && checked < 30; n += 3) {
        host::ClockTime clock = clockNumber(n);
        FirstField field = firstField(clock);
        int item = n % NUM_BOGUS;
        std::vector<const test::Step*> walk = test::walkInto(field.items[item], test::anySteps);
        if (walk.empty())
            continue;
        ++checked;
        std::string keys = startKeys + test::walkKeys(walk) + " wait 20";
        std::vector<Seen> seen = play(clock, keys, 60 + 8 * walk.size());
        std::vector<PlayEventKind> expected = {PlayEventKind::newField};
        expected.insert(expected.end(), walk.size() - 1, PlayEventKind::stepped);
        expected.push_back(PlayEventKind::bumped);
        ASSERT_EQ(kinds(seen), expected) << keys;
        EXPECT_EQ(seen[0].event, (PlayEvent{PlayEventKind::newField, field.robot.x, field.robot.y,
                                            field.robot.x, field.robot.y}));
        // Each step one cell as walked, the bump from the cell before the item, into it.
        test::Cell at = field.robot;
        for (std::size_t i = 0; i + 1 < walk.size(); ++i) {
            at = {at.x + walk[i]->dx, at.y + walk[i]->dy};
            EXPECT_EQ(seen[i + 1].event.robotX, at.x) << keys << " step " << i;
            EXPECT_EQ(seen[i + 1].event.robotY, at.y) << keys << " step " << i;
        }
        EXPECT_EQ(seen.back().event, (PlayEvent{PlayEventKind::bumped, at.x, at.y,
                                                field.items[item].x, field.items[item].y}));
    }
    EXPECT_GE(checked, 20);
}

// The game tests the pressed directions together and ignores the whole step when the cell
// they aim at lies off the field, a diagonal along an edge too; a step that cancels out
// (left and right together) is no step and nothing is told.
TEST(PlayEvents, AStepOffTheFieldIsBlockedAndTheRobotStays) {
    struct Case {
        const char* what;
        test::Cell edgeCell; // walked to first
        const char* keys;    // then pressed
        int blocked;         // how many of those the edge blocks
        test::Cell aimed;    // where the last blocked one aims
    } cases[] = {
        {"left at the left edge", {0, 11}, "left*3", 3, {-1, 11}},
        {"right at the right edge", {31, 5}, "right*2", 2, {32, 5}},
        {"up at the top", {7, 0}, "up", 1, {7, -1}},
        {"down at the bottom", {20, 22}, "down", 1, {20, 23}},
        {"a diagonal along the left edge", {0, 9}, "up+left", 1, {-1, 8}},
        {"into the corner", {31, 22}, "down+right down", 2, {31, 23}},
        {"left and right together cancel out", {0, 12}, "left+right", 0, {}},
    };
    for (const Case& c : cases) {
        int n = 0;
        std::vector<const test::Step*> walk;
        host::ClockTime clock;
        FirstField field;
        for (; n < 200 && walk.empty(); ++n) {
            clock = clockNumber(n * 7 + 1);
            field = firstField(clock);
            if (screen[c.edgeCell.x][c.edgeCell.y] == CELL_EMPTY)
                walk = test::walkInto(c.edgeCell, test::anySteps);
        }
        ASSERT_FALSE(walk.empty()) << c.what;
        std::string keys = startKeys + test::walkKeys(walk) + " " + c.keys + " wait 20";
        std::vector<Seen> seen = play(clock, keys, 80 + 8 * (walk.size() + 2));
        std::vector<PlayEventKind> expected = {PlayEventKind::newField};
        expected.insert(expected.end(), walk.size(), PlayEventKind::stepped);
        expected.insert(expected.end(), c.blocked, PlayEventKind::blocked);
        ASSERT_EQ(kinds(seen), expected) << c.what << ": " << keys;
        if (c.blocked > 0) {
            EXPECT_EQ(seen.back().event, (PlayEvent{PlayEventKind::blocked, c.edgeCell.x,
                                                    c.edgeCell.y, c.aimed.x, c.aimed.y}))
                << c.what;
        }
        EXPECT_EQ(robot.x, c.edgeCell.x) << c.what;
        EXPECT_EQ(robot.y, c.edgeCell.y) << c.what;
    }
}

// The found-kitten animation reads no keys: a Start pressed and let go meanwhile is dropped, and
// one held from the step that found kitten is no new press for the ending's wait. Either is
// told once the wait reads the keys; a Start still held when the wait begins is taken.
TEST(PlayEvents, AStartTheEndingDropsIsToldWhenTheWaitBegins) {
    struct Case {
        const char* what;
        const char* lastStepWith; // added to the step into kitten
        const char* after;        // keys after it
        bool lost;
    } cases[] = {
        {"Start after the picture", "", "wait 200 start wait 40", false},
        {"Start during the animation", "", "wait 20 start wait 200 start wait 40", true},
        {"Start with the step into kitten", "+start", "wait 200 start wait 40", true},
        {"Start held into the wait", "", "wait 30 hold start 100 wait 40", false},
    };
    for (const Case& c : cases) {
        host::ClockTime clock;
        FirstField field;
        std::vector<const test::Step*> walk;
        for (int n = 0; walk.empty(); ++n) {
            clock = clockNumber(n * 11 + 5);
            field = firstField(clock);
            walk = test::walkInto(field.kitten, test::anySteps);
        }
        std::string keys = startKeys;
        if (walk.size() > 1)
            keys += test::walkKeys({walk.begin(), walk.end() - 1}) + " ";
        keys += std::string(walk.back()->keys) + c.lastStepWith + " " + c.after;
        std::vector<Seen> seen = play(clock, keys, 400 + 8 * walk.size());
        std::vector<PlayEventKind> expected = {PlayEventKind::newField};
        expected.insert(expected.end(), walk.size() - 1, PlayEventKind::stepped);
        expected.push_back(PlayEventKind::kittenFound);
        if (c.lost)
            expected.push_back(PlayEventKind::startLost);
        expected.push_back(PlayEventKind::newField);
        ASSERT_EQ(kinds(seen), expected) << c.what << ": " << keys;
        const Seen& found = seen[walk.size()];
        EXPECT_EQ(found.event.atX, field.kitten.x) << c.what;
        EXPECT_EQ(found.event.atY, field.kitten.y) << c.what;
        // The next field's robot, where the game put it.
        EXPECT_EQ(seen.back().event.robotX, robot.x) << c.what;
        EXPECT_EQ(seen.back().event.robotY, robot.y) << c.what;
        if (c.lost) {
            EXPECT_GT(seen[walk.size() + 1].frame, found.frame + 80) << c.what;
        }
    }
}

} // namespace
