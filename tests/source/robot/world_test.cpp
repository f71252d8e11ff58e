/*
 * Checks how objectsInit scatters the robot, the kitten and 20 items over screen, drawing from a
 * rand sequence that is itself pinned down. Each field test seeds with srand, calls objectsInit
 * and reads the globals it fills. The known coordinates depend on the number and order of the
 * draws, so adding or moving one rand call changes them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "ds_services_state.h"
#include "robot/robot.h"

namespace {

// Every invariant of a freshly scattered field.
void expectFieldInvariants() {
    int cellsTaken = 0;
    std::set<int> codes;
    for (int x = 0; x < FIELD_WIDTH; ++x)
        for (int y = 0; y < FIELD_HEIGHT; ++y)
            if (screen[x][y] != CELL_EMPTY) {
                ++cellsTaken;
                codes.insert(screen[x][y]);
            }
    // Robot, kitten and 20 items make 22. Two objects on one cell would leave fewer, and 22
    // different codes show that none was marked twice.
    EXPECT_EQ(cellsTaken, 22);
    EXPECT_EQ(codes.size(), 22u);
    EXPECT_EQ(screen[robot.x][robot.y], CELL_ROBOT);
    EXPECT_EQ(screen[kitten.x][kitten.y], CELL_KITTEN);
    EXPECT_EQ(robot.character, '#');
    EXPECT_EQ(robot.color, 15);
    EXPECT_GE(kitten.character, 33);
    EXPECT_LE(kitten.character, 95);
    EXPECT_NE(kitten.character, '#');
    EXPECT_GE(kitten.color, 1);
    EXPECT_LE(kitten.color, 15);
    std::set<int> descriptions;
    for (int k = 0; k < NUM_BOGUS; ++k) {
        EXPECT_EQ(screen[bogus[k].x][bogus[k].y], CELL_ITEM(k));
        EXPECT_GE(bogus[k].character, 33);
        // The glyph draw rand() % 64 + 33 gives 33 to 96. The kitten's upper bound is one lower.
        EXPECT_LE(bogus[k].character, 96);
        EXPECT_NE(bogus[k].character, '#');
        EXPECT_GE(bogus[k].color, 1);
        EXPECT_LE(bogus[k].color, 15);
        descriptions.insert(bogus_messages[k]);
        EXPECT_EQ(used_messages[bogus_messages[k]], 1);
    }
    EXPECT_EQ(descriptions.size(), 20u);
    int marks = 0;
    for (int m = 0; m < MESSAGE_SLOTS; ++m)
        marks += used_messages[m];
    // The 20 chosen descriptions are marked 1 each. Marks kept from an earlier game would raise
    // the sum, so this also shows that each set-up starts afresh.
    EXPECT_EQ(marks, 20);
    for (int k = NUM_BOGUS; k < MESSAGE_SLOTS; ++k) {
        EXPECT_EQ(bogus_messages[k], 0);
        EXPECT_EQ(bogus[k].x, -1);
        EXPECT_EQ(bogus[k].y, -1);
        EXPECT_EQ(bogus[k].character, ' ');
    }
}

TEST(World, GeneratorMatchesItsDefinition) {
    srand(1);
    // The known field rests on this sequence, so a changed generator fails here separately from a
    // changed objectsInit.
    EXPECT_EQ(rand(), 0x5851F42D);
    EXPECT_EQ(rand(), 0x40B18CCF);
    EXPECT_EQ(rand(), 0x4BB5F646);
    EXPECT_EQ(rand(), 0x47033129);
}

TEST(World, ClockTwelveThirtyFourFiftySixGivesTheKnownField) {
    // This comes to 786432 + 8704 + 56 = 795192, the seed the next test writes out.
    srand(12 * 65536 + 34 * 256 + 56);
    unsigned long long before = ds::randCallCount();
    objectsInit();
    EXPECT_EQ(robot.x, 22);
    EXPECT_EQ(robot.y, 19);
    EXPECT_EQ(kitten.x, 27);
    EXPECT_EQ(kitten.y, 13);
    EXPECT_EQ(kitten.character, 73);
    EXPECT_EQ(kitten.color, 12);
    // Without repeats there are 6 draws for robot and kitten and 20 * 5 for the items, 106 in all;
    // the other two are repeats.
    EXPECT_EQ(ds::randCallCount() - before, 108u);

    expectFieldInvariants();

    // Item 2's first glyph draw is the robot's '#' and is drawn again: replay the draws.
    srand(12 * 65536 + 34 * 256 + 56);
    for (int i = 0; i < 6; ++i)
        rand(); // robot and kitten, no repeats for this seed
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 5; ++i)
            rand();
    rand(); // item 2's column
    rand(); // and row
    EXPECT_EQ(rand() % 64 + 33, '#');
}

TEST(World, LaterGamesContinueTheSequenceAndKeepTheInvariants) {
    srand(795192);
    objectsInit();
    int firstRobotX = robot.x, firstRobotY = robot.y;
    // No new seed between games: each one goes on from the last one's draws and overwrites its
    // state.
    for (int game = 0; game < 200; ++game) {
        objectsInit();
        expectFieldInvariants();
    }
    // Re-seeding repeats the first field exactly.
    srand(795192);
    objectsInit();
    EXPECT_EQ(robot.x, firstRobotX);
    EXPECT_EQ(robot.y, firstRobotY);
}

TEST(World, ObjectsReachEveryCellOverManyGames) {
    // A fixed seed makes the coverage the same on every run.
    srand(4242);
    bool robotSeen[FIELD_WIDTH][FIELD_HEIGHT] = {};
    bool itemSeen[FIELD_WIDTH][FIELD_HEIGHT] = {};
    for (int game = 0; game < 20000; ++game) {
        objectsInit();
        robotSeen[robot.x][robot.y] = true;
        for (int k = 0; k < NUM_BOGUS; ++k)
            itemSeen[bogus[k].x][bogus[k].y] = true;
    }
    for (int x = 0; x < FIELD_WIDTH; ++x)
        for (int y = 0; y < FIELD_HEIGHT; ++y) {
            EXPECT_TRUE(robotSeen[x][y]) << x << "," << y;
            EXPECT_TRUE(itemSeen[x][y]) << x << "," << y;
        }
}

TEST(World, SetUpBlanksOnlyTheFirstTwoPanelRowsStart) {
    for (auto& row : screenMessage)
        for (auto& c : row)
            c = 'x';
    srand(7);
    objectsInit();
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 64; ++column) {
            // Only the first 32 characters of rows 0 and 1 are blanked; the 'x' filled in above
            // must survive everywhere else.
            char expected = row < 2 && column < 32 ? ' ' : 'x';
            EXPECT_EQ(screenMessage[row][column], expected) << row << "," << column;
        }
    // The panel is shared, and the panel tests expect row 4 to be zero when they run in the same
    // process.
    for (auto& row : screenMessage)
        for (auto& c : row)
            c = 0;
}

} // namespace
