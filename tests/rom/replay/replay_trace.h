// The replay build's trace: the frame and line of every flip (and of the moment the game
// reaches for it) and of the first key read of each frame, kept in memory for a test to read
// at the end through the emulator's debugger.
#pragma once

#include <cstdint>

namespace replay {

inline constexpr std::uint32_t traceCapacity = 65536;

enum TraceKind : std::uint32_t {
    traceRead = 0,  // the first key read of a frame
    traceFlip = 1,  // pgScreenFlipV returns: the new picture is selected
    traceReach = 2, // pgScreenFlipV is called: what came before it is done
};

// An event in one word: its kind (bits 30-31), the line it came in (bits 21-29) and the
// frame (bits 0-20), counted as the key service counts them.
inline constexpr unsigned traceKindShift = 30;
inline constexpr unsigned traceLineShift = 21;
inline constexpr std::uint32_t traceFrameMask = (1u << traceLineShift) - 1;

constexpr std::uint32_t traceEvent(TraceKind kind, std::uint32_t frame, std::uint32_t line) {
    return std::uint32_t(kind) << traceKindShift | (line & 0x1FF) << traceLineShift |
           (frame & traceFrameMask);
}
constexpr TraceKind traceKindOf(std::uint32_t event) {
    return TraceKind(event >> traceKindShift);
}
constexpr std::uint32_t traceFrameOf(std::uint32_t event) {
    return event & traceFrameMask;
}
constexpr std::uint32_t traceLineOf(std::uint32_t event) {
    return (event >> traceLineShift) & 0x1FF;
}

// An event of the flip (traced_flip.cpp), kept as each build keeps its trace: the replay ROM
// in replayTrace, host-trace in memory to print.
void traceScreenFlip(TraceKind kind);

struct Trace {
    std::uint32_t count; // events kept; those past the capacity are counted, not kept
    std::uint32_t events[traceCapacity];
};

} // namespace replay
