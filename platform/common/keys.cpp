// Key sampling over the key register, the same on every machine.
#include "ds_services.h"
#include "ds_services_state.h"

namespace {
u32& keysNow = ds::servicesMemory.keysNow;
u32& keysBefore = ds::servicesMemory.keysBefore;
} // namespace

void scanKeys() {
    keysBefore = keysNow;
    keysNow = ~u32(KEYINPUT) & KEYPAD_ALL_KEYS;
}

u32 keysDown() {
    return keysNow & ~keysBefore;
}

u32 keysHeld() {
    return keysNow;
}
