// The vertical-blank interrupt and the BIOS wait for it.
#include "ds_io.h"
#include "ds_services.h"

// Called by the BIOS in IRQ mode, in ARM state. Acknowledges what was raised and tells the
// BIOS interrupt waits about it.
extern "C" void irqHandler() {
    u32 raised = INTERRUPT_ENABLE & INTERRUPT_FLAGS;
    INTERRUPT_FLAGS = raised;
    ARM9_BIOS_IRQ_FLAGS |= raised;
}

void irqInit() {
    INTERRUPT_MASTER_ENABLE = 0;
    INTERRUPT_ENABLE = 0;
    INTERRUPT_FLAGS = ~0u;
    ARM9_BIOS_IRQ_FLAGS = 0;
    ARM9_BIOS_IRQ_HANDLER = reinterpret_cast<u32>(&irqHandler);
    INTERRUPT_MASTER_ENABLE = 1;
}

void irqEnable(u32 irqs) {
    if (irqs & IRQ_VBLANK)
        DISPLAY_STATUS |= DISPLAY_STATUS_VBLANK_IRQ;
    INTERRUPT_ENABLE |= irqs;
}

// BIOS VBlankIntrWait: sleeps until a vertical-blank interrupt that comes after the call.
void swiWaitForVBlank() {
    asm volatile("swi 0x050000" ::: "r0", "r1", "r2", "r3", "r12", "lr", "memory", "cc");
}
