// What the DS services keep, for the programs around the game (frontends, tests, the DS's C
// library) rather than for the game, which sees ds_services.h: the text console's cells, font
// and writer, and how often the generator was called. The same on every machine.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ds {

// The text console behind consoleInitDefault and iprintf: a 32 x 24 grid of map entries on a
// 4-bit text background. It only writes memory.
inline constexpr int consoleColumns = 32;
inline constexpr int consoleRows = 24;

struct ConsoleCursor {
    int row;
    int column; // 32 while a wrap is pending
};

// Where a C library's standard output and error go.
void consoleWrite(const char* text, std::size_t length);
ConsoleCursor consoleCursor();
// What the console holds, for those who read it back as text: the character of a cell (0
// before the console is set up); how many times it was cleared since power-on, so that a text
// written again after a clear counts as new; and how many times a cell changed, so that a
// reader can tell at once that nothing did.
char consoleCharacter(int row, int column);
unsigned long consoleClears();
unsigned long consoleChanges();

// The 8 x 8 font the text console draws with: one glyph per character code, one byte per pixel
// row from the top, the leftmost pixel in bit 7. Codes 0-31 and 127 hold a hollow box.
extern const unsigned char consoleFont[128][8];

// How often the game's generator has been called since power-on; frontends report it.
unsigned long long randCallCount();

// Everything the services keep between calls, zero at power-on as the DS's memory is once its
// program is loaded. One object, so that a program which powers the game on again in the same
// process can clear it, and one that keeps the game's whole state can copy it.
struct ServicesMemory {
    struct Console {
        std::uint16_t* map; // the map entries it writes; null until it is set up
        int cursorRow;
        int cursorColumn;
        unsigned long clears;
        unsigned long changes;
        // An escape sequence collected until its final byte.
        char sequence[16];
        int sequenceLength;
    } console;
    std::uint32_t keysNow; // the keys down at the last scanKeys, and at the one before
    std::uint32_t keysBefore;
    std::uint64_t randState;
    unsigned long long randCalls;
};
extern ServicesMemory servicesMemory;

} // namespace ds
