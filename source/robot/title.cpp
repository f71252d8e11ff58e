// The title screen with the credits and the three large figures, and the instructions on the
// console; it stays until Start is pressed.
#include "colortable/colortable.h"
#include "ds_services.h"
#include "pg/pg.h"
#include "robot.h"

// Draws the title picture into the back buffer and writes the instructions to the console, then
// flips and waits for Start. The figures are layered text on the 32-column grid of pgPrint, which
// paints only the set pixels of a glyph, so a later string can add a second colour inside an
// earlier one.
#define BLUE colorTable[1]
#define GREEN colorTable[2]
#define CYAN colorTable[3]
#define RED colorTable[4]
#define BROWN colorTable[6]
#define LIGHT_GREY colorTable[7]
#define LIGHT_GREEN colorTable[10]
#define LIGHT_RED colorTable[12]
#define WHITE colorTable[15]

static const char* const credits[6] = {
    "First version (c) 2024",         "  the zovrantequimbles authors",
    "Handheld port (c) 2025",         "  the zovrantequimbles authors",
    "DS port 2026: the same authors", "zovrantequimbles.example.org",
};

void drawBigRobot(int x, int y) {
    pgPrint(x, y, BLUE, "[ ]");
    pgPrint(x, y + 1, BLUE, "( )");
    pgPrint(x, y + 2, BLUE, "| |");
    pgPrint(x + 3, y + 1, CYAN, "=C");
    pgPrint(x, y + 3, LIGHT_GREY, "OOO");
    // These two land in the blanks at column 1 of the first two body rows.
    pgPrint(x + 1, y, GREEN, "-");
    pgPrint(x + 1, y + 1, RED, "+");
}

void drawBigHeart(int x, int y) {
    pgPrint(x, y, LIGHT_RED, ".::. . :.");
    pgPrint(x, y + 1, LIGHT_RED, "::::::: :");
    pgPrint(x, y + 2, LIGHT_RED, "`::::: :'");
    pgPrint(x + 2, y + 3, LIGHT_RED, "`:: '");
    // The darker colons fill the gaps left in each row, at columns 6, 7, 6 and 5.
    pgPrint(x + 6, y, RED, ":");
    pgPrint(x + 7, y + 1, RED, ":");
    pgPrint(x + 6, y + 2, RED, ":");
    pgPrint(x + 5, y + 3, RED, ":");
}

void drawBigKitten(int x, int y) {
    pgPrint(x + 1, y, BROWN, "|\\_/|");
    pgPrint(x + 1, y + 1, BROWN, "|   |__");
    pgPrint(x + 6, y + 2, BROWN, "__\\");
    // Ten characters wide, the widest row: drawn at x = 20 it ends in column 29. Past column 31 it
    // would wrap to the start of the next row.
    pgPrint(x, y + 3, BROWN, "c_c__(___)");
    pgPrint(x + 2, y + 1, LIGHT_GREEN, "o o");
    pgPrint(x + 1, y + 2, WHITE, "=- -=");
    pgPrint(x + 3, y + 2, LIGHT_RED, "*");
}

void instructions() {
    pgFillvram(0);
    pgPrint(5, 1, 0xFFFF, "zovrantequimbles");
    pgPrint(5, 2, 0xFFFF, "v72617319.4p (for DS)");
    for (int line = 0; line < 6; line++)
        pgPrint(0, 3 + line, 0xFFFF, credits[line]);

    drawBigRobot(3, 11);
    drawBigHeart(10, 11);
    drawBigKitten(20, 11);

    iprintf("In this game, you are robot (#). Your job is to find");
    iprintf("kitten.\n This task is complicated by the existence of ");
    iprintf("various things\nwhich are not kitten. Robot must touch ");
    iprintf("items to determine if\nthey are kitten or not. The game");
    iprintf("ends when zovrantequimbles.");
    iprintf("\nPress the start button to start.\n");
    iprintf("zovrantequimbles.example.org");

    // The flip has to come before the wait, or the finished picture would stay hidden until Start
    // is pressed.
    pgScreenFlipV();
    waitForX();
    // Later messages are printed from row 1 without clearing the rest, so the instructions are
    // removed here.
    iprintf("\033[2J");
}
