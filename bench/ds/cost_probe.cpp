// The cost probe: an ARM9 program that times, with the cascaded hardware timers 0 and 1
// (33.513982 MHz ticks), each thing the host model charges time for: the drawing library's
// routines per pixel and per glyph, the console per character, clear and scroll, the key
// service, the generator, sprintf and a DMA copy. It runs the game's own code under a main of
// its own (the linker then takes no main from the game's library) and leaves the figures in
// costProbe for a debugger to read once costProbe.done is set. bench/ds/measure_costs.py reads
// them.
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "ds_access.h"
#include "ds_services.h"
#include "font/font.h"
#include "pg/pg.h"

namespace {

#define TIMER0_COUNTER DS_REG16(0x04000100)
#define TIMER0_CONTROL DS_REG16(0x04000102)
#define TIMER1_COUNTER DS_REG16(0x04000104)
#define TIMER1_CONTROL DS_REG16(0x04000106)

void startTimers() {
    TIMER0_CONTROL = 0;
    TIMER1_CONTROL = 0;
    TIMER0_COUNTER = 0; // reload values
    TIMER1_COUNTER = 0;
    TIMER1_CONTROL = (1 << 7) | (1 << 2); // counts timer 0's overflows
    TIMER0_CONTROL = 1 << 7;              // prescaler 1: the bus clock
}

u32 ticks() {
    for (;;) {
        u16 high = TIMER1_COUNTER;
        u16 low = TIMER0_COUNTER;
        if (TIMER1_COUNTER == high)
            return u32(high) << 16 | low;
    }
}

} // namespace

extern "C" {

// Each figure is the smallest of several runs, in bus ticks, the timer's own read taken off.
struct CostProbe {
    u32 done;
    u32 empty;            // two timer reads with nothing between
    u32 fill;             // pgFillvram(0): 65,536 pixels
    u32 print0;           // pgPrint of an empty string
    u32 print32Blank;     // pgPrint of 32 spaces (no pixel set)
    u32 print32Dense;     // pgPrint of 32 of the glyph with most pixels set
    u32 denseBits;        // pixels set in that glyph
    u32 print2x16Blank;   // pgPrint2 of 16 spaces
    u32 print2x16Dense;   // pgPrint2 of 16 dense glyphs
    u32 print4x8Blank;    // pgPrint4 of 8 spaces
    u32 print4x8Dense;    // pgPrint4 of 8 dense glyphs
    u32 line1;            // pgPutLine of one pixel
    u32 line256;          // pgPutLine of 256 pixels
    u32 iprintfEmpty;     // iprintf("")
    u32 iprintf64;        // iprintf("%s") of 64 letters, no scroll
    u32 iprintf64Literal; // iprintf of 64 letters in the format itself
    u32 iprintf64Changed; // iprintf("%s") of 64 letters over 64 others
    u32 cursorSequence;   // iprintf("\033[01;00H")
    u32 clear;            // iprintf("\033[2J")
    u32 scroll;           // iprintf("\n") on the last row
    u32 sprintfChar;      // sprintf(out, "%c", c)
    u32 scanKeysCall;     // scanKeys()
    u32 randCall;         // rand()
    u32 dma49152;         // dmaCopy of 49,152 bytes from main RAM to sub background VRAM
    u32 pgInitCall;       // pgInit, which sets up the console too
    u32 consoleInit;      // consoleInitDefault alone
};
volatile CostProbe costProbe;
}

namespace {

const int runs = 4;
char letters[65];
char changed[65];
char blanks[33];
char dense[33];
unsigned char imageSource[49152];

// A lambda that returns a figure has timed itself (with two reads of its own); the others are
// timed here.
template <typename F> u32 smallest(F what) {
    u32 best = ~0u;
    for (int run = 0; run < runs; ++run) {
        u32 spent;
        if constexpr (std::is_same_v<decltype(what()), u32>) {
            spent = what();
        } else {
            u32 start = ticks();
            what();
            spent = ticks() - start;
        }
        if (spent < best)
            best = spent;
    }
    return best;
}

} // namespace

int main() {
    powerON(0x20F);
    irqInit();
    irqEnable(IRQ_VBLANK);
    startTimers();
    costProbe.pgInitCall = smallest([] { pgInit(); });
    lcdSwap();

    std::memset(letters, 'a', 64);
    std::memset(blanks, ' ', 32);
    int denseGlyph = 0;
    u32 mostBits = 0;
    for (int glyph = 33; glyph < 127; ++glyph) {
        u32 bits = 0;
        for (int row = 0; row < 8; ++row)
            bits += u32(__builtin_popcount(font[glyph * 8 + row]));
        if (bits > mostBits) {
            mostBits = bits;
            denseGlyph = glyph;
        }
    }
    std::memset(dense, denseGlyph, 32);
    costProbe.denseBits = mostBits;

    u32 empty = smallest([] {});
    costProbe.empty = empty;
    auto probe = [empty](auto what) { return smallest(what) - empty; };
    costProbe.fill = probe([] { pgFillvram(0); });
    costProbe.print0 = probe([] { pgPrint(0, 1, 0xFFFF, ""); });
    costProbe.print32Blank = probe([] { pgPrint(0, 1, 0xFFFF, blanks); });
    costProbe.print32Dense = probe([] { pgPrint(0, 1, 0xFFFF, dense); });
    costProbe.print2x16Blank = probe([] { pgPrint2(0, 1, 0xFFFF, blanks + 16); });
    costProbe.print2x16Dense = probe([] { pgPrint2(0, 1, 0xFFFF, dense + 16); });
    costProbe.print4x8Blank = probe([] { pgPrint4(0, 1, 0xFFFF, blanks + 24); });
    costProbe.print4x8Dense = probe([] { pgPrint4(0, 1, 0xFFFF, dense + 24); });
    costProbe.line1 = probe([] { pgPutLine(5, 9, 5, 9, 0xFFFF); });
    costProbe.line256 = probe([] { pgPutLine(0, 9, 255, 9, 0xFFFF); });
    costProbe.iprintfEmpty = probe([] { iprintf("%s", ""); });
    costProbe.cursorSequence = probe([] { iprintf("\033[01;00H"); });
    costProbe.iprintf64 =
        probe([] { iprintf("\033[01;00H%s", letters); }) - costProbe.cursorSequence;
    costProbe.iprintf64Changed = probe([] {
        static char other = 'b';
        other = other == 'b' ? 'c' : 'b';
        std::memset(changed, other, 64);
        iprintf("\033[01;00H");
        u32 start = ticks();
        iprintf("%s", changed);
        return ticks() - start;
    });
    costProbe.iprintf64Literal =
        probe([] {
            iprintf("\033[01;00Haaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
        }) -
        costProbe.cursorSequence;
    costProbe.clear = probe([] { iprintf("\033[2J"); });
    costProbe.scroll = probe([] { iprintf("\033[23;00H\n"); }) - costProbe.cursorSequence;
    costProbe.sprintfChar = probe([] {
        char out[2];
        std::sprintf(out, "%c", 'k');
    });
    costProbe.scanKeysCall = probe([] { scanKeys(); });
    costProbe.randCall = probe([] { (void)rand(); });
    costProbe.dma49152 = probe([] { dmaCopy(imageSource, BG_GFX_SUB, sizeof imageSource); });
    costProbe.consoleInit =
        probe([] { consoleInitDefault(SCREEN_BASE_BLOCK_SUB(31), CHAR_BASE_BLOCK_SUB(0), 16); });
    costProbe.done = 1;
    for (;;)
        swiWaitForVBlank();
}
