// The rules the runner's --check holds the world model to after every pass of play (not on the
// ending, which moves robot and kitten, nor on the title): 22 occupied cells, codes 0-21 once
// each and each where its object stands, the robot '#' in colour 15 and no other object with its
// glyph, kitten glyphs 33-95 and item glyphs 33-96 in colours 1-15, twenty different descriptions
// marked in used_messages and nothing else, the spare slots empty, and row 4 of the message panel
// zero. Each rule is broken on a good field to see it named; the runner ends on the first with
// "broken rule at frame N: ..." on stderr and exit status 3, writing no PNG.
#include "headless/invariants.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "messages/messages.h"
#include "robot/robot.h"

namespace {

struct Cell {
    int x, y;
};

// A field as objectsInit scatters it, with a description in the panel as a bump leaves it.
void scatter(unsigned seed) {
    std::memset(screenMessage, 0, sizeof screenMessage);
    srand(seed);
    objectsInit();
    showMessage(messages[bogus_messages[0]]);
}

Cell freeCell() {
    for (int x = 0; x < FIELD_WIDTH; ++x)
        for (int y = 0; y < FIELD_HEIGHT; ++y)
            if (screen[x][y] == CELL_EMPTY)
                return {x, y};
    return {-1, -1};
}

int unusedDescription() {
    for (int m = 0; m < MESSAGE_SLOTS; ++m)
        if (!used_messages[m])
            return m;
    return -1;
}

std::string at(const object& thing) {
    return std::to_string(thing.x) + "," + std::to_string(thing.y);
}

TEST(WorldInvariants, HoldOnFieldsAsObjectsInitScattersThem) {
    for (unsigned seed : {0u, 1u, 0x0C2238u, 0x173B3Bu, 0xFFFFFFFFu}) {
        scatter(seed);
        EXPECT_EQ(headless::worldViolation(), std::nullopt) << "seed " << seed;
    }
}

TEST(WorldInvariants, HoldAtTheEdgesOfEveryRange) {
    scatter(7);
    kitten.character = 95;
    kitten.color = 15;
    bogus[0].character = 96;
    bogus[0].color = 1;
    bogus[1].character = 33;
    screenMessage[3][63] = 'x'; // the last byte of the panel's 256
    EXPECT_EQ(headless::worldViolation(), std::nullopt);
}

struct Corruption {
    const char* name;
    // Breaks one rule of a good field and says what the check must report.
    std::function<std::string()> apply;
};

const Corruption corruptions[] = {
    {"two objects on a cell",
     [] {
         screen[bogus[3].x][bogus[3].y] = CELL_EMPTY;
         bogus[3].x = bogus[4].x;
         bogus[3].y = bogus[4].y;
         screen[bogus[3].x][bogus[3].y] = CELL_ITEM(3);
         return "grid has 21 occupied cells, expected 22";
     }},
    {"an extra occupied cell",
     [] {
         Cell spare = freeCell();
         screen[spare.x][spare.y] = CELL_ITEM(5);
         return "grid has 23 occupied cells, expected 22";
     }},
    {"a missing code",
     [] {
         screen[kitten.x][kitten.y] = CELL_ITEM(0);
         return "grid holds code 1 (the kitten) on 0 cells, expected 1";
     }},
    {"a code outside the codes",
     [] {
         Cell spare = freeCell();
         screen[spare.x][spare.y] = 22;
         return "grid cell " + std::to_string(spare.x) + "," + std::to_string(spare.y) +
                " holds code 22, not -1 or 0-21";
     }},
    {"the robot moved without the grid",
     [] {
         Cell spare = freeCell();
         robot.x = spare.x;
         robot.y = spare.y;
         return "the robot is at " + at(robot) + " but that cell holds -1, not its code 0";
     }},
    {"an item off the field",
     [] {
         bogus[7].x = FIELD_WIDTH;
         return "item 7 is at " + at(bogus[7]) + ", off the field";
     }},
    {"the robot's glyph changed",
     [] {
         robot.character = '@';
         return "the robot has glyph 64 and colour 15, expected 35 and 15";
     }},
    {"the robot's colour changed",
     [] {
         robot.color = 14;
         return "the robot has glyph 35 and colour 14, expected 35 and 15";
     }},
    {"an item with the robot's glyph",
     [] {
         bogus[5].character = '#';
         return "item 5 has the robot's glyph 35";
     }},
    {"the kitten with an item-only glyph",
     [] {
         kitten.character = 96;
         return "the kitten has glyph 96, outside 33-95";
     }},
    {"an item glyph below the range",
     [] {
         bogus[11].character = ' ';
         return "item 11 has glyph 32, outside 33-96";
     }},
    {"the kitten in the backdrop colour",
     [] {
         kitten.color = 0;
         return "the kitten has colour 0, outside 1-15";
     }},
    {"an item colour past the table",
     [] {
         bogus[19].color = 16;
         return "item 19 has colour 16, outside 1-15";
     }},
    {"a duplicate description",
     [] {
         bogus_messages[9] = bogus_messages[4];
         return "items 4 and 9 share description " + std::to_string(bogus_messages[4]);
     }},
    {"a description past the catalogue",
     [] {
         bogus_messages[2] = MESSAGE_SLOTS;
         return "item 2 has description 252, outside 0-251";
     }},
    {"a negative description",
     [] {
         bogus_messages[0] = -1;
         return "item 0 has description -1, outside 0-251";
     }},
    {"a description marked used that no item has",
     [] {
         int stray = unusedDescription();
         used_messages[stray] = 1;
         return "used_messages[" + std::to_string(stray) + "] is 1, expected 0";
     }},
    {"an item's description not marked used",
     [] {
         used_messages[bogus_messages[6]] = 0;
         return "used_messages[" + std::to_string(bogus_messages[6]) + "] is 0, expected 1";
     }},
    {"a spare slot holding an object",
     [] {
         bogus[NUM_BOGUS].x = 3;
         return "bogus[20] is not the empty object";
     }},
    {"the last spare slot with a glyph",
     [] {
         bogus[MESSAGE_SLOTS - 1].character = 'x';
         return "bogus[251] is not the empty object";
     }},
    {"a spare slot with a description",
     [] {
         bogus_messages[100] = 5;
         return "bogus_messages[100] is 5, expected 0";
     }},
    {"the empty object changed",
     [] {
         empty.x = 0;
         return "the empty object is not at -1,-1 with colour 0 and glyph 32";
     }},
    {"a character in row 4 of the panel",
     [] {
         screenMessage[4][10] = 'x';
         return "screenMessage row 4 column 10 is 120, expected 0";
     }},
};

TEST(WorldInvariants, EachCorruptionIsReportedByName) {
    for (const Corruption& corruption : corruptions) {
        scatter(0x0C2238u);
        std::string expected = corruption.apply();
        EXPECT_EQ(headless::worldViolation(), expected) << corruption.name;
    }
}

} // namespace
