// The interrupt set-up: the handler the BIOS calls, and irqInit, which installs it. A program
// that needs another handler (the replay build counts the vertical blanks) brings its own
// set-up in place of this one.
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
