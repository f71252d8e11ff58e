// The services that on a DS need the BIOS or a DMA channel, as the host model provides them.
#include "ds_services.h"
#include "model_state.h"

// Leaves the master switch on with no source enabled, so swiWaitForVBlank throws until irqEnable
// has run.
void irqInit() {
    host::model.interruptMasterEnable = 0;
    host::model.interruptEnable = 0;
    host::model.interruptFlags = 0;
    host::model.interruptMasterEnable = 1;
}

void irqEnable(u32 irqs) {
    // The wait tests this display status bit as well as the enable mask.
    if (irqs & IRQ_VBLANK)
        DISPLAY_STATUS |= 1 << 3;
    host::model.interruptEnable |= irqs;
}

void swiWaitForVBlank() {
    using namespace host;
    if (hooks.vblankWaitHook)
        hooks.vblankWaitHook(model.frames);
    if (!(model.interruptMasterEnable & 1) || !(model.interruptEnable & 1) ||
        !(model.displayStatus & 8))
        throw ModelStop(
            "swiWaitForVBlank with the vertical-blank interrupt not enabled never returns");
    // Moves at least one line, so a call made on the first blank line waits a whole frame.
    spendLinesUntil(firstBlankLine);
    model.interruptFlags &= ~1u;
}

// Works in halfwords: 5 bytes cost and copy two, dropping the odd byte.
void dmaCopy(const void* source, void* destination, u32 bytes) {
    host::spend(host::Cost::dmaHalfword, bytes / 2);
    const u16* from = static_cast<const u16*>(source);
    u16* to = static_cast<u16*>(destination);
    for (u32 i = 0; i < bytes / 2; ++i)
        to[i] = from[i];
}
