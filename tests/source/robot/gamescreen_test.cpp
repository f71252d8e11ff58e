/*
 * Checks what the game screen's drawing functions leave in the back buffer: the title bar, its
 * gradient and the objects on the field. The tests place the global robot, kitten and items by
 * hand, draw, and compare pixels at 8 per cell. Objects a test does not want are moved to a column
 * beyond the field, where they leave no ink.
 */
#include <gtest/gtest.h>

#include "colortable/colortable.h"
#include "ds_services.h"
#include "model_fixture.h"
#include "pg/pg.h"
#include "robot/robot.h"

namespace {

class GameScreen : public test::ModelTest {
  protected:
    void SetUp() override {
        ModelTest::SetUp();
        pgInit();
        // A fixed seed makes objectsInit place the same objects on each run.
        srand(795192);
        objectsInit();
    }
    static u16 at(int x, int y) { return backBuffer[y * 256 + x]; }
    static void onlyRobotAt(int x, int y) {
        robot.x = x;
        robot.y = y;
        // The field has columns 0-31, so column 40 hides an object whatever its row.
        kitten.x = 40;
        for (int k = 0; k < NUM_BOGUS; ++k)
            bogus[k].x = 40;
    }
};

TEST_F(GameScreen, TitleBarDarkensEverySecondRowAndLeavesTheFieldAlone) {
    onlyRobotAt(10, 10);
    draw_gamescreen();
    // Each pair of rows drops by 0x1000, which lowers blue by 4: 31, 27, 23, 19. Bit 15 stays set.
    const u16 rows[8] = {0xFC00, 0xFC00, 0xEC00, 0xEC00, 0xDC00, 0xDC00, 0xCC00, 0xCC00};
    for (int y = 0; y < 8; ++y)
        for (int x = 24 * 8; x < 256; ++x)
            ASSERT_EQ(at(x, y), rows[y]) << x << "," << y;
    for (int x = 0; x < 256; ++x)
        EXPECT_EQ(at(x, 8), 0) << x;
    // Title letters in white, the bar between them.
    int white = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 24 * 8; ++x)
            white += at(x, y) == 0xFFFF;
    EXPECT_GT(white, 100);
}

TEST_F(GameScreen, GradientBoxHeights) {
    struct Case {
        int height;
        std::vector<u16> rows;
    };
    // Zero and negative heights draw nothing. The step depends on the height: with three rows,
    // blue falls from 31 to 21 on the third.
    const Case cases[] = {{0, {}}, {-2, {}}, {1, {0xFC00}}, {3, {0xFC00, 0xFC00, 0xD400}}};
    for (const Case& c : cases) {
        pgFillvram(0);
        gradientBox(4, 20, 9, 20 + c.height);
        for (int y = 18; y < 26; ++y) {
            // The right and bottom edges are exclusive, so x = 9 stays 0. The loops run past the
            // box on each side to catch spills.
            bool inside = y >= 20 && y < 20 + int(c.rows.size());
            for (int x = 2; x < 12; ++x) {
                u16 expected = inside && x >= 4 && x < 9 ? c.rows[y - 20] : 0;
                EXPECT_EQ(at(x, y), expected) << "height " << c.height << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(GameScreen, ObjectsAtTheCornersAndOffTheField) {
    struct Case {
        int x, y;
        int left, top; // the cell's pixels; -1: nothing drawn
    };
    // The title bar takes the top 8 pixels, so field row y starts at 8 * (y + 1): row 22 is at 184
    // and ends with the screen.
    const Case cases[] = {{0, 0, 0, 8}, {31, 22, 248, 184}, {32, 5, -1, -1}, {57, 13, -1, -1}};
    for (const Case& c : cases) {
        onlyRobotAt(c.x, c.y);
        pgFillvram(0);
        draw_robot();
        int ink = 0;
        for (int i = 0; i < 65536; ++i) {
            if (backBuffer[i] == 0)
                continue;
            ++ink;
            EXPECT_EQ(backBuffer[i], 0xFFFF);
            EXPECT_GE(i % 256, c.left);
            EXPECT_LT(i % 256, c.left + 8);
            EXPECT_GE(i / 256, c.top);
            EXPECT_LT(i / 256, c.top + 8);
        }
        // The loop above has nothing to check when no pixel is drawn, so a missing robot would go
        // unnoticed without this.
        EXPECT_EQ(ink > 0, c.left >= 0) << c.x << "," << c.y;
    }
}

TEST_F(GameScreen, ItemsAreDrawnInTheirTableColour) {
    EXPECT_EQ(colorTable[1], 0xD000);
    onlyRobotAt(40, 0);
    bogus[0] = {3, 4, 1, 'A', 0};
    pgFillvram(0);
    draw_bogusobjects();
    // The top row of 'A' has ink from pixel 2, and field row 4 starts at pixel row 40.
    EXPECT_EQ(at(3 * 8 + 2, 5 * 8), 0xD000);
}

} // namespace
