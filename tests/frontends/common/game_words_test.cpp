// The game in words: screen rows made into lines, the ending's words picked from the figures,
// and "where am I" from a field.
#include <gtest/gtest.h>

#include "common/game_words.h"

namespace {

std::string row(const std::string& text) {
    return text + std::string(32 - text.size(), ' ');
}

TEST(GameWords, ScreenRowsBecomeOneLineTheWayTheConsoleWrapsThem) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        const char* line;
    } cases[] = {
        {"blank", {row(""), row("")}, ""},
        {"a full row runs on into the next, mid-word too",
         {row("In this game, you are robot (#)."), row(" Your job is to findkitten.")},
         "In this game, you are robot (#). Your job is to findkitten."},
        {"a full row ending a word runs on too, as the screen shows it",
         {row("abcdefghijklmnopqrstuvwxyz012345"), row("6789")},
         "abcdefghijklmnopqrstuvwxyz0123456789"},
        {"a shorter row ends its word",
         {row("A lighthouse the size of a salt"), row("shaker.")},
         "A lighthouse the size of a salt shaker."},
        {"blank rows and runs of blanks are one space",
         {row(""), row("  Just   some"), row(""), row("stuff.  ")},
         "Just some stuff."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frontend::joinScreenRows(c.rows), c.line) << c.what;
}

TEST(GameWords, TheEndingsWordsWithoutItsFigures) {
    std::vector<std::string> upper = {
        row(""),
        row("    You found kitten!"),
        row("            .::. . :."),
        row("            ::::::: :"),
        row("            `::::: :'"),
        row("              `:: '"),
        row("    Way to go, robot!"),
        row("   Press Start to continue"),
        row("            #  I"),
    };
    EXPECT_EQ(frontend::wordsOfRows(upper),
              "You found kitten! Way to go, robot! Press Start to continue");
}

TEST(GameWords, WhereAmIGivesEachOffsetUntouchedThingsFirst) {
    // The robot at column 11, row 6 (counted from 1).
    std::vector<frontend::FieldThing> things = {
        {10, 0, 'k'}, // 5 up
        {13, 5, 'a'}, // 3 right
        {9, 7, 'b'},  // 2 down-left
        {10, 4, 'c'}, // 1 up
        {15, 8, 'd'}, // 5 down-right
        {0, 0, 'e'},  // 10 up-left
        {12, 3, 'f'}, // 2 up-right: the same distance as b, on an earlier row
    };
    EXPECT_EQ(frontend::describeSurroundings(10, 5, things),
              "Robot at column 11, row 6. Untouched: 'c': 1 up; 'f': 2 right, 2 up; "
              "'b': 1 left, 2 down; 'a': 3 right; 'k': 5 up.");
    // What was bumped into comes after all that was not, in a list of its own.
    things[3].touched = things[6].touched = true;
    EXPECT_EQ(frontend::describeSurroundings(10, 5, things, {.count = 7}),
              "Robot at column 11, row 6. Untouched: 'b': 1 left, 2 down; 'a': 3 right; "
              "'k': 5 up; 'd': 5 right, 3 down; 'e': 10 left, 5 up. Touched: 'c': 1 up; "
              "'f': 2 right, 2 up.");
    // Only what was not bumped into, when so set, however many may be listed.
    EXPECT_EQ(frontend::describeSurroundings(10, 5, things, {.count = 7, .untouchedOnly = true}),
              "Robot at column 11, row 6. Untouched: 'b': 1 left, 2 down; 'a': 3 right; "
              "'k': 5 up; 'd': 5 right, 3 down; 'e': 10 left, 5 up.");
    EXPECT_EQ(frontend::describeSurroundings(10, 5, things, {.count = 2, .untouchedOnly = true}),
              "Robot at column 11, row 6. Untouched: 'b': 1 left, 2 down; 'a': 3 right.");
    for (frontend::FieldThing& thing : things)
        thing.touched = true;
    EXPECT_EQ(frontend::describeSurroundings(10, 5, things, {.count = 1}),
              "Robot at column 11, row 6. Touched: 'c': 1 up.");
    EXPECT_EQ(frontend::describeSurroundings(0, 0, {{0, 22, 'x'}}, {.count = 5}),
              "Robot at column 1, row 1. Untouched: 'x': 22 down.");
    EXPECT_EQ(frontend::describeSurroundings(0, 0, {}), "Robot at column 1, row 1.");
}

TEST(GameWords, WhereAmINamesMarksOnceAndTellsEqualGlyphsApart) {
    // A mark is named the first time only; equal glyphs are numbered in reading order, the
    // same numbers wherever the robot stands.
    std::vector<frontend::FieldThing> things = {{6, 6, '.'}, {5, 7, '7'}, {0, 5, '\\'},
                                                {9, 1, '.'}, {2, 2, '('}, {3, 9, '['}};
    EXPECT_EQ(frontend::describeSurroundings(5, 5, things, {.count = 6}),
              "Robot at column 6, row 6. Untouched: '.' (dot, 2 of 2): 1 right, 1 down; "
              "'7': 2 down; '(' (left parenthesis): 3 left, 3 up; '.' (1 of 2): 4 right, 4 up; "
              "'[' (left square bracket): 2 left, 4 down; '\\' (backslash): 5 left.");
    EXPECT_EQ(frontend::describeSurroundings(9, 2, things, {.count = 2}),
              "Robot at column 10, row 3. Untouched: '.' (dot, 1 of 2): 1 up; "
              "'.' (2 of 2): 3 left, 4 down.");
}

} // namespace
