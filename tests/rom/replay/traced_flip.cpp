// The game's drawing library as the replay ROM and host-trace link it: its own source, built
// here with pgScreenFlipV under another name, and a pgScreenFlipV that traces where the game
// reaches for the flip and where it lands around it. With every routine of the library defined
// here, the linker takes none from the game's library.
#include "replay_trace.h"

// Kept a call of its own, as in the game's library.
void untracedScreenFlipV() __attribute__((noinline));

#define pgScreenFlipV untracedScreenFlipV
#include "pg/pg.cpp"
#undef pgScreenFlipV

void pgScreenFlipV() {
    replay::traceScreenFlip(replay::traceReach);
    untracedScreenFlipV();
    replay::traceScreenFlip(replay::traceFlip);
}
