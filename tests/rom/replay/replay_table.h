// The recording inside a replay ROM: the clock and the keys frame by frame as runs, in a table
// the replay ARM9 program carries empty and rom-recording fills in the built image, so that
// one link serves every recording.
#pragma once

#include <cstdint>

namespace replay {

// The marker at the table's start, found by rom-recording in the program image.
inline constexpr char tableMarker[16] = "zq-replay-table";
inline constexpr std::uint32_t tableCapacity = 16384; // runs: 64 KiB, hours of play
inline constexpr unsigned runKeyBits = 10;            // the key register's ten keys
inline constexpr std::uint32_t maxRunFrames = (1u << (32 - runKeyBits)) - 1;

// A run: its length in frames above the keys held through it, in the key register's bit order
// (set while down).
constexpr std::uint32_t packRun(std::uint32_t frames, std::uint32_t keys) {
    return frames << runKeyBits | (keys & ((1u << runKeyBits) - 1));
}
constexpr std::uint32_t runFrames(std::uint32_t run) {
    return run >> runKeyBits;
}
constexpr std::uint32_t runKeys(std::uint32_t run) {
    return run & ((1u << runKeyBits) - 1);
}

// Little-endian, as both the DS and the host lay it out.
struct Table {
    char marker[16];
    std::uint32_t capacity;
    std::uint32_t runCount;
    std::uint8_t hours, minutes, seconds, reserved;
    std::uint32_t runs[tableCapacity];
};
inline constexpr std::uint32_t runsOffset = 28;
static_assert(sizeof(Table) == runsOffset + 4 * tableCapacity);

} // namespace replay
