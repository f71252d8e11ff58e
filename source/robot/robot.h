// The game: its world model, main loop and screens. Plain functions over the globals below.
#pragma once

#include "world_facts.h"

struct tag_object {
    int x;     // column, 0-31
    int y;     // field row, 0-22
    int color; // index into colorTable
    unsigned char character;
    int moveProgress; // always 0
};
typedef struct tag_object object;

extern object robot;
extern object kitten;
extern object empty;
extern object bogus[MESSAGE_SLOTS];
extern int bogus_messages[MESSAGE_SLOTS];
extern int used_messages[MESSAGE_SLOTS];
extern int screen[FIELD_WIDTH][FIELD_HEIGHT];
extern int kittenFound;
extern unsigned char screenMessage[MESSAGE_ROWS][MESSAGE_COLUMNS];

// World model and set-up.
void gameInit();
void objectsInit();

// Main loop and input.
void process_game();
void process_input();
void waitForX();

// The field on screen.
void draw_gamescreen();
void draw_robot();
void draw_kitten();
void draw_bogusobjects();
void gradientBox(int x0, int y0, int x1, int y1);

// The message panel.
void showMessage(const char* message);

// Title screen and the large figures.
void instructions();
void drawBigRobot(int x, int y);
void drawBigHeart(int x, int y);
void drawBigKitten(int x, int y);

// The ending.
void foundCinema();
