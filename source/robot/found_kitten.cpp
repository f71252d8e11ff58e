// The ending of every game: the robot walks up to the kitten, a heart and a congratulation,
// then the ending picture on the lower screen until Start.
#include "ds_services.h"
#include "ending_picture.h"
#include "pg/pg.h"
#include "robot.h"

static void showEndingPicture() {
    videoSetModeSub(MODE_5_2D | DISPLAY_BG2_ACTIVE);
    vramSetBankC(VRAM_C_SUB_BG);
    SUB_BG2_CR = BG_BMP8_256x256;
    dmaCopy(ICON0_img_bin, BG_GFX_SUB, ICON0_img_bin_size);
    dmaCopy(ICON0_pal_bin, BG_PALETTE_SUB, ICON0_pal_bin_size);
    SUB_BG2_XDX = 0x100;
    SUB_BG2_XDY = 0;
    SUB_BG2_YDX = 0;
    SUB_BG2_YDY = 0x100;
}

// The picture overwrote the console's tiles, so the console is set up again from scratch.
static void restoreConsole() {
    videoSetModeSub(MODE_0_2D | DISPLAY_BG0_ACTIVE);
    SUB_BG0_CR = BG_MAP_BASE(31);
    BG_PALETTE_SUB[255] = 0x7FFF;
    consoleInitDefault(SCREEN_BASE_BLOCK_SUB(31), CHAR_BASE_BLOCK_SUB(0), 16);
}

void foundCinema() {
    showMessage(" ");
    iprintf("\033[01;00H%s", (const char*)screenMessage);

    robot.y = 13;
    kitten.y = 13;
    for (int robotX = 1; robotX < 29; robotX += 2) {
        pgFillvram(0);
        kitten.x = 58 - robotX;
        robot.x = robotX;
        draw_robot();
        draw_kitten();
        pgScreenFlipV();
        for (int wait = 0; wait < 5; wait++)
            pgWaitV();
    }

    pgFillvram(0);
    draw_robot();
    draw_kitten();
    drawBigHeart(12, 4);
    pgPrint(4, 2, 0xFFFF, "You found kitten!");
    pgPrint(4, 10, 0xFFFF, "Way to go, robot!");
    pgPrint(3, 12, 0xFFFF, "Press Start to continue");
    pgScreenFlipV();

    showEndingPicture();
    waitForX();
    restoreConsole();
}
