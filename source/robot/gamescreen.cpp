// The upper screen during play: the title bar and every object, redrawn whole each pass.
#include <cstdio>

#include "colortable/colortable.h"
#include "ds_services.h"
#include "pg/pg.h"
#include "robot.h"

static void draw_object(const object* thing) {
    char out[2];
    std::sprintf(out, "%c", thing->character);
    pgPrint(thing->x, thing->y + 1, colorTable[thing->color], out);
}

void draw_robot() {
    draw_object(&robot);
}

void draw_kitten() {
    draw_object(&kitten);
}

void draw_bogusobjects() {
    for (int k = 0; k < NUM_BOGUS; k++)
        draw_object(&bogus[k]);
}

// Blue that darkens every second row; the right and bottom edges are exclusive.
void gradientBox(int x0, int y0, int x1, int y1) {
    if (y1 <= y0)
        return;
    int dcolor = 32 / (y1 - y0);
    for (int j = 0; j < y1 - y0; j++) {
        int level = 31 - (j / 2) * dcolor;
        pgPutLine(x0, y0 + j, x1 - 1, y0 + j, 0x8000 | (level * 1024));
    }
}

void draw_gamescreen() {
    pgFillvram(0);
    gradientBox(0, 0, 256, 8);
    pgPrint(0, 0, 0xFFFF, "zovrantequimbles for DS.");
    iprintf("\033[01;00H%s", (const char*)screenMessage);
    draw_robot();
    draw_kitten();
    draw_bogusobjects();
}
