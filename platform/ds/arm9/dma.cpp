// Copies through DMA channel 3, which reads memory and not the data cache.
#include "ds_services.h"

#define DMA3_SOURCE DS_REG32(0x040000D4)
#define DMA3_DESTINATION DS_REG32(0x040000D8)
#define DMA3_CONTROL DS_REG32(0x040000DC)

namespace {

constexpr u32 cacheLine = 32;
constexpr u32 dmaStart = 1u << 31; // with 16-bit units and incrementing addresses

// Writes back and drops the data-cache lines over a range, so memory holds what the CPU wrote.
void flushDataCache(const void* start, u32 bytes) {
    u32 line = reinterpret_cast<u32>(start) & ~(cacheLine - 1);
    u32 end = reinterpret_cast<u32>(start) + bytes;
    for (; line < end; line += cacheLine)
        asm volatile("mcr p15, 0, %0, c7, c14, 1" ::"r"(line) : "memory");
    asm volatile("mcr p15, 0, %0, c7, c10, 4" ::"r"(0) : "memory"); // drain the write buffer
}

} // namespace

void dmaCopy(const void* source, void* destination, u32 bytes) {
    flushDataCache(source, bytes);
    DMA3_SOURCE = reinterpret_cast<u32>(source);
    DMA3_DESTINATION = reinterpret_cast<u32>(destination);
    DMA3_CONTROL = dmaStart | (bytes / 2);
    while (DMA3_CONTROL & dmaStart) {
    }
}
