// The game's generator, linked in place of the C library's rand and srand on every machine.
// This file declares them itself, without the C library's header, so that only the symbols
// meet, never two declarations.
#include <cstdint>

#include "ds_access.h"
#include "ds_services_state.h"

namespace {
std::uint64_t& state = ds::servicesMemory.randState;
unsigned long long& calls = ds::servicesMemory.randCalls;
} // namespace

extern "C" void srand(unsigned int seed) {
    state = seed;
}

extern "C" int rand() {
    DS_SPEND(randCall, 1);
    ++calls;
    state = state * 6364136223846793005ULL + 1;
    return int((state >> 32) & 0x7FFFFFFF);
}

unsigned long long ds::randCallCount() {
    return calls;
}
