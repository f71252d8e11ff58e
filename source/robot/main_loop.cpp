// The program's entry point and only loop: start-up, the title screen, then games without end.
#include "ds_services.h"
#include "messages/messages.h"
#include "pg/pg.h"
#include "robot.h"

void process_input() {
    int check_x = robot.x;
    int check_y = robot.y;
    u32 pressed = keysDown();

    // Independent tests, so keys pressed together combine or cancel out.
    if (pressed & KEY_UP)
        check_y--;
    if (pressed & KEY_DOWN)
        check_y++;
    if (pressed & KEY_LEFT)
        check_x--;
    if (pressed & KEY_RIGHT)
        check_x++;

    if (check_y < 0 || check_y >= FIELD_HEIGHT || check_x < 0 || check_x >= FIELD_WIDTH)
        return;

    int code = screen[check_x][check_y];
    if (code == CELL_EMPTY) {
        robot.x = check_x;
        robot.y = check_y;
    } else if (code == CELL_ROBOT) {
        // No step was asked for, or the keys cancelled out.
    } else if (code == CELL_KITTEN) {
        kittenFound = 1;
    } else {
        iprintf("\033[2J");
        showMessage(messages[bogus_messages[code - 2]]);
    }
}

void process_game() {
    process_input();
}

// Waits for a new press of Start.
void waitForX() {
    do
        scanKeys();
    while (!(keysDown() & KEY_START));
}

int main() {
    powerON(0x20F);
    irqInit();
    irqEnable(IRQ_VBLANK);
    gameInit();
    lcdSwap();
    instructions();

    for (;;) {
        objectsInit();
        int old_x = robot.x;
        int old_y = robot.y;

        do {
            scanKeys();
            process_game();
            if (robot.x != old_x || robot.y != old_y) {
                screen[old_x][old_y] = CELL_EMPTY;
                screen[robot.x][robot.y] = CELL_ROBOT;
                old_x = robot.x;
                old_y = robot.y;
            }
            draw_gamescreen();
            pgScreenFlipV();
            swiWaitForVBlank();
        } while (!kittenFound);

        foundCinema();
        kittenFound = 0;
    }
}
