// The interrupts the game enables and the BIOS wait for the vertical blank.
#include "ds_io.h"
#include "ds_services.h"

void irqEnable(u32 irqs) {
    if (irqs & IRQ_VBLANK)
        DISPLAY_STATUS |= DISPLAY_STATUS_VBLANK_IRQ;
    INTERRUPT_ENABLE |= irqs;
}

// BIOS VBlankIntrWait: sleeps until a vertical-blank interrupt that comes after the call.
void swiWaitForVBlank() {
    asm volatile("swi 0x050000" ::: "r0", "r1", "r2", "r3", "r12", "lr", "memory", "cc");
}
