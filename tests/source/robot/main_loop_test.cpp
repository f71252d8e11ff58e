/*
 * Drives the game's input handling with simulated key presses and checks where the robot ends up.
 * A test lays out a field in the global state, samples the keys, runs process_input and reads the
 * robot, the message panel or kittenFound. Positions are kept twice, in the objects and in the
 * screen grid, so the helpers set both. The last test covers the wait for Start, feeding it keys
 * through a key source.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ds_services.h"
#include "messages/messages.h"
#include "model_fixture.h"
#include "robot/robot.h"

namespace {

class Moves : public test::ModelTest {
  protected:
    // An empty field with the robot at (x, y) and item 0 and the kitten where asked.
    void field(int x, int y) {
        // Wipes the whole grid, so field() must come before putItem and putKitten.
        for (auto& column : screen)
            for (auto& cell : column)
                cell = CELL_EMPTY;
        robot = {x, y, 15, '#', 0};
        screen[x][y] = CELL_ROBOT;
        kittenFound = 0;
    }
    void putItem(int k, int x, int y, int message) {
        bogus[k] = {x, y, 3, '%', 0};
        // The item number and the message number are separate: item 7 can show entry 2.
        bogus_messages[k] = message;
        screen[x][y] = CELL_ITEM(k);
    }
    void putKitten(int x, int y) {
        kitten = {x, y, 4, 'K', 0};
        screen[x][y] = CELL_KITTEN;
    }
    // One pass of key sampling: the keys newly down since the previous sample.
    void step(std::uint16_t keys) {
        // A key counts as newly down only if the sample before it had it up. Sampling with no keys
        // first makes each call a fresh press, even of the same key.
        press(0);
        scanKeys();
        press(keys);
        scanKeys();
        process_input();
    }
    std::string panel() { return std::string((const char*)&screenMessage[0][0], 256); }
};

struct MoveCase {
    const char* name;
    int x, y;
    std::uint16_t keys;
    int expectedX, expectedY;
};

TEST_F(Moves, DirectionKeysStepCombineCancelAndStopAtEdges) {
    // Opposite keys cancel on their own axis, so up, down and right together still step right. A
    // diagonal that would leave the field is dropped as a whole: up and right on row 0 does not
    // slide right.
    const MoveCase cases[] = {
        {"up", 10, 10, KEY_UP, 10, 9},
        {"down", 10, 10, KEY_DOWN, 10, 11},
        {"left", 10, 10, KEY_LEFT, 9, 10},
        {"right", 10, 10, KEY_RIGHT, 11, 10},
        {"up and right is a diagonal", 10, 10, KEY_UP | KEY_RIGHT, 11, 9},
        {"down and left is a diagonal", 10, 10, KEY_DOWN | KEY_LEFT, 9, 11},
        {"up and down cancel", 10, 10, KEY_UP | KEY_DOWN, 10, 10},
        {"left and right cancel", 10, 10, KEY_LEFT | KEY_RIGHT, 10, 10},
        {"up, down and right step right", 10, 10, KEY_UP | KEY_DOWN | KEY_RIGHT, 11, 10},
        {"up on row 0", 5, 0, KEY_UP, 5, 0},
        {"up and right on row 0 does nothing at all", 5, 0, KEY_UP | KEY_RIGHT, 5, 0},
        {"down on the last row", 5, 22, KEY_DOWN, 5, 22},
        {"left in column 0", 0, 7, KEY_LEFT, 0, 7},
        {"down and left in column 0", 0, 7, KEY_DOWN | KEY_LEFT, 0, 7},
        {"right in column 31", 31, 7, KEY_RIGHT, 31, 7},
        {"start has no effect", 10, 10, KEY_START, 10, 10},
        {"the other buttons have no effect", 10, 10, KEY_A | KEY_B | KEY_SELECT | KEY_L | KEY_R, 10,
         10},
        {"corner step into the field", 0, 0, KEY_DOWN | KEY_RIGHT, 1, 1},
    };
    for (const MoveCase& c : cases) {
        field(c.x, c.y);
        step(c.keys);
        EXPECT_EQ(robot.x, c.expectedX) << c.name;
        EXPECT_EQ(robot.y, c.expectedY) << c.name;
        EXPECT_EQ(kittenFound, 0) << c.name;
    }
}

TEST_F(Moves, HeldKeyStepsOnceUntilPressedAgain) {
    field(10, 10);
    step(KEY_RIGHT);
    // Sampled without releasing the key, so it is down but not newly down.
    scanKeys(); // still held
    process_input();
    scanKeys();
    process_input();
    EXPECT_EQ(robot.x, 11);
    step(KEY_RIGHT);
    EXPECT_EQ(robot.x, 12);
}

TEST_F(Moves, BumpingIntoAnItemShowsItsDescriptionAndTheRobotStays) {
    field(10, 10);
    putItem(7, 11, 10, 2);
    step(KEY_RIGHT);
    EXPECT_EQ(robot.x, 10);
    std::string shown = panel();
    // Only the start of the panel is compared, since it holds 256 characters and the message is
    // shorter.
    EXPECT_EQ(shown.substr(0, std::strlen(messages[2])), messages[2]);
    // The same bump again shows the same text again.
    showMessage("something else");
    // The panel was overwritten just before, so matching the earlier text shows that this bump
    // wrote it again.
    step(KEY_RIGHT);
    EXPECT_EQ(panel(), shown);
}

TEST_F(Moves, BumpingIntoTheKittenDiagonallySetsTheFoundFlag) {
    field(10, 10);
    putKitten(11, 9);
    step(KEY_UP | KEY_RIGHT);
    // Reaching the kitten sets the flag without moving the robot onto its cell.
    EXPECT_EQ(kittenFound, 1);
    EXPECT_EQ(robot.x, 10);
    EXPECT_EQ(robot.y, 10);
}

TEST_F(Moves, WaitForXNeedsANewPressOfStart) {
    // Start already down at the previous sample: it must be released and pressed again.
    press(KEY_START);
    scanKeys();
    int polls = 0;
    host::setKeySource([&polls](std::uint64_t) -> std::uint16_t {
        ++polls;
        // Polls 1-49 still hold Start, 50-99 release it and poll 100 presses it again. Accepting
        // the held key would end the wait at poll 1, so a count of 100 shows that both the release
        // and the new press were needed.
        return polls < 50 ? KEY_START : polls < 100 ? 0 : KEY_START;
    });
    waitForX();
    EXPECT_EQ(polls, 100);
}

} // namespace
