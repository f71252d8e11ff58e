// Power control and the screen swap, the same on every machine; and the services' memory, which
// power-on finds zero.
#include "ds_services.h"
#include "ds_services_state.h"

ds::ServicesMemory ds::servicesMemory;

void powerON(u32 bits) {
    POWER_CR |= u16(bits & ~POWER_SWAP_LCDS);
}

void lcdSwap() {
    POWER_CR ^= POWER_SWAP_LCDS;
}
