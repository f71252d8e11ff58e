// Power control and the screen swap, the same on every machine.
#include "ds_services.h"

void powerON(u32 bits) {
    POWER_CR |= u16(bits & ~POWER_SWAP_LCDS);
}

void lcdSwap() {
    POWER_CR ^= POWER_SWAP_LCDS;
}
