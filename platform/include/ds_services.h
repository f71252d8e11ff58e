// The DS services the game is written against: hardware registers at their DS addresses,
// the few system calls it makes, the text console and the random generator. The machine
// beneath (the host model or a real DS) comes from ds_access.h of the build target, which
// says how a register or a DS address is reached.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "ds_access.h"
#include "keypad_bits.h"

typedef std::uint8_t u8;
typedef std::uint16_t u16;
typedef std::uint32_t u32;
typedef std::int16_t s16;
typedef std::int32_t s32;

// Power control.
#define POWER_CR DS_REG16(0x04000304)
#define POWER_SWAP_LCDS 0x8000
void powerON(u32 bits); // sets these bits of POWER_CR
void lcdSwap();         // toggles POWER_SWAP_LCDS

// Interrupts: the game only enables the vertical blank and waits for it.
#define IRQ_VBLANK 1
void irqInit();
void irqEnable(u32 irqs);
void swiWaitForVBlank(); // returns at the start of the next vertical blank

// Display status and the scanline counter (0-262; 192 starts the vertical blank).
#define DISPLAY_STATUS DS_REG16(0x04000004)
#define VCOUNT DS_REG16(0x04000006)

// Main engine display control and backgrounds.
#define DISPLAY_CR DS_REG32(0x04000000)
#define BG0_CR DS_REG16(0x04000008)
#define BG1_CR DS_REG16(0x0400000A)
#define BG2_CR DS_REG16(0x0400000C)
#define BG3_CR DS_REG16(0x0400000E)
#define BG2_XDX DS_REG16(0x04000020)
#define BG2_XDY DS_REG16(0x04000022)
#define BG2_YDX DS_REG16(0x04000024)
#define BG2_YDY DS_REG16(0x04000026)
#define BG2_CX DS_REG32(0x04000028)
#define BG2_CY DS_REG32(0x0400002C)
#define BG3_XDX DS_REG16(0x04000030)
#define BG3_XDY DS_REG16(0x04000032)
#define BG3_YDX DS_REG16(0x04000034)
#define BG3_YDY DS_REG16(0x04000036)
#define BG3_CX DS_REG32(0x04000038)
#define BG3_CY DS_REG32(0x0400003C)

// Sub engine: the same registers 0x1000 further on.
#define SUB_DISPLAY_CR DS_REG32(0x04001000)
#define SUB_BG0_CR DS_REG16(0x04001008)
#define SUB_BG1_CR DS_REG16(0x0400100A)
#define SUB_BG2_CR DS_REG16(0x0400100C)
#define SUB_BG3_CR DS_REG16(0x0400100E)
#define SUB_BG2_XDX DS_REG16(0x04001020)
#define SUB_BG2_XDY DS_REG16(0x04001022)
#define SUB_BG2_YDX DS_REG16(0x04001024)
#define SUB_BG2_YDY DS_REG16(0x04001026)
#define SUB_BG2_CX DS_REG32(0x04001028)
#define SUB_BG2_CY DS_REG32(0x0400102C)
#define SUB_BG3_XDX DS_REG16(0x04001030)
#define SUB_BG3_XDY DS_REG16(0x04001032)
#define SUB_BG3_YDX DS_REG16(0x04001034)
#define SUB_BG3_YDY DS_REG16(0x04001036)
#define SUB_BG3_CX DS_REG32(0x04001038)
#define SUB_BG3_CY DS_REG32(0x0400103C)

// Display control values.
#define MODE_0_2D 0x10000
#define MODE_5_2D 0x10005
#define DISPLAY_BG0_ACTIVE (1 << 8)
#define DISPLAY_BG1_ACTIVE (1 << 9)
#define DISPLAY_BG2_ACTIVE (1 << 10)
#define DISPLAY_BG3_ACTIVE (1 << 11)
#define DISPLAY_SPR_1D_BMP (1 << 6)

// Background control values.
#define BG_PRIORITY(n) (n)
#define BG_TILE_BASE(n) ((n) << 2)
#define BG_MAP_BASE(n) ((n) << 8)
#define BG_BMP_BASE(n) ((n) << 8)
#define BG_COLOR_256 0x80
#define BG_32x32 (0 << 14)
#define BG_BMP8_256x256 ((1 << 14) | BG_COLOR_256)
#define BG_BMP16_256x256 ((1 << 14) | BG_COLOR_256 | (1 << 2))

// Palettes and background memory as the engines see it.
#define BG_PALETTE DS_PTR16(0x05000000)
#define BG_PALETTE_SUB DS_PTR16(0x05000400)
#define BG_GFX DS_PTR16(0x06000000)
#define BG_GFX_SUB DS_PTR16(0x06200000)
#define SCREEN_BASE_BLOCK_SUB(n) DS_PTR16(0x06200000 + (n)*0x800)
#define CHAR_BASE_BLOCK_SUB(n) DS_PTR16(0x06200000 + (n)*0x4000)

// VRAM bank control: a bank is enabled (0x80) and given one use.
#define VRAM_CR_A DS_REG8(0x04000240)
#define VRAM_CR_B DS_REG8(0x04000241)
#define VRAM_CR_C DS_REG8(0x04000242)
#define VRAM_CR_D DS_REG8(0x04000243)
#define VRAM_ENABLE 0x80
enum VRAM_A_TYPE { VRAM_A_LCD = 0, VRAM_A_MAIN_BG = 1 };
enum VRAM_B_TYPE { VRAM_B_LCD = 0, VRAM_B_MAIN_BG = 9 };
enum VRAM_C_TYPE { VRAM_C_LCD = 0, VRAM_C_SUB_BG = 4 };
enum VRAM_D_TYPE { VRAM_D_LCD = 0 };
void vramSetMainBanks(VRAM_A_TYPE a, VRAM_B_TYPE b, VRAM_C_TYPE c, VRAM_D_TYPE d);
void vramSetBankC(VRAM_C_TYPE c);

void videoSetMode(u32 mode);    // main engine display control
void videoSetModeSub(u32 mode); // sub engine display control

// Copies in halfwords; done when it returns.
void dmaCopy(const void* source, void* destination, u32 bytes);

// Keys (keypad_bits.h). The key register reads a bit as 0 while its key is down.
#define KEYINPUT DS_REG16(0x04000130)
void scanKeys(); // takes one sample of the keys
u32 keysDown();  // down at the last sample and up at the one before
u32 keysHeld();  // down at the last sample

// The text console on a 4-bit text background: 32 x 24 cells, lazy wrap, "\n", scrolling,
// "\033[2J" and the cursor-position sequence "\033[row;colH" counted from 0.
void consoleInitDefault(u16* map, u16* charBase, u8 bitDepth);
// C linkage, as the C library that may also declare it has it.
extern "C" int iprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// What the ARM7 hands over: the time of day, read once at power-on.
struct TransferRegion {
    struct {
        struct {
            u8 year, month, day, weekday;
            u8 hours, minutes, seconds;
        } rtc;
    } time;
};
#define TRANSFER_REGION ((volatile TransferRegion*)DS_PTR8(0x027FF000))

// rand and srand keep their C library names; every build links the game's own generator in
// their place, so a seed gives the same fields everywhere: a 64-bit linear congruential
// generator returning bits 32-62 of its state.
