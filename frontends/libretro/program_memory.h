// The memory of the program the model runs, beside the model's own: the game's globals and the
// DS services'. A DS loads its program afresh at every power-on; the core, which powers the
// game on again in one process (a reset, a save state loaded), puts back the image this memory
// had before the first game ran, so that nothing of an earlier game survives into the next.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace libretro {

// One global: the name its object file gives it, where it is and how large.
struct MemoryRegion {
    std::string_view symbol;
    void* address;
    std::size_t size;
};

// Every writable global of the game and the services. A test holds it against the globals the
// built objects define, so that one added to the game cannot be missed here.
const std::vector<MemoryRegion>& programMemory();

// The image taken on the first call, which must come before any game runs.
void keepPowerOnImage();
// Puts the image back.
void restorePowerOnImage();

} // namespace libretro
