// Display modes and VRAM bank control, the same on every machine.
#include "ds_services.h"

void videoSetMode(u32 mode) {
    DISPLAY_CR = mode;
}

void videoSetModeSub(u32 mode) {
    SUB_DISPLAY_CR = mode;
}

void vramSetMainBanks(VRAM_A_TYPE a, VRAM_B_TYPE b, VRAM_C_TYPE c, VRAM_D_TYPE d) {
    VRAM_CR_A = u8(VRAM_ENABLE | a);
    VRAM_CR_B = u8(VRAM_ENABLE | b);
    VRAM_CR_C = u8(VRAM_ENABLE | c);
    VRAM_CR_D = u8(VRAM_ENABLE | d);
}

void vramSetBankC(VRAM_C_TYPE c) {
    VRAM_CR_C = u8(VRAM_ENABLE | c);
}
