// What the ARM9 does before the game's main: the machine as at power-on, whatever a loader
// left behind, and the clock bytes from the ARM7.
#include "ds_io.h"
#include "ds_services.h"

namespace {

#define VRAM_LCDC_A DS_PTR16(0x06800000) // banks A-D one after another, as the CPU sees them
#define MASTER_BRIGHTNESS DS_REG16(0x0400006C)
#define SUB_MASTER_BRIGHTNESS DS_REG16(0x0400106C)

constexpr u32 vramBanksAToD = 4 * 128 * 1024;
constexpr u32 paletteBytes = 0x800;

void fillWords(u32 address, u32 bytes) {
    auto* word = reinterpret_cast<volatile u32*>(address);
    for (u32 i = 0; i < bytes / 4; ++i)
        word[i] = 0;
}

// Both 2D engines off with every background, window and blending register cleared.
void resetEngines() {
    DISPLAY_CR = 0;
    SUB_DISPLAY_CR = 0;
    for (u32 offset = 0x08; offset < 0x58; offset += 2) {
        DS_REG16(0x04000000 + offset) = 0;
        DS_REG16(0x04001000 + offset) = 0;
    }
    MASTER_BRIGHTNESS = 0;
    SUB_MASTER_BRIGHTNESS = 0;
    DISPLAY_STATUS = 0;
}

// Banks A-D zeroed through the LCD controller's view, then unmapped; E-I unmapped.
void resetVideoMemory() {
    vramSetMainBanks(VRAM_A_LCD, VRAM_B_LCD, VRAM_C_LCD, VRAM_D_LCD);
    fillWords(reinterpret_cast<u32>(VRAM_LCDC_A), vramBanksAToD);
    VRAM_CR_A = 0;
    VRAM_CR_B = 0;
    VRAM_CR_C = 0;
    VRAM_CR_D = 0;
    const u32 otherBanks[] = {0x04000244, 0x04000245, 0x04000246, 0x04000248, 0x04000249};
    for (u32 control : otherBanks)
        DS_REG8(control) = 0; // 0x04000247 is the work RAM control, not a bank
    fillWords(reinterpret_cast<u32>(BG_PALETTE), paletteBytes);
}

} // namespace

extern "C" void dsMachineStart() {
    IPC_SYNC = IPC_SYNC_OUTGOING(0);
    POWER_CR = 0x8203; // both screens and 2D engines on, the main engine on the upper screen
    resetEngines();
    resetVideoMemory();
    while (IPC_SYNC_INCOMING(IPC_SYNC) != IPC_CLOCK_HANDED_OVER) {
    }
}
