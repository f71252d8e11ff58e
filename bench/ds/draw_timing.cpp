// The bench build's draw_gamescreen: the game's own (robot/gamescreen.cpp, built here under
// another name, so that the linker takes nothing from the game's gamescreen object), timed each
// call and each whole pass with the cascaded hardware timers 0 and 1, 33.513982 MHz ticks. The
// figures stay in drawTiming for a debugger to read. The game itself is unchanged.
#include "ds_access.h"

#include <cstdint>

// Kept a call of its own, as in the game's library.
void untimedDrawGamescreen() __attribute__((noinline));

#define draw_gamescreen untimedDrawGamescreen
#include "robot/gamescreen.cpp"
#undef draw_gamescreen

namespace {

#define TIMER0_COUNTER DS_REG16(0x04000100)
#define TIMER0_CONTROL DS_REG16(0x04000102)
#define TIMER1_COUNTER DS_REG16(0x04000104)
#define TIMER1_CONTROL DS_REG16(0x04000106)
constexpr std::uint16_t timerStart = 1 << 7;
constexpr std::uint16_t timerCountUp = 1 << 2; // counts the lower timer's overflows

void startTimers() {
    TIMER0_CONTROL = 0;
    TIMER1_CONTROL = 0;
    DS_REG16(0x04000100) = 0; // reload values
    DS_REG16(0x04000104) = 0;
    TIMER1_CONTROL = timerStart | timerCountUp;
    TIMER0_CONTROL = timerStart; // prescaler 1: the bus clock
}

// The 32-bit count, read again if the upper half moved during the read.
std::uint32_t ticks() {
    for (;;) {
        std::uint16_t high = TIMER1_COUNTER;
        std::uint16_t low = TIMER0_COUNTER;
        if (TIMER1_COUNTER == high)
            return std::uint32_t(high) << 16 | low;
    }
}

} // namespace

extern "C" {

struct DrawTiming {
    std::uint32_t calls;
    std::uint32_t lastDraw, minDraw, maxDraw;
    std::uint64_t totalDraw;
    std::uint32_t passes; // intervals between the starts of two calls, from the second on
    std::uint32_t lastPass, minPass, maxPass;
    std::uint64_t totalPass;
};
volatile DrawTiming drawTiming;
}

namespace {

// One more measurement of a draw or a pass into its last, smallest, largest and total.
void record(volatile std::uint32_t& last, volatile std::uint32_t& smallest,
            volatile std::uint32_t& largest, volatile std::uint64_t& total, std::uint32_t value) {
    last = value;
    total = total + value;
    if (value < smallest)
        smallest = value;
    if (value > largest)
        largest = value;
}

} // namespace

void draw_gamescreen() {
    static bool started;
    static std::uint32_t previousStart;
    if (!started) {
        startTimers();
        drawTiming.minDraw = ~0u;
        drawTiming.minPass = ~0u;
    }
    std::uint32_t start = ticks();
    untimedDrawGamescreen();
    std::uint32_t draw = ticks() - start;

    drawTiming.calls = drawTiming.calls + 1;
    record(drawTiming.lastDraw, drawTiming.minDraw, drawTiming.maxDraw, drawTiming.totalDraw, draw);
    // The first pass starts whenever Start was seen, mid-frame: passes count from the second.
    if (drawTiming.calls >= 3) {
        drawTiming.passes = drawTiming.passes + 1;
        record(drawTiming.lastPass, drawTiming.minPass, drawTiming.maxPass, drawTiming.totalPass,
               start - previousStart);
    }
    previousStart = start;
    started = true;
}
