// The world model: the objects on the field, the occupancy grid, and a game's set-up.
#include "ds_services.h"
#include "messages/messages.h"
#include "pg/pg.h"
#include "robot.h"

// These globals are the whole state of a field, and objectsInit() rebuilds all but kittenFound.
object robot;
object kitten;
object empty;
// Item k keeps its cell and look in bogus[k] and its message index in bogus_messages[k].
// used_messages is indexed by message, not by item.
object bogus[MESSAGE_SLOTS];
int bogus_messages[MESSAGE_SLOTS];
int used_messages[MESSAGE_SLOTS];
int screen[FIELD_WIDTH][FIELD_HEIGHT];
int kittenFound;

void gameInit() {
    volatile TransferRegion* transfer = TRANSFER_REGION;
    unsigned int hours = transfer->time.rtc.hours;
    unsigned int minutes = transfer->time.rtc.minutes;
    unsigned int seconds = transfer->time.rtc.seconds;
    // Hours 1, minutes 2 and seconds 3 give 65536 + 512 + 3 = 66051. An equal clock reading gives
    // an equal seed, and so the same draws.
    srand(hours * 65536 + minutes * 256 + seconds);
    pgInit();
}

// Draws a column, then a row, until the cell is free.
static void placeOnFreeCell(object* thing) {
    // This ends only while a free cell exists: at most 21 of the 736 cells are taken when it is
    // called.
    do {
        thing->x = rand() % FIELD_WIDTH;
        thing->y = rand() % FIELD_HEIGHT;
    } while (screen[thing->x][thing->y] != CELL_EMPTY);
}

// A glyph from FIRST_GLYPH to FIRST_GLYPH + count - 1, never the robot's.
static unsigned char drawGlyph(int count) {
    int c;
    do
        c = rand() % count + FIRST_GLYPH;
    while (c == ROBOT_GLYPH);
    return (unsigned char)c;
}

void objectsInit() {
    empty.x = -1;
    empty.y = -1;
    empty.color = 0;
    empty.character = ' ';

    for (int x = 0; x < FIELD_WIDTH; x++)
        for (int y = 0; y < FIELD_HEIGHT; y++)
            screen[x][y] = CELL_EMPTY;

    for (int i = 0; i < MESSAGE_SLOTS; i++) {
        used_messages[i] = 0;
        bogus_messages[i] = 0;
        bogus[i] = empty;
    }

    // The grid was cleared above, so the first object needs no search for a free cell.
    robot.x = rand() % FIELD_WIDTH;
    robot.y = rand() % FIELD_HEIGHT;
    robot.character = ROBOT_GLYPH;
    robot.color = ROBOT_COLOR;
    screen[robot.x][robot.y] = CELL_ROBOT;

    placeOnFreeCell(&kitten);
    kitten.character = drawGlyph(KITTEN_GLYPHS);
    kitten.color = rand() % OBJECT_COLORS + FIRST_COLOR;
    screen[kitten.x][kitten.y] = CELL_KITTEN;

    for (int k = 0; k < NUM_BOGUS; k++) {
        placeOnFreeCell(&bogus[k]);
        // Marked before the next draw, so no two items share a cell. Items 0 to 19 get codes 2 to
        // 21, clear of the robot's 0 and the kitten's 1.
        screen[bogus[k].x][bogus[k].y] = CELL_ITEM(k);
        bogus[k].character = drawGlyph(ITEM_GLYPHS);
        bogus[k].color = rand() % OBJECT_COLORS + FIRST_COLOR;

        // Draws until the message is unused, so no two items share one. It ends because NUM_BOGUS
        // (20) is below MESSAGE_SLOTS (252).
        int m;
        do
            m = rand() % MESSAGE_SLOTS;
        while (used_messages[m] == 1);
        bogus_messages[k] = m;
        used_messages[m] = 1;
    }

    for (int row = 0; row < 2; row++)
        for (int column = 0; column < 32; column++)
            screenMessage[row][column] = ' ';
}
