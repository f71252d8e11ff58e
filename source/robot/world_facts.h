// The world model's fixed facts, named once: the game builds its fields with them and the
// runner's --check reads the world through them.
#pragma once

// The field, in character cells.
#define FIELD_WIDTH 32
#define FIELD_HEIGHT 23
// Items on a field, and the slots their arrays have (one per description).
#define NUM_BOGUS 20
#define MESSAGE_SLOTS 252

// Codes of the occupancy grid.
#define CELL_EMPTY (-1)
#define CELL_ROBOT 0
#define CELL_KITTEN 1
#define CELL_ITEM(k) ((k) + 2)

// How things look: the robot always alike; the kitten's and the items' glyphs drawn from
// FIRST_GLYPH on (KITTEN_GLYPHS or ITEM_GLYPHS values, never the robot's) and their colours
// from FIRST_COLOR on (OBJECT_COLORS values).
#define ROBOT_GLYPH '#'
#define ROBOT_COLOR 15
#define FIRST_GLYPH 33
#define KITTEN_GLYPHS 63
#define ITEM_GLYPHS 64
#define FIRST_COLOR 1
#define OBJECT_COLORS 15

// The message panel's buffer: rows of text, then one that stays zero and ends it.
#define MESSAGE_ROWS 5
#define MESSAGE_COLUMNS 64
#define MESSAGE_END_ROW 4
